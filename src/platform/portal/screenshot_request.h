#pragma once
// One Screenshot request to the desktop portal. The portal answers a call
// with the path of a Request object and sends that object's Response signal
// with the picture's address, before or after that reply. The path is known
// before the call (it is made of our bus name and a token of ours), so the
// signal is subscribed to first and an early answer cannot be missed.

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <ctime>
#include <string>

#include "portal/screenshot.h"

class QDBusPendingCallWatcher;

namespace portal {

class ScreenshotRequest : public QObject {
    Q_OBJECT

public:
    explicit ScreenshotRequest(QDBusConnection bus);
    // Stops listening, and closes a request still open at the portal (with a
    // dialog it may show), on every way out, an exception's among them.
    ~ScreenshotRequest() override;
    ScreenshotRequest(const ScreenshotRequest&) = delete;
    ScreenshotRequest& operator=(const ScreenshotRequest&) = delete;

    ScreenshotOutcome Take(int timeoutMs);

public slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    bool Subscribe(const QString& path);
    void Unsubscribe();
    void OnReply(QDBusPendingCallWatcher& watcher);
    // Runs a nested loop (the windows go on painting) until the first
    // answer, a failed call, or the deadline.
    void Wait(int timeoutMs);
    void CloseRequest();
    ScreenshotOutcome AnswerOutcome() const;

    QDBusConnection bus_;
    QString requestPath_;
    bool subscribed_ = false;
    QEventLoop loop_;
    bool open_ = false;  // sent, and neither answered, failed nor closed
    bool answered_ = false;
    std::string callFailure_;
    uint response_ = 2;
    QVariantMap results_;
    timespec sentAt_{};
};

}  // namespace portal
