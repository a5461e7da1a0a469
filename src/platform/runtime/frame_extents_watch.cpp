/*
 * Listens to the raw X11 event stream for changes of one window property, _NET_FRAME_EXTENTS, and
 * passes them as a resize notice to the loaded form that owns the window. Starting looks up the
 * property's atom and installs a single filter on the application; stopping removes and destroys
 * it, after which it can be started again. Without an X11 connection nothing is installed, and
 * stopping then returns at once.
 */
#include "runtime/detail/frame_extents_watch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "runtime/detail/form_impl.h"
#include "runtime/form.h"

namespace runtime::detail {

namespace {

class FrameExtentsWatch : public QAbstractNativeEventFilter {
public:
    explicit FrameExtentsWatch(xcb_atom_t frameExtents) : frameExtents_(frameExtents) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event that a client sent with SendEvent. Masked off, 28 and 156 (28
        // + 128) both count as a property notice.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom != frameExtents_) return false;
        for (runtime::Form* form : LoadedFormList()) {
            QWidget* window = form->Impl().window;
            // internalWinId() only reads the id, where winId() would create a native window for a
            // form that has none yet.
            if (!window->testAttribute(Qt::WA_WState_Created) || window->internalWinId() != property->window) continue;
            // After the toolkit itself has read the event, so that it asks for the new frame.
            QPointer<QWidget> alive(window);
            // The window is the timer's context, so the call is dropped if the window dies first.
            // Loading is tested again because the form may be unloaded before the loop gets here.
            QTimer::singleShot(0, window, [form, alive] {
                if (alive && form->IsLoaded()) form->Impl().NotifyResize();
            });
        }
        return false;  // the toolkit needs it too
    }

private:
    xcb_atom_t frameExtents_;
};

// The one slot both functions share; an empty pointer means that no filter is installed.
std::unique_ptr<FrameExtentsWatch>& Watch() {
    static std::unique_ptr<FrameExtentsWatch> watch;
    return watch;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    // The 0 has the server create the atom if nobody has used the name yet, so an unknown name is
    // no failure.
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    // xcb allocates replies with malloc, so they go back with free, not delete.
    std::free(reply);
    return atom;
}

}  // namespace

void StartFrameExtentsWatch() {
    if (Watch()) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const xcb_atom_t frameExtents = InternAtom(x11->connection(), "_NET_FRAME_EXTENTS");
    if (frameExtents == XCB_ATOM_NONE) return;
    Watch() = std::make_unique<FrameExtentsWatch>(frameExtents);
    QCoreApplication::instance()->installNativeEventFilter(Watch().get());
}

void StopFrameExtentsWatch() {
    if (!Watch()) return;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(Watch().get());
    }
    Watch().reset();
}

}  // namespace runtime::detail
