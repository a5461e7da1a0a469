/*
 * Asks the toolkit's application object where the executable lies, and keeps one title for the
 * whole process.
 */
#include "runtime/app.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace runtime {

std::string AppObject::Path() const {
    // Qt knows the path only once its application object exists; before that the answer is empty.
    if (!QCoreApplication::instance()) return {};
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string AppObject::EXEName() const {
    if (!QCoreApplication::instance()) return {};
    // Only the last suffix goes: tool.v2.bin gives tool.v2.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

const std::string& AppObject::Title() const { return title_; }
void AppObject::SetTitle(std::string title) { title_ = std::move(title); }

AppObject& App() {
    static AppObject app;
    return app;
}

}  // namespace runtime
