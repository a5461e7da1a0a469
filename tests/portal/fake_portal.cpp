// A stand-in for the desktop portal's Screenshot, for the portal tests: the
// desktops that ask the user, refuse, never answer or misbehave cannot run
// here. It names the request as the real portal does (from the caller's name
// and token) and plays a script for each request, in order:
//   fake_portal SCRIPT PICTURE SECOND_PICTURE DELAY_MS CLOSED_MARKER
// SCRIPT is steps separated by commas:
//   reply    the method call's reply, with the request's path
//   answer   a Response naming a new copy of PICTURE in the temporary folder
//   second   the same with SECOND_PICTURE
//   named    a Response naming PICTURE itself
//   refuse, fail, nouri   a Response of code 1, of code 2, of code 0 without a uri
//   pause    the rest after DELAY_MS
//   hold     the rest once the test calls Release (test.FakePortal) on
//            /org/freedesktop/portal/desktop: each call lets one held request go on
// (Ping there only answers: a round trip after what the caller sent before.)
// A Close of a request it has writes CLOSED_MARKER and ends its script. A step left
// out is never sent: "answer" alone never replies, "reply" alone never answers.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Request {
    QDBusMessage call;
    QString path;
    qsizetype next = 0;
    bool held = false;
    bool closed = false;
};

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, QStringList script, QString picture, QString second, int delayMs,
               QString closedMarker)
        : bus_(std::move(bus)), script_(std::move(script)), picture_(std::move(picture)), second_(std::move(second)),
          delayMs_(delayMs), closedMarker_(std::move(closedMarker)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const QString interface = message.interface(), member = message.member();
        if (interface == QLatin1String("test.FakePortal")) {
            if (member == QLatin1String("Release")) Release();
            if (message.isReplyRequired()) bus_.send(message.createReply());
            return true;
        }
        if (interface == QLatin1String("org.freedesktop.portal.Request") && member == QLatin1String("Close")) {
            // Only a request it has: a Close that passed its call closes nothing.
            bool known = false;
            for (const auto& request : requests_) {
                if (request->path != message.path()) continue;
                request->closed = known = true;
            }
            QFile marker(closedMarker_);
            if (known && !marker.open(QIODevice::WriteOnly)) std::fprintf(stderr, "fake_portal: cannot write the marker\n");
            bus_.send(known ? message.createReply()
                            : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                       QStringLiteral("no such request")));
            return true;
        }
        if (interface != QLatin1String("org.freedesktop.portal.Screenshot") ||
            member != QLatin1String("Screenshot") || message.arguments().size() != 2) {
            return false;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(1));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        auto request = std::make_shared<Request>();
        request->call = message;
        request->path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                        options.value(QStringLiteral("handle_token")).toString();
        message.setDelayedReply(true);
        requests_.push_back(request);
        Continue(request);
        return true;
    }

private:
    void Release() {
        for (const auto& request : requests_) {
            if (request->held && !request->closed) {
                request->held = false;
                Continue(request);
                return;
            }
        }
    }

    void Continue(const std::shared_ptr<Request>& request) {
        while (!request->closed && request->next < script_.size()) {
            const QString step = script_.at(request->next++);
            if (step == QLatin1String("hold")) {
                request->held = true;
                return;
            }
            if (step == QLatin1String("pause")) {
                QTimer::singleShot(delayMs_, [this, request] { Continue(request); });
                return;
            }
            Play(step, *request);
        }
    }

    void Play(const QString& step, const Request& request) {
        if (step == QLatin1String("reply")) {
            bus_.send(request.call.createReply(QVariant::fromValue(QDBusObjectPath(request.path))));
            return;
        }
        uint code = 0;
        QVariantMap results;
        if (step == QLatin1String("answer")) results.insert(QStringLiteral("uri"), Address(Copy(picture_)));
        if (step == QLatin1String("second")) results.insert(QStringLiteral("uri"), Address(Copy(second_)));
        if (step == QLatin1String("named")) results.insert(QStringLiteral("uri"), Address(picture_));
        if (step == QLatin1String("refuse")) code = 1;
        if (step == QLatin1String("fail")) code = 2;
        QDBusMessage response = QDBusMessage::createSignal(request.path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << code << results;
        bus_.send(response);
    }

    static QString Address(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

    // A file of its own for each answer, written now, where a portal writes.
    QString Copy(const QString& from) {
        const QString to = QDir::tempPath() + QStringLiteral("/screenshot-%1-%2.png").arg(::getpid()).arg(++copies_);
        QFile source(from), target(to);
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            target.write(source.readAll()) < 0 || !target.flush()) {
            std::fprintf(stderr, "fake_portal: cannot write %s\n", qPrintable(to));
        }
        return to;
    }

    QDBusConnection bus_;
    QStringList script_;
    QString picture_, second_;
    int delayMs_;
    QString closedMarker_;
    std::vector<std::shared_ptr<Request>> requests_;
    int copies_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: fake_portal SCRIPT PICTURE SECOND_PICTURE DELAY_MS CLOSED_MARKER\n");
        return 2;
    }
    const QStringList script = QString::fromLocal8Bit(argv[1]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList steps{QStringLiteral("reply"),  QStringLiteral("answer"), QStringLiteral("second"),
                            QStringLiteral("named"),  QStringLiteral("refuse"), QStringLiteral("fail"),
                            QStringLiteral("nouri"),  QStringLiteral("pause"),  QStringLiteral("hold")};
    for (const QString& step : script) {
        if (!steps.contains(step)) {
            std::fprintf(stderr, "fake_portal: no step %s\n", qPrintable(step));
            return 2;
        }
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakePortal portal(bus, script,
                      QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
                      QString::fromLocal8Bit(argv[5]));
    // The requests' objects too, below it: every message is handled in the
    // order it came, so a Close cannot pass the call that made its request.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                   QDBusConnection::SubPath)) {
        std::fprintf(stderr, "fake_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // The toolkit holds back what comes before its event loop runs, and then
    // handles it after what comes later; so the name, which lets callers
    // come, is taken once the loop runs (after the toolkit's own first timer).
    QTimer::singleShot(0, &application, [&bus] {
        if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
            std::fprintf(stderr, "fake_portal: %s\n", qPrintable(bus.lastError().message()));
            QCoreApplication::exit(1);
        }
    });
    return application.exec();
}
