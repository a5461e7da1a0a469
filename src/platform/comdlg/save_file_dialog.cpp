#include "comdlg/save_file_dialog.h"

#include <algorithm>
#include <map>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

#include "runtime/detail/dialog_placement.h"
#include "runtime/detail/form_impl.h"
#include "runtime/form.h"

namespace comdlg::detail {
namespace {

QString FromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string ToBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

// The window of the loaded form with that handle; none for 0 or a stranger.
QWidget* OwnerWindow(display::HWND owner) {
    if (!owner) return nullptr;
    for (runtime::Form* form : runtime::LoadedForms()) {
        const runtime::detail::FormImpl& impl = form->Impl();
        if (impl.handle && *impl.handle == owner) return impl.window;
    }
    return nullptr;
}

// Qt reads the patterns from the last brackets of a filter string and, with
// HideNameFilterDetails, shows only what stands before them: the user sees
// the description as given, the list matches names in any case.
QStringList QtNameFilters(const std::vector<FilterEntry>& filters) {
    QStringList names;
    for (const FilterEntry& entry : filters)
        names << FromBytes(entry.description) + " (" + FromBytes(CaseBlindPatterns(entry.pattern)) + ")";
    return names;
}

// Where the last name was chosen in this run: the next dialog without a
// folder of its own opens there, as the platform's does.
QString& LastFolder() {
    static QString folder;
    return folder;
}

// The list's header asks the files model for a column's picture at every
// paint and gets a new blank image each time; the style keeps each one in
// the toolkit's picture cache under a name of its own, thousands of tiny
// entries over a long session. One picture a column for the whole run (kept
// by the application, so it goes before the toolkit does) is one entry.
class HeaderPictures : public QObject {
public:
    using QObject::QObject;
    static QIcon For(int section, const QVariant& given) {
        static QPointer<HeaderPictures> kept;
        if (!kept) kept = new HeaderPictures(QCoreApplication::instance());
        auto found = kept->pictures_.find(section);
        if (found == kept->pictures_.end()) {
            QIcon picture = qvariant_cast<QIcon>(given);
            if (picture.isNull()) picture = QIcon(qvariant_cast<QPixmap>(given));
            found = kept->pictures_.emplace(section, picture).first;
        }
        return found->second;
    }

private:
    std::map<int, QIcon> pictures_;
};

class SteadyHeaderPictures : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const QVariant data = QIdentityProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || orientation != Qt::Horizontal || !data.isValid()) return data;
        return HeaderPictures::For(section, data);
    }
};

class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* owner, const SaveDialogRequest& request) : QFileDialog(owner), request_(request) {
        setOption(QFileDialog::DontUseNativeDialog);
        // Owned by the dialog; set before the folder, which the views then show through it.
        setProxyModel(new SteadyHeaderPictures(this));
        setOption(QFileDialog::HideNameFilterDetails);
        setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setWindowTitle(request.title ? FromBytes(*request.title) : QStringLiteral("Save As"));
        // Modal to its owner, as the platform's: other windows (the grab frame) stay usable.
        setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);

        const QFileInfo initialFile(FromBytes(request.initialFile));
        if (request.initialDir)
            setDirectory(FromBytes(*request.initialDir));
        else if (!request.initialFile.empty() && initialFile.path() != QStringLiteral("."))
            setDirectory(initialFile.path());
        else
            setDirectory(QDir(LastFolder()).exists() && !LastFolder().isEmpty() ? LastFolder() : QDir::currentPath());

        if (!request.filters.empty()) {
            setNameFilters(QtNameFilters(request.filters));
            selectNameFilter(nameFilters().value(request.filterIndex - 1));
        }
        FollowFilter(request.filterIndex);
        connect(this, &QFileDialog::filterSelected, this,
                [this](const QString& filter) { FollowFilter(IndexOfFilter(filter)); });
        if (!request.initialFile.empty()) selectFile(initialFile.fileName());
    }

    int32_t FilterIndex() const { return IndexOfFilter(selectedNameFilter()); }

    void accept() override {
        KeepTheTypedName();
        // The name goes back in a buffer of fixed size; one that does not fit
        // is refused here, while the user can still shorten it.
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !QFileInfo(files.first()).isDir() &&
            ToBytes(files.first()).size() > request_.maxFileBytes) {
            QMessageBox::warning(this, windowTitle(),
                                 tr("The file name is too long: at most %1 bytes, folders included.")
                                     .arg(request_.maxFileBytes));
            return;
        }
        QFileDialog::accept();
    }

protected:
    // Opens over the main window, on its monitor.
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        runtime::detail::PlaceOverMainWindow(*this);
    }

private:
    // While a path is typed the list picks out what each part names (the
    // folder "grabs" on the way to "grabs/shot.bmp") and drops that pick again
    // only while the name box has the focus, which a window manager whose
    // focus follows the pointer may have taken elsewhere. The toolkit then
    // takes the pick over the name typed: it opened the folder and saved
    // nothing. What is picked in the list and is not the name typed goes.
    void KeepTheTypedName() {
        const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const auto* list = findChild<QListView*>(QStringLiteral("listView"));
        if (!name || name->text().isEmpty() || !list || !list->selectionModel()) return;
        const QString typed = QFileInfo(name->text()).fileName();
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
            if (row.data().toString() != typed) {
                list->selectionModel()->clearSelection();
                return;
            }
        }
    }

    // 1-based; Qt names a filter by its whole string or, with the details
    // hidden, by the part shown.
    int32_t IndexOfFilter(const QString& filter) const {
        const QStringList filters = nameFilters();
        const int32_t count = std::min<int32_t>(filters.size(), static_cast<int32_t>(request_.filters.size()));
        for (int32_t i = 0; i < count; ++i) {
            if (filters[i] == filter || FromBytes(request_.filters[i].description).simplified() == filter.simplified())
                return i + 1;
        }
        return filterIndex_;
    }

    // A name typed without an extension gets the chosen entry's; Qt asks
    // about overwriting under that full name.
    void FollowFilter(int32_t index) {
        filterIndex_ = std::max(1, index);
        const std::size_t entry = static_cast<std::size_t>(filterIndex_ - 1);
        const FilterEntry* chosen = entry < request_.filters.size() ? &request_.filters[entry] : nullptr;
        setDefaultSuffix(FromBytes(ExtensionToAppend(chosen, request_.defaultExtension)));
    }

    const SaveDialogRequest& request_;
    int32_t filterIndex_ = 1;
};

// Keys typed right after the command that opens the dialog reach the program
// while its main window still has the focus, and the toolkit drops keys for a
// window the dialog blocks: the start of a name typed at once was lost. Such
// keys are held, with any typed after them, until the dialog has the focus,
// then handed to it in the order typed, as the platform this dialog stands
// in for queues type-ahead. A window manager whose focus follows the pointer
// gives the input focus back to the main window under it whenever the name
// box's completion list closes (at each "/" typed), and the toolkit sends
// keys to the window with the input focus whatever window they are sent to:
// a key for the blocked main window is held, and the focus is handed from
// the main window to the dialog; the keys go to it once it has it. Only on X; elsewhere the
// filter sees no keys.
class TypeAheadToDialog : public QAbstractNativeEventFilter {
public:
    TypeAheadToDialog(QWidget* owner, QWidget& dialog) : owner_(owner ? owner->window() : nullptr), dialog_(dialog) {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        connection_ = x11 ? x11->connection() : nullptr;
        if (!connection_) return;
        QCoreApplication::instance()->installNativeEventFilter(this);
        focusWatch_ = QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, [this] { HandOver(); });
    }
    ~TypeAheadToDialog() override {
        if (!connection_) return;
        QObject::disconnect(focusWatch_);
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    TypeAheadToDialog(const TypeAheadToDialog&) = delete;
    TypeAheadToDialog& operator=(const TypeAheadToDialog&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !dialog_.isVisible()) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & 0x7F;
        if (kind == XCB_FOCUS_IN) {
            const auto& focus = *reinterpret_cast<const xcb_focus_in_event_t*>(event);
            if (focus.detail == XCB_NOTIFY_DETAIL_POINTER) return false;
            inputOnOwner_ = IsOwner(focus.event);
            if (inputOnOwner_) {
                TakeFocusFromOwner();
            } else if (!held_.empty()) {
                // After the toolkit has taken the focus change in.
                QTimer::singleShot(0, &lifetime_, [this] { HandOver(); });
            }
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        if (event->response_type & 0x80) {  // one we handed over: the toolkit takes it as typed
            if (inFlight_ > 0 && --inFlight_ == 0) HandOver();
            return false;
        }
        // Press and release share one layout.
        const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (IsOwner(key.event) && !inputOnOwner_) {
            // The server gives keys to the window with the input focus: the main window has it.
            inputOnOwner_ = true;
            TakeFocusFromOwner();
        }
        if (!KeysReachDialog() || inputOnOwner_ || !held_.empty() || inFlight_ > 0) {
            held_.push_back(key);
            HandOver();
            return true;
        }
        return false;
    }

private:
    // Whether the toolkit now gives keys to the dialog (or a popup of its own)
    // rather than to a window the dialog blocks, which drops them.
    bool KeysReachDialog() const {
        const QWindow* focus = QGuiApplication::focusWindow();
        if (!focus) return false;
        if (focus == dialog_.windowHandle() || focus->type() == Qt::Popup) return true;
        return owner_ && focus != owner_->windowHandle();
    }

    // The program has the input focus, on a window of its own the dialog
    // blocks: it hands it to the dialog itself, as a client that has the
    // focus may, asking nothing of the window manager.
    void TakeFocusFromOwner() {
        if (!dialog_.isVisible()) return;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(dialog_.winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    bool IsOwner(xcb_window_t window) const {
        const QWindow* blocked = owner_ ? owner_->windowHandle() : nullptr;
        return blocked && window == static_cast<xcb_window_t>(blocked->winId());
    }

    // The held keys, sent to the dialog's window once it has the focus and
    // the last keys handed over have come back.
    void HandOver() {
        if (held_.empty() || inFlight_ > 0 || inputOnOwner_ || !KeysReachDialog()) return;
        const auto window = static_cast<xcb_window_t>(dialog_.winId());
        for (xcb_key_press_event_t key : held_) {
            key.event = window;
            key.child = XCB_WINDOW_NONE;
            char bytes[32] = {};
            std::memcpy(bytes, &key, sizeof key);
            // No event mask: the event goes to the client that made the window, this one.
            xcb_send_event(connection_, false, window, XCB_EVENT_MASK_NO_EVENT, bytes);
            ++inFlight_;
        }
        held_.clear();
        xcb_flush(connection_);
    }

    QPointer<QWidget> owner_;
    QWidget& dialog_;
    xcb_connection_t* connection_ = nullptr;
    QMetaObject::Connection focusWatch_;
    std::vector<xcb_key_press_event_t> held_;
    std::size_t inFlight_ = 0;
    bool inputOnOwner_ = false;  // the server's input focus is on the blocked main window
    QObject lifetime_;           // a hand-over still queued goes with this filter
};

}  // namespace

std::optional<SaveDialogChoice> RunSaveFileDialog(const SaveDialogRequest& request) {
    QWidget* owner = OwnerWindow(request.owner);
    SaveFileDialog dialog(owner, request);
    TypeAheadToDialog typeAhead(owner, dialog);  // it changes as keys come
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    LastFolder() = QFileInfo(files.first()).absolutePath();
    return SaveDialogChoice{ToBytes(files.first()), dialog.FilterIndex()};
}

}  // namespace comdlg::detail
