/*
 * Shows a local HTML page in a window of its own and decides where each clicked link goes. Open
 * loads the page and shows the window, RunUntilClosed then blocks in a nested event loop, and the
 * window's close event ends that loop. The folder of the opened page is kept for judging later
 * links.
 */
#include "runtime/document_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "numbers/runtime_error.h"
#include "runtime/detail/qt_support.h"
#include "runtime/message_box.h"
#include "runtime/shell.h"

namespace runtime {
namespace {

// Web and mail addresses leave the window; nothing else is handed to another program.
bool OpensOutside(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QStringLiteral("http") || scheme == QStringLiteral("https") || scheme == QStringLiteral("mailto");
}

class Window : public QWidget {
public:
    // The window is a member of State, not a heap object of its own, so closing may only hide it.
    Window() { setAttribute(Qt::WA_DeleteOnClose, false); }
    QEventLoop* loop = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        // The pointer is null unless RunUntilClosed is waiting, so a close at another time just
        // hides the window.
        if (loop) loop->quit();
    }
};

}  // namespace

struct DocumentWindow::State {
    Window window;
    QTextBrowser* browser = nullptr;
    QDir folder;
};

DocumentWindow::DocumentWindow() : state_(std::make_unique<State>()) {
    auto* layout = new QVBoxLayout(&state_->window);
    layout->setContentsMargins(0, 0, 0, 0);
    state_->browser = new QTextBrowser(&state_->window);
    state_->browser->setObjectName(QStringLiteral("document"));
    // Without this the browser would follow a link by itself; now a click only emits anchorClicked
    // and the handler below chooses.
    state_->browser->setOpenLinks(false);
    layout->addWidget(state_->browser);

    QObject::connect(state_->browser, &QTextBrowser::anchorClicked, state_->browser, [this](const QUrl& link) {
        if (OpensOutside(link)) {
            const std::string address = detail::ToStdString(link.toString(QUrl::FullyEncoded));
            try {
                Shell({"xdg-open", address}, WindowNormalFocus);
            } catch (const platform::RuntimeError&) {
                MsgBox("Cannot open " + address + ": the desktop's opener (xdg-open) could not be started.",
                       MsgExclamation);
            }
            return;
        }
        // A page or a place inside the manual's own folder.
        const QUrl resolved = state_->browser->source().resolved(link);
        if (resolved.isLocalFile() &&
            !QFileInfo(resolved.toLocalFile()).canonicalFilePath().startsWith(state_->folder.canonicalPath()))
            return;
        state_->browser->setSource(resolved);
    });
    auto* close = new QShortcut(QKeySequence(QKeySequence::Close), &state_->window);
    QObject::connect(close, &QShortcut::activated, &state_->window, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &state_->window);
    QObject::connect(escape, &QShortcut::activated, &state_->window, &QWidget::close);
}

DocumentWindow::~DocumentWindow() = default;

bool DocumentWindow::Open(const std::string& htmlPath, const std::string& title) {
    const QFileInfo file(detail::ToQString(htmlPath));
    if (!file.isFile() || !file.isReadable()) return false;
    state_->folder = file.absoluteDir();
    state_->browser->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // A page that loads to nothing counts as unreadable: the window is not shown and keeps its
    // earlier title.
    if (state_->browser->document()->isEmpty()) return false;
    state_->window.setWindowTitle(detail::ToQString(title));
    // Room for the manual's text width and its pictures, within the screen.
    QSize size(900, 760);
    // On a screen with 1366 x 768 available, the limit is 1229 x 691, so the window becomes 900 x
    // 691.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    state_->window.resize(size);
    state_->window.show();
    state_->window.raise();
    state_->window.activateWindow();
    return true;
}

void DocumentWindow::RunUntilClosed() {
    // Nothing would end the loop for a window that is already closed or was never shown.
    if (!state_->window.isVisible()) return;
    QEventLoop loop;
    state_->window.loop = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the window must not keep its address.
    state_->window.loop = nullptr;
}

}  // namespace runtime
