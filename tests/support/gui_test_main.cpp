// main() of every gui test: the toolkit on its offscreen platform, a
// 1024 x 768 test desktop standing for the screen, then the tests (the soak
// on the real display keeps the X server instead).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include "runtime/application.h"
#include "support/gui_test.h"

#if __has_include("display/test_desktop.h")
#include "display/test_desktop.h"
#define TARNVEL_HAS_TEST_DESKTOP 1
#endif

int main(int argc, char** argv) {
    // A test given the real display (TARNVEL_DISPLAY=x11 and an X server) keeps it.
    const bool realDisplay = qgetenv("TARNVEL_DISPLAY") == "x11" && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (!realDisplay) qputenv("TARNVEL_DISPLAY", QByteArray("test"));
    // Settings (the last folder, the window's place, the file dialog's history)
    // go to a folder of this process alone: tests run side by side, and one
    // test's save must not move the folder another test's dialog opens in.
    const QTemporaryDir settingsFolder;
    if (settingsFolder.isValid()) qputenv("XDG_CONFIG_HOME", settingsFolder.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    runtime::Application application(argc, argv);
#ifdef TARNVEL_HAS_TEST_DESKTOP
    if (!realDisplay) display::InstallTestDesktop(1024, 768);
#endif
    // A message box nobody answers would wait for ever: after a few seconds
    // it fails the test and is closed (tests that answer boxes their own way
    // have long done so by then).
    QTimer unansweredMessages;
    unansweredMessages.setInterval(100);
    QPointer<QMessageBox> waiting;
    QElapsedTimer waitingFor;
    QObject::connect(&unansweredMessages, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || testsupport::MessageBoxAnswerer::AnyAlive()) {
            waiting = nullptr;
            return;
        }
        if (waiting != box) {
            waiting = box;
            waitingFor.start();
            return;
        }
        if (waitingFor.elapsed() < 3000) return;
        ADD_FAILURE() << "unexpected message box \"" << box->windowTitle().toStdString() << "\": "
                      << box->text().toStdString();
        waiting = nullptr;
        if (QAbstractButton* button = box->defaultButton()) {
            button->click();
        } else {
            box->reject();
        }
    });
    unansweredMessages.start();
    return RUN_ALL_TESTS();
}
