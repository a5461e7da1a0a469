#pragma once
// One Screenshot request to the desktop portal. The portal answers a call
// with the path of a Request object and later sends that object's Response
// signal with the picture's address. The path is known before the call (it is
// made of our bus name and a token of ours), so the signal is subscribed to
// first and an early answer cannot be missed.

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <ctime>

#include "portal/screenshot.h"

namespace portal {

class ScreenshotRequest : public QObject {
    Q_OBJECT

public:
    explicit ScreenshotRequest(QDBusConnection bus);
    ScreenshotOutcome Take(int timeoutMs);

public slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    bool Subscribe(const QString& path);
    void Unsubscribe();
    // Waits in a nested loop until the answer came or the time ran out.
    bool WaitForAnswer(int timeoutMs);
    void CloseRequest();

    QDBusConnection bus_;
    QString requestPath_;
    QEventLoop loop_;
    bool answered_ = false;
    uint response_ = 2;
    QVariantMap results_;
    timespec sentAt_{};
};

}  // namespace portal
