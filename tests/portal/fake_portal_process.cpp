#include "fake_portal_process.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

namespace portaltest {
namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kControl = QStringLiteral("test.FakePortal");
constexpr int kStartMs = 10000;

// Asks the bus itself and waits for the answer. Without a bus connection the name counts as
// absent.
bool Registered() {
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus != nullptr && bus->isServiceRegistered(kPortal);
}

// Waits for the bus to say the portal's name came or went. The watcher is
// made before the change, and the first look at the name is a round trip
// after it, so the change cannot pass unseen.
template <class Change>
bool AwaitName(bool registered, Change change) {
    QDBusServiceWatcher watcher(kPortal, QDBusConnection::sessionBus(),
                                registered ? QDBusServiceWatcher::WatchForRegistration
                                           : QDBusServiceWatcher::WatchForUnregistration);
    QEventLoop loop;
    bool seen = false;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, [&] {
        seen = registered;
        loop.quit();
    });
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, [&] {
        seen = !registered;
        loop.quit();
    });
    if (Registered() == registered) return true;
    change();
    if (Registered() == registered) return true;
    // Bounds the wait, so a program that never takes or gives up the name cannot hang the test.
    // The last look after the loop then decides.
    QTimer::singleShot(kStartMs, &loop, &QEventLoop::quit);
    loop.exec();
    return seen || Registered() == registered;
}

}  // namespace

FakePortalProcess::FakePortalProcess(const std::string& script, const std::filesystem::path& picture,
                                     const std::filesystem::path& second, int delayMs,
                                     const std::filesystem::path& closedMarker) {
    // Without the variable the program is looked for below the current folder.
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    const std::string program = std::string(build ? build : ".") + "/tests/portal/fake_portal";
    up_ = AwaitName(true, [&] {
        program_ = std::make_unique<e2etest::BackgroundProgram>(std::vector<std::string>{
            program, script, picture.string(), second.string(), std::to_string(delayMs), closedMarker.string()});
    });
    up_ = up_ && program_->Started();
}

FakePortalProcess::~FakePortalProcess() {
    // The next portal must not meet this one's name.
    AwaitName(false, [&] { program_.reset(); });
}

bool FakePortalProcess::Ping() const {
    const QDBusMessage ping = QDBusMessage::createMethodCall(kPortal, kObject, kControl, QStringLiteral("Ping"));
    // An error or a timeout comes back as another message type, and so as false.
    return QDBusConnection::sessionBus().call(ping, QDBus::Block, kStartMs).type() == QDBusMessage::ReplyMessage;
}

void FakePortalProcess::Release() {
    QDBusMessage release = QDBusMessage::createMethodCall(kPortal, kObject, kControl, QStringLiteral("Release"));
    release.setAutoStartService(false);
    QDBusConnection::sessionBus().call(release, QDBus::NoBlock);
}

}  // namespace portaltest
