// A stand-in for the desktop portal's Screenshot, for the request tests: the
// desktops that ask the user, refuse or never answer cannot run here. It
// answers as the real portal does (the Request path from the caller's name
// and token, then that object's Response signal), in the way the mode says.
//   fake_portal MODE PICTURE DELAY_MS CLOSED_MARKER
// MODE: ok, early (the Response before the reply), refuse, fail, nouri, silent.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QString mode, QString picture, int delayMs, QString closedMarker)
        : mode_(std::move(mode)), picture_(std::move(picture)), delayMs_(delayMs), closedMarker_(std::move(closedMarker)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request") &&
            message.member() == QLatin1String("Close")) {
            QFile marker(closedMarker_);
            marker.open(QIODevice::WriteOnly);
            connection.send(message.createReply());
            return true;
        }
        if (message.interface() != QLatin1String("org.freedesktop.portal.Screenshot") ||
            message.member() != QLatin1String("Screenshot") || message.arguments().size() != 2) {
            return false;
        }
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().at(1));
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') +
                             options.value(QStringLiteral("handle_token")).toString();
        QDBusConnection(connection).registerVirtualObject(path, this);
        auto respond = [this, path, connection] {
            uint code = 0;
            QVariantMap results;
            if (mode_ == QLatin1String("refuse")) code = 1;
            if (mode_ == QLatin1String("fail")) code = 2;
            if (code == 0 && mode_ != QLatin1String("nouri")) {
                // A fresh file each time: the caller removes what it has read.
                const QString copy = picture_ + QStringLiteral(".shot-%1.png").arg(++shots_);
                QFile::copy(picture_, copy);
                results.insert(QStringLiteral("uri"), QStringLiteral("file://") + copy);
            }
            QDBusMessage response =
                QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            response << code << results;
            QDBusConnection(connection).send(response);
        };
        if (mode_ == QLatin1String("early")) {
            respond();
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
            return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        if (mode_ != QLatin1String("silent")) QTimer::singleShot(delayMs_, respond);
        return true;
    }

private:
    QString mode_, picture_;
    int delayMs_;
    QString closedMarker_;
    int shots_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: fake_portal MODE PICTURE DELAY_MS CLOSED_MARKER\n");
        return 2;
    }
    FakePortal portal(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                      QString::fromLocal8Bit(argv[4]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return application.exec();
}
