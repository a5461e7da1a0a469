/*
 * Runs a program's form as a Qt top-level window with an optional menu bar and, below it, a client
 * widget that hosts the controls. Form's setters store values in FormImpl, which applies them to
 * the window; Qt's events come back through FormWindow and FormClient to the form's handlers.
 * Width and Height include the window manager's frame, so FormImpl adds or takes off its margins,
 * guessing them until the window is shown. Load puts the form in the shared list of loaded forms,
 * Unload takes it out, and unloading the last one ends a running application.
 */
#include "runtime/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <map>

#include "display/test_desktop.h"
#include "numbers/runtime_error.h"
#include "runtime/application.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/form_impl.h"
#include "runtime/detail/menu_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/units.h"

namespace runtime {
namespace detail {

// Kept in the order of loading, which callers rely on: the search for the main window goes from
// the front, the one in ActiveFormWindow from the back.
std::vector<runtime::Form*>& LoadedFormList() {
    static std::vector<runtime::Form*> forms;
    return forms;
}

QWidget* ActiveFormWindow() {
    // The toolkit's active window may be a dialog rather than a form. Only when there is none does
    // the most recently loaded visible form stand in.
    if (QWidget* active = QApplication::activeWindow()) return active;
    auto& forms = LoadedFormList();
    for (auto form = forms.rbegin(); form != forms.rend(); ++form) {
        QWidget* window = (*form)->Impl().window;
        if (window && window->isVisible()) return window;
    }
    return nullptr;
}

bool ClientAreaInsideWindow(uint32_t window, int32_t& left, int32_t& top, int32_t& width, int32_t& height) {
    for (runtime::Form* form : LoadedFormList()) {
        const FormImpl& impl = form->Impl();
        // internalWinId only reads the id, where winId would create a native window for a form
        // that has none yet.
        if (!impl.window->testAttribute(Qt::WA_WState_Created) || impl.window->internalWinId() != window) continue;
        const qreal ratio = impl.window->devicePixelRatioF();
        const QRect inside = impl.client->geometry();
        // Widget geometry is in logical pixels, the results in device pixels: a client area 22
        // down at ratio 1.5 starts at 33.
        left = static_cast<int32_t>(std::lround(inside.x() * ratio));
        top = static_cast<int32_t>(std::lround(inside.y() * ratio));
        width = static_cast<int32_t>(std::lround(inside.width() * ratio));
        height = static_cast<int32_t>(std::lround(inside.height() * ratio));
        return true;
    }
    return false;
}

namespace {

// The frame the window manager drew around the last window of each border
// style: the best guess for a window that is not shown yet.
std::map<int16_t, QMargins>& LearnedFrames() {
    static std::map<int16_t, QMargins> frames;
    return frames;
}

}  // namespace

// ---- the window ----

FormWindow::FormWindow(FormImpl& form) : QWidget(nullptr), form_(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The client area is placed first, because the registered rectangles are computed from it, and
    // the program's Resize handler comes last so that it reads the new sizes.
    form_.LayOut();
    form_.UpdateRegisteredRects();
    form_.NotifyResize();
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    form_.UpdateRegisteredRects();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // Closing is never refused: the close box unloads the form.
    event->ignore();
    // Unload raises the events and hides the window itself, so the toolkit's own closing is turned
    // down above.
    form_.owner.Unload();
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Forced, since a window minimized and restored may have the same outer size as at the last
    // Resize, and the program is still to hear of the change.
    if (event->type() == QEvent::WindowStateChange) form_.NotifyResize(true);
}

bool FormWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Looked at after the base class has handled the request, so the widgets have painted before a
    // new shape is scheduled.
    if (event->type() == QEvent::UpdateRequest) form_.ScheduleColourKeyShape();
    return handled;
}

// ---- the client area ----

FormClient::FormClient(FormImpl& form, QWidget* parent) : QWidget(parent), form_(form) {
    // Moves are then reported with no button held too, so OnMouseMove runs for plain hovering.
    setMouseTracking(true);
    setAutoFillBackground(true);
}

namespace {

void DeliverFormMouse(FormImpl& form, MouseAction action, QMouseEvent& event, QWidget& widget) {
    runtime::Form& owner = form.owner;
    MouseTarget target{&owner.OnMouseDown, &owner.OnMouseMove, &owner.OnMouseUp, nullptr};
    // Dividing twips per pixel by twips per unit gives units per pixel. At 96 DPI a form scaled in
    // twips gets 15 per pixel, one scaled in pixels gets 1.
    const double twipsPerUnit = TwipsPerUnit(form.scaleMode, TwipsPerPixelX());
    const double twipsPerUnitY = TwipsPerUnit(form.scaleMode, TwipsPerPixelY());
    DeliverMouse(action, event, widget, target, TwipsPerPixelX() / twipsPerUnit, TwipsPerPixelY() / twipsPerUnitY,
                 0, 0);
}

}  // namespace

void FormClient::mousePressEvent(QMouseEvent* event) { DeliverFormMouse(form_, MouseAction::Press, *event, *this); }
void FormClient::mouseMoveEvent(QMouseEvent* event) { DeliverFormMouse(form_, MouseAction::Move, *event, *this); }
void FormClient::mouseReleaseEvent(QMouseEvent* event) {
    DeliverFormMouse(form_, MouseAction::Release, *event, *this);
}
// The toolkit sends this event in place of the second press of a double click. Passed on as a
// press, it keeps every MouseUp paired with a MouseDown.
void FormClient::mouseDoubleClickEvent(QMouseEvent* event) {
    DeliverFormMouse(form_, MouseAction::Press, *event, *this);
}

void FormClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    form_.container.HostResized();
}

// ---- the form's runtime side ----

FormImpl::FormImpl(runtime::Form& form, std::string formName) : owner(form), name(std::move(formName)) {
    // The owning Form is still being constructed and does not hold this object yet, so nothing
    // called from here may reach back through the owner's Impl. The size set at the end raises no
    // Resize, because loading has not started.
    window = new FormWindow(*this);
    window->setObjectName(ToQString(name));
    client = new FormClient(*this, window);
    container.SetHost(client);
    ApplyWindowFlags();
    ApplyBackground();
    ApplyCursor();
    window->setWindowTitle(QString());
    // A design size until the program sets its own.
    SetClientSize(PixelsX(4800), PixelsY(3600));
}

FormImpl::~FormImpl() {
    if (registeredOnTestDesktop && handle) {
        // The test desktop is asked for again, as it may have gone before the form. Deleting the
        // window below also deletes its child widgets, among them the client area and the menu
        // bar.
        if (display::TestDesktop* desktop = display::CurrentTestDesktop()) desktop->UnregisterWindow(*handle);
    }
    delete window;
}

// Gives the frame's thickness on each side, from the best source there is: the native window when
// shown, the widget's two rectangles when hidden, and last the frame learned from an earlier
// window of the same border style. Getting the margins may create the native window, even from a
// plain read of Left or Width.
QMargins FormImpl::FrameMargins() const {
    // A native window knows its frame on some platforms even before it is shown.
    if (!window->testAttribute(Qt::WA_WState_Created)) window->winId();
    // Asked of the window each time: the widget keeps an older copy that the
    // window manager's later word on its frame does not update.
    const QWindow* native = window->windowHandle();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins margins = native && window->isVisible()
                                 ? native->frameMargins()
                                 : QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                            frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // Only a frame with some thickness is remembered; a window whose frame has not been reported
    // yet would otherwise wipe out a good guess with zeros.
    if (!margins.isNull()) {
        LearnedFrames()[borderStyle] = margins;
        return margins;
    }
    // A visible window without a frame is taken at its word, and the learned guess is left for
    // hidden ones.
    if (window->isVisible()) return margins;
    const auto learned = LearnedFrames().find(borderStyle);
    return learned != LearnedFrames().end() ? learned->second : QMargins();
}

QRect FormImpl::OuterPixels() const {
    // The toolkit's geometry leaves the frame out. An inside 392 wide with 4 pixels of frame on
    // each side gives an outer width of 400.
    const QRect inner = window->geometry();
    return inner.marginsAdded(FrameMargins());
}

QSize FormImpl::ClientPixels() const { return client->size(); }

int FormImpl::MenuBarHeight() const {
    // A menu bar without items takes no room, so the client area then starts at the top of the
    // window.
    if (!menuBar || menuBar->actions().isEmpty()) return 0;
    return menuBar->sizeHint().height();
}

void FormImpl::LayOut() {
    const int menuHeight = MenuBarHeight();
    if (menuBar) menuBar->setGeometry(0, 0, window->width(), menuHeight);
    // The height is held at zero for a window lower than its menu bar, which would otherwise give
    // the client area a negative one.
    client->setGeometry(0, menuHeight, window->width(), std::max(0, window->height() - menuHeight));
    // A hidden window gets its resize events only when shown: docked controls follow now.
    container.HostResized();
}

void FormImpl::SetOuterSize(int width, int height) {
    const QMargins frame = FrameMargins();
    // The opposite of OuterPixels: 400 wide with 4 pixels of frame on each side resizes the inside
    // to 392. A size smaller than the frame becomes zero.
    window->resize(std::max(0, width - frame.left() - frame.right()), std::max(0, height - frame.top() - frame.bottom()));
    // A hidden window gets no resize event now, so the layout and the notice are done by hand. For
    // a visible one the event may already have done both, and NotifyResize drops the repeat.
    LayOut();
    NotifyResize();
}

void FormImpl::SetClientSize(int width, int height) {
    // The menu bar's height is added because the window holds both: a client height of 240 under a
    // bar of 22 needs a window of 262.
    window->resize(std::max(0, width), std::max(0, height) + MenuBarHeight());
    LayOut();
    NotifyResize();
}

void FormImpl::NotifyResize(bool force) {
    // There is no Resize before Load has started. While Show is mapping the window its events are
    // held back too, and Show raises a single one afterwards.
    if (!loadStarted || showing) return;
    const QSize outer = OuterPixels().size();
    if (!force && lastResize && *lastResize == outer) return;
    // Recorded before the handler runs: a handler that sets the size again comes back here, and
    // the recursion ends once the size stays the same.
    lastResize = outer;
    RaiseEvent(owner.OnResize);
}

void FormImpl::ApplyWindowFlags() {
    const bool tool = borderStyle == FormBorderFixedTool || borderStyle == FormBorderSizableTool;
    Qt::WindowFlags flags = (tool || !showInTaskbar) ? Qt::Tool : Qt::Window;
    if (borderStyle == FormBorderNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        // This hint turns off the toolkit's default title bar and buttons, so the window asks only
        // for those added below. A fixed tool window with a control box, for example, gets a
        // title, a system menu and a close button, but no minimize or maximize button.
        flags |= Qt::CustomizeWindowHint;
        if (controlBox || !caption.empty()) flags |= Qt::WindowTitleHint;
        if (controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (controlBox && minButton && !tool) flags |= Qt::WindowMinimizeButtonHint;
        const bool sizable = borderStyle == FormBorderSizable || borderStyle == FormBorderSizableTool;
        if (controlBox && maxButton && sizable && !tool) flags |= Qt::WindowMaximizeButtonHint;
    }
    // A window shown without activation keeps away from the focus (see SetShowWithoutActivating).
    if (window->testAttribute(Qt::WA_ShowWithoutActivating)) flags |= Qt::WindowDoesNotAcceptFocus;
    const bool wasVisible = window->isVisible();
    window->setWindowFlags(flags);
    // Setting window flags hides a visible window, so it has to be shown again.
    if (wasVisible) window->show();
}

void FormImpl::ApplyBackground() {
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, ToQColor(backColor));
    client->setPalette(palette);
}

void FormImpl::ApplyCursor() { client->setCursor(CursorFor(mousePointer, mouseIcon)); }

display::HWND FormImpl::Handle() {
    // A test desktop's handle is kept for the form's life, while the real window's id further down
    // is fetched on each call.
    if (registeredOnTestDesktop && handle) return *handle;
    if (display::TestDesktop* desktop = display::CurrentTestDesktop()) {
        const QRect outer = OuterPixels();
        const QRect inner(window->mapToGlobal(client->pos()), client->size());
        // The toolkit's right() and bottom() name the last pixel inside, while these rectangles
        // end one past it: left 100 and width 320 give right() 419 and a stored edge of 420.
        handle = desktop->RegisterWindow(display::RECT{outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1},
                                         display::RECT{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1});
        registeredOnTestDesktop = true;
        if (display::TestWindow* registered = desktop->Window(*handle)) registered->visible = window->isVisible();
    } else {
        // Asked each time: changing the window's kind makes a new native window.
        handle = display::HWND(static_cast<uint32_t>(window->winId()));
    }
    return *handle;
}

void FormImpl::UpdateRegisteredRects() {
    if (!registeredOnTestDesktop || !handle) return;
    display::TestDesktop* desktop = display::CurrentTestDesktop();
    display::TestWindow* registered = desktop ? desktop->Window(*handle) : nullptr;
    // Quietly does nothing when the test desktop, or the form's entry on it, is gone.
    if (!registered) return;
    const QRect outer = OuterPixels();
    const QRect inner(window->geometry().topLeft() + client->pos(), client->size());
    registered->windowRect = display::RECT{outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1};
    registered->clientRect = display::RECT{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1};
    registered->visible = window->isVisible();
}

void FormImpl::ScheduleColourKeyShape() {
    // One shape at a time is enough, however many updates arrive before it is made. A form whose
    // handle was never asked for cannot have been given the layered style through it.
    if (shapePending || !handle) return;
    Handle();  // the current native window
    if (!(display::GetWindowLongA(*handle, display::GWL_EXSTYLE) & display::WS_EX_LAYERED)) return;
    shapePending = true;
    QPointer<QWidget> alive(window);
    // Runs when the event loop is next idle, outside the paint that asked for it. The window is
    // the timer's context object, so a deleted window drops the call before it can touch this
    // form.
    QTimer::singleShot(0, window, [this, alive] {
        if (!alive) return;
        // Cleared before the client area is rendered, so an update that comes in from here on
        // schedules a shape of its own.
        shapePending = false;
        QImage rendered = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
        gdi::PixelBuffer pixels;
        // The buffer only borrows the image's memory, so the image must stay alive and unchanged
        // until the shape has been applied.
        pixels.firstRow = rendered.bits();
        pixels.stride = rendered.bytesPerLine();
        pixels.width = rendered.width();
        pixels.height = rendered.height();
        pixels.format = gdi::PixelFormat::Bgrx32;
        display::ApplyColourKeyShape(*handle, pixels);
    });
}

namespace {

// Holds a form until the event loop gets back to the level it was disposed at.
class FormDisposal : public QObject {
public:
    explicit FormDisposal(std::unique_ptr<runtime::Form> form) : form_(std::move(form)) {}

private:
    std::unique_ptr<runtime::Form> form_;
};

}  // namespace

}  // namespace detail

// ---- Form ----

namespace {

void CheckSize(float twips) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused along
    // with negative sizes; infinity needs the second test.
    if (!(twips >= 0.0f) || !std::isfinite(twips)) throw platform::RuntimeError::InvalidPropertyValue();
}

void CheckScaleMode(int16_t mode) {
    if (mode != ScaleTwips && mode != ScalePixels && mode != ScaleHimetric) {
        throw platform::RuntimeError::InvalidPropertyValue();
    }
}

}  // namespace

Form::Form(std::string name) : impl_(std::make_unique<detail::FormImpl>(*this, std::move(name))) {}

Form::~Form() {
    auto& loaded = detail::LoadedFormList();
    // Destroying a form raises neither OnUnload nor OnUnloaded; it only leaves the list. Controls
    // and menus go before the implementation, whose window holds the menu bar the menus were built
    // on.
    std::erase(loaded, this);
    DestroyControls();
    menus_.clear();
    impl_.reset();
}

const std::string& Form::Name() const { return impl_->name; }

void Form::Load() {
    if (impl_->loadStarted) return;
    // Set before OnLoad runs, so a handler that calls Show or Load does not load the form a second
    // time.
    impl_->loadStarted = true;
    impl_->loaded = true;
    detail::LoadedFormList().push_back(this);
    detail::RaiseEvent(OnLoad);
}

void Form::Show() {
    Load();
    if (!impl_->loaded) return;  // unloaded by its own Load handler
    const bool first = !impl_->shownOnce;
    impl_->shownOnce = true;
    // Mapping the window can bring several resize events with passing sizes. They are held back,
    // and the one notice at the end is forced on the first showing, even if the size equals the
    // last one reported.
    impl_->showing = true;
    impl_->window->show();
    impl_->showing = false;
    // The offscreen platform has no stacking to change.
    if (QGuiApplication::platformName() != QStringLiteral("offscreen")) impl_->window->raise();
    if (!ShowWithoutActivating()) impl_->window->activateWindow();
    impl_->UpdateRegisteredRects();
    impl_->NotifyResize(first);
}

void Form::Hide() {
    impl_->window->hide();
    impl_->UpdateRegisteredRects();
}

void Form::Unload() {
    if (!impl_->loaded) return;
    // Cleared first, so an OnUnload handler that unloads the form again returns at once. The
    // handler has no way to cancel.
    impl_->loaded = false;
    detail::RaiseEvent(OnUnload);
    impl_->window->hide();
    impl_->UpdateRegisteredRects();
    std::erase(detail::LoadedFormList(), this);
    // Ready for a fresh Load should the program show this same object again.
    impl_->loadStarted = false;
    impl_->shownOnce = false;
    impl_->lastResize.reset();
    // The form is already out of the list and reset, so a handler may load it again or load
    // another. The list is looked at only afterwards, and a form loaded here keeps the application
    // running.
    detail::RaiseEvent(OnUnloaded);
    if (detail::LoadedFormList().empty() && Application::IsRunning()) QCoreApplication::exit(0);
}

bool Form::IsLoaded() const { return impl_->loaded; }

float Form::Left() const {
    return static_cast<float>(impl_->OuterPixels().left() * detail::TwipsPerPixelX());
}
void Form::SetLeft(float twips) {
    // The toolkit's move places the frame's corner, which is why the other coordinate comes from
    // the outer rectangle and not from the inside of the window.
    const QPoint position = impl_->OuterPixels().topLeft();
    impl_->window->move(detail::PixelsX(twips), position.y());
}
float Form::Top() const {
    return static_cast<float>(impl_->OuterPixels().top() * detail::TwipsPerPixelY());
}
void Form::SetTop(float twips) {
    const QPoint position = impl_->OuterPixels().topLeft();
    impl_->window->move(position.x(), detail::PixelsY(twips));
}
float Form::Width() const {
    return static_cast<float>(impl_->OuterPixels().width() * detail::TwipsPerPixelX());
}
void Form::SetWidth(float twips) {
    CheckSize(twips);
    impl_->SetOuterSize(detail::PixelsX(twips), impl_->OuterPixels().height());
}
float Form::Height() const {
    return static_cast<float>(impl_->OuterPixels().height() * detail::TwipsPerPixelY());
}
void Form::SetHeight(float twips) {
    CheckSize(twips);
    impl_->SetOuterSize(impl_->OuterPixels().width(), detail::PixelsY(twips));
}
void Form::Move(float left, float top) {
    impl_->window->move(detail::PixelsX(left), detail::PixelsY(top));
}
void Form::Move(float left, float top, float width, float height) {
    // Both sizes are checked before anything moves, so a refused call leaves the form where it
    // was.
    CheckSize(width);
    CheckSize(height);
    Move(left, top);
    impl_->SetOuterSize(detail::PixelsX(width), detail::PixelsY(height));
}
void Form::SetClientSize(float widthTwips, float heightTwips) {
    CheckSize(widthTwips);
    CheckSize(heightTwips);
    impl_->SetClientSize(detail::PixelsX(widthTwips), detail::PixelsY(heightTwips));
}

int16_t Form::ScaleMode() const { return impl_->scaleMode; }
void Form::SetScaleMode(int16_t mode) {
    CheckScaleMode(mode);
    impl_->scaleMode = mode;
}
float Form::ScaleWidth() const {
    // The client area's width without the frame, in the form's own unit: 320 pixels at 96 DPI read
    // as 4800 in twips.
    return ConvertScale(impl_->ClientPixels().width(), ScalePixels, impl_->scaleMode, detail::TwipsPerPixelX());
}
float Form::ScaleHeight() const {
    return ConvertScale(impl_->ClientPixels().height(), ScalePixels, impl_->scaleMode, detail::TwipsPerPixelY());
}
float Form::ScaleX(float value, int16_t fromUnit, int16_t toUnit) const {
    return ConvertScale(value, fromUnit, toUnit, detail::TwipsPerPixelX());
}
float Form::ScaleY(float value, int16_t fromUnit, int16_t toUnit) const {
    return ConvertScale(value, fromUnit, toUnit, detail::TwipsPerPixelY());
}

int16_t Form::WindowState() const {
    const Qt::WindowStates state = impl_->window->windowState();
    // A window can be minimized and maximized at once, when it was minimized from its maximized
    // state; minimized wins.
    if (state & Qt::WindowMinimized) return WindowMinimized;
    if (state & Qt::WindowMaximized) return WindowMaximized;
    return WindowNormal;
}
void Form::SetWindowState(int16_t state) {
    Qt::WindowStates wanted = Qt::WindowNoState;
    if (state == WindowMinimized) {
        wanted = Qt::WindowMinimized;
    } else if (state == WindowMaximized) {
        wanted = Qt::WindowMaximized;
    } else if (state != WindowNormal) {
        throw platform::RuntimeError::InvalidPropertyValue();
    }
    QWidget* window = impl_->window;
    if (window->windowState() == wanted) return;
    // A hidden window only has the state recorded for its next showing, because the calls below
    // would make it visible.
    if (!window->isVisible()) {
        window->setWindowState(wanted);
    } else if (wanted == Qt::WindowMinimized) {
        window->showMinimized();
    } else if (wanted == Qt::WindowMaximized) {
        window->showMaximized();
    } else {
        window->showNormal();  // also maps a minimized window again
    }
}

bool Form::Visible() const { return impl_->window->isVisible(); }
void Form::SetVisible(bool visible) {
    if (visible) {
        Show();
    } else {
        Hide();
    }
}
const std::string& Form::Caption() const { return impl_->caption; }
void Form::SetCaption(std::string caption) {
    const bool hadTitle = !impl_->caption.empty();
    impl_->caption = std::move(caption);
    impl_->window->setWindowTitle(detail::ToQString(impl_->caption));
    // Without a control box the title bar exists only while there is a caption. The flags, which
    // would hide and show the window again, are applied only when the caption turns from empty to
    // not empty or back.
    if (hadTitle != !impl_->caption.empty() && !impl_->controlBox) impl_->ApplyWindowFlags();
}
const std::string& Form::Icon() const { return impl_->icon; }
void Form::SetIcon(std::string iconPath) {
    impl_->icon = std::move(iconPath);
    impl_->window->setWindowIcon(QIcon(detail::ToQString(impl_->icon)));
}
Color Form::BackColor() const { return impl_->backColor; }
void Form::SetBackColor(Color color) {
    impl_->backColor = color;
    impl_->ApplyBackground();
}
bool Form::AutoRedraw() const { return impl_->autoRedraw; }
void Form::SetAutoRedraw(bool on) { impl_->autoRedraw = on; }
int16_t Form::MousePointer() const { return impl_->mousePointer; }
void Form::SetMousePointer(int16_t pointer) {
    impl_->mousePointer = pointer;
    impl_->ApplyCursor();
}
const std::string& Form::MouseIcon() const { return impl_->mouseIcon; }
void Form::SetMouseIcon(std::string icon) {
    impl_->mouseIcon = std::move(icon);
    impl_->ApplyCursor();
}

int16_t Form::BorderStyle() const { return impl_->borderStyle; }
void Form::SetBorderStyle(int16_t style) {
    // The range test counts on the border style codes being consecutive from none to sizable tool.
    if (style < FormBorderNone || style > FormBorderSizableTool) throw platform::RuntimeError::InvalidPropertyValue();
    impl_->borderStyle = style;
    impl_->ApplyWindowFlags();
}
bool Form::ControlBox() const { return impl_->controlBox; }
void Form::SetControlBox(bool on) {
    impl_->controlBox = on;
    impl_->ApplyWindowFlags();
}
bool Form::MinButton() const { return impl_->minButton; }
void Form::SetMinButton(bool on) {
    impl_->minButton = on;
    impl_->ApplyWindowFlags();
}
bool Form::MaxButton() const { return impl_->maxButton; }
void Form::SetMaxButton(bool on) {
    impl_->maxButton = on;
    impl_->ApplyWindowFlags();
}
bool Form::ShowInTaskbar() const { return impl_->showInTaskbar; }
void Form::SetShowInTaskbar(bool on) {
    impl_->showInTaskbar = on;
    impl_->ApplyWindowFlags();
}

// Kept on the window itself: the toolkit then also tells the window manager
// not to focus the window when it maps it.
bool Form::ShowWithoutActivating() const { return impl_->window->testAttribute(Qt::WA_ShowWithoutActivating); }
// Nor does such a window take the focus later: a window manager handing the
// focus round (another window minimized) would give it to the window's first
// button, and taking it back while that button is held cancels the click. Told
// to the native window in place: new window flags would make a new one, which
// the server has at its first size for a while.
void Form::SetShowWithoutActivating(bool on) {
    QWidget* window = impl_->window;
    window->setAttribute(Qt::WA_ShowWithoutActivating, on);
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, on);
    if (flags == window->windowFlags()) return;
    // Records the flags on the widget without the hiding and rebuilding that setWindowFlags
    // brings; the native window, if there is one, is then told separately.
    window->overrideWindowFlags(flags);
    if (QWindow* native = window->windowHandle()) native->setFlags(flags);
}

// Paints before returning, where an update would wait for the event loop.
void Form::Refresh() { impl_->window->repaint(); }

display::HWND Form::hWnd() const { return impl_->Handle(); }

MenuItem& Form::AddMenu(std::string name, std::string caption) {
    if (!impl_->menuBar) {
        impl_->menuBar = new QMenuBar(impl_->window);
        // Keeps the bar inside the window, since its height is part of the layout here, instead of
        // handing it to a desktop's global menu.
        impl_->menuBar->setNativeMenuBar(false);
        impl_->menuBar->show();
    }
    // Read before the item is added: the first item gives the bar a height, and the old client
    // size is needed below.
    const QSize client = impl_->ClientPixels();
    auto impl = std::make_unique<detail::MenuImpl>(*impl_->menuBar, std::move(name), std::move(caption));
    menus_.push_back(std::unique_ptr<MenuItem>(new MenuItem(std::move(impl))));
    // The menu bar sits above the client area; a window not shown yet keeps its client size.
    if (!impl_->shownOnce) {
        // With a client height of 240 and a bar of 22, a form not yet shown grows to 262 inside.
        // One already shown keeps its size, and its client area shrinks to 218.
        impl_->SetClientSize(client.width(), client.height());
    } else {
        impl_->LayOut();
    }
    // The items are held by pointer, so this reference stays good when later menus make the vector
    // grow.
    return *menus_.back();
}

const std::vector<std::unique_ptr<MenuItem>>& Form::Menus() const { return menus_; }

MenuItem* Form::FindMenu(const std::string& name) const {
    for (const auto& menu : menus_) {
        if (MenuItem* found = menu->Find(name)) return found;
    }
    return nullptr;
}

detail::ContainerImpl& Form::ContainerHost() const { return impl_->container; }

void DisposeLater(std::unique_ptr<Form> form) {
    if (!form) return;
    // The events run now, but the form itself is destroyed later, so one of its own handlers may
    // dispose of it and still return into a living object.
    form->Unload();
    (new detail::FormDisposal(std::move(form)))->deleteLater();
}

// A copy, so a caller can go through it while forms load and unload; the pointers in it do not
// keep a form alive.
std::vector<Form*> LoadedForms() { return detail::LoadedFormList(); }

}  // namespace runtime
