#include "runtime/shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "numbers/runtime_error.h"

namespace runtime {

namespace {

// The program's full path, or empty when there is no executable file of that name.
QString ResolveProgram(const std::string& program) {
    const QString name = QString::fromStdString(program);
    if (name.isEmpty()) return {};
    if (!name.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(name);
    const QFileInfo file(name);
    if (!file.exists() || !file.isFile() || !file.isExecutable()) return {};
    return file.absoluteFilePath();
}

}  // namespace

int64_t Shell(const std::vector<std::string>& argv, int windowStyle) {
    (void)windowStyle;  // X has no start-up window state for another program; it is only a hint
    if (argv.empty()) throw platform::RuntimeError::InvalidProcedureCall();
    const QString program = ResolveProgram(argv.front());
    if (program.isEmpty()) throw platform::RuntimeError::FileNotFound();
    QStringList arguments;
    for (size_t i = 1; i < argv.size(); ++i) arguments << QString::fromStdString(argv[i]);
    qint64 processId = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &processId)) {
        throw platform::RuntimeError::FileNotFound();
    }
    return processId;
}

}  // namespace runtime
