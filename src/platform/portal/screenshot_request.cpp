#include "portal/screenshot_request.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <atomic>

#include "numbers/busy_flag.h"
#include "portal/picture_file.h"

namespace portal {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Tokens must differ between the requests of one connection.
QString NewToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("tarnvel_%1_%2").arg(::getpid()).arg(++counter);
}

// The portal names the request after the caller: its unique bus name without
// the colon, dots turned into underscores.
QString PredictedRequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kObject + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

std::string Text(const QString& text) { return text.toStdString(); }

std::string CallFailure(const QDBusError& error) {
    const QString name = error.name();
    const std::string detail = error.message().isEmpty() ? Text(name) : Text(error.message());
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        return "No desktop portal is running (" + detail + ").";
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
        name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")) {
        return "The desktop portal offers no Screenshot (" + detail + ").";
    }
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Timeout")) {
        return "The desktop portal did not answer (" + detail + ").";
    }
    return "The desktop portal refused the request (" + detail + ").";
}

}  // namespace

ScreenshotRequest::ScreenshotRequest(QDBusConnection bus) : bus_(std::move(bus)) {}

ScreenshotRequest::~ScreenshotRequest() {
    if (open_) CloseRequest();
    Unsubscribe();
}

bool ScreenshotRequest::Subscribe(const QString& path) {
    requestPath_ = path;
    subscribed_ = bus_.connect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                               SLOT(OnResponse(uint, QVariantMap)));
    return subscribed_;
}

void ScreenshotRequest::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    bus_.disconnect(kService, requestPath_, kRequestInterface, QStringLiteral("Response"), this,
                    SLOT(OnResponse(uint, QVariantMap)));
}

void ScreenshotRequest::OnResponse(uint response, const QVariantMap& results) {
    // The first answer is the request's; a portal that answers again is not
    // heard, and the files it names are not ours to read or remove.
    if (answered_) return;
    answered_ = true;
    open_ = false;
    response_ = response;
    results_ = results;
    loop_.quit();
}

void ScreenshotRequest::OnReply(QDBusPendingCallWatcher& watcher) {
    // Over already, so reading it does not wait.
    const QDBusPendingReply<QDBusObjectPath> reply = watcher;
    if (answered_) return;  // the answer came first and is all we need
    if (reply.isError()) {
        open_ = false;
        callFailure_ = CallFailure(reply.error());
        loop_.quit();
        return;
    }
    // An older portal may name the request its own way.
    const QString handle = reply.value().path();
    if (handle != requestPath_) {
        Unsubscribe();
        Subscribe(handle);
    }
}

void ScreenshotRequest::Wait(int timeoutMs) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop_, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // The windows go on painting and answering the window system while we
    // wait; the user's clicks and keys wait for the grab to end. Nothing here
    // blocks: the answer and the reply each arrive as an event, in any order.
    while (!answered_ && callFailure_.empty() && deadline.isActive()) {
        loop_.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void ScreenshotRequest::CloseRequest() {
    // A dialog the portal may be showing goes away; no answer is awaited.
    open_ = false;
    QDBusMessage close =
        QDBusMessage::createMethodCall(kService, requestPath_, kRequestInterface, QStringLiteral("Close"));
    close.setAutoStartService(false);
    bus_.call(close, QDBus::NoBlock);
}

ScreenshotOutcome ScreenshotRequest::AnswerOutcome() const {
    ScreenshotOutcome outcome;
    switch (response_) {
        case 0: break;
        case 1:
            outcome.reason = "The request for a picture of the screen was refused or cancelled.";
            return outcome;
        default:
            outcome.reason = "The desktop portal could not take a picture of the screen.";
            return outcome;
    }
    const QString uri = results_.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty()) {
        outcome.reason = "The desktop portal answered without a picture.";
        return outcome;
    }
    const QUrl address(uri);
    if (!address.isLocalFile()) {
        outcome.reason = "The desktop portal gave no picture file (" + Text(uri) + ").";
        return outcome;
    }
    return ReadPictureFile(address.toLocalFile(), sentAt_);
}

ScreenshotOutcome ScreenshotRequest::Take(int timeoutMs) {
    ScreenshotOutcome outcome;
    const QString token = NewToken();
    if (!Subscribe(PredictedRequestPath(bus_, token))) {
        outcome.reason = "Tarnvel could not listen for the desktop portal's answer (" + Text(bus_.lastError().message()) + ").";
        return outcome;
    }

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kScreenshotInterface, QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), false},
                              {QStringLiteral("modal"), false}};
    call << QString() << options;
    sentAt_ = RequestTime();
    QDBusPendingCallWatcher watcher(bus_.asyncCall(call, timeoutMs));
    open_ = true;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        OnReply(*finished);
    });
    Wait(timeoutMs);
    Unsubscribe();

    if (answered_) return AnswerOutcome();
    if (!callFailure_.empty()) {
        outcome.reason = callFailure_;
        return outcome;
    }
    CloseRequest();
    outcome.reason = "The desktop portal did not answer within " + std::to_string(timeoutMs / 1000) + " seconds.";
    return outcome;
}

ScreenshotOutcome TakeScreenshot(int timeoutMs) {
    ScreenshotOutcome outcome;
    if (QCoreApplication::instance() == nullptr) {
        outcome.reason = "Tarnvel asked the desktop portal before its event loop existed.";
        return outcome;
    }
    static bool busy = false;
    if (busy) {
        outcome.reason = "A picture of the screen is already being taken.";
        return outcome;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        outcome.reason = "There is no D-Bus session bus (" + Text(bus.lastError().message()) + ").";
        return outcome;
    }
    // One request at a time: a paint or timer run while we wait starts none.
    const platform::BusyFlag held(busy);
    ScreenshotRequest request(bus);
    return request.Take(timeoutMs);
}

}  // namespace portal
