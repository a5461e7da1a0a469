#pragma once
// The runtime's side of a form: its top-level window, the menu bar, the
// client area that holds the controls, and the Resize bookkeeping.
// Runtime-internal.

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

#include "display/display.h"
#include "runtime/colors.h"
#include "runtime/detail/container_impl.h"

class QMenuBar;

namespace runtime {
class Form;
}

namespace runtime::detail {

class FormImpl;

// The top-level window: menu bar on top, the client area below it.
class FormWindow : public QWidget {
public:
    explicit FormWindow(FormImpl& form);
    FormImpl& Form() const { return form_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    FormImpl& form_;
};

// The client area: the form's own background, where its mouse events come from.
class FormClient : public QWidget {
public:
    FormClient(FormImpl& form, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FormImpl& form_;
};

class FormImpl {
public:
    FormImpl(runtime::Form& owner, std::string name);
    ~FormImpl();

    runtime::Form& owner;
    std::string name;
    FormWindow* window = nullptr;  // owned; deleted with the impl
    FormClient* client = nullptr;
    QMenuBar* menuBar = nullptr;   // made with the first menu
    ContainerImpl container;

    bool loadStarted = false;
    bool loaded = false;
    bool shownOnce = false;
    std::string caption;
    std::string icon;
    Color backColor = SystemColorButtonFace;
    bool autoRedraw = false;
    int16_t mousePointer = 0;
    std::string mouseIcon;
    int16_t borderStyle = 2;
    bool controlBox = true;
    bool minButton = true;
    bool maxButton = true;
    bool showInTaskbar = true;
    int16_t scaleMode = 1;

    // ---- geometry in pixels ----
    QMargins FrameMargins() const;     // the window manager's frame around the window
    QRect OuterPixels() const;         // frame included, screen coordinates
    QSize ClientPixels() const;
    int MenuBarHeight() const;
    void SetOuterSize(int width, int height);
    void SetClientSize(int width, int height);
    void LayOut();                     // menu bar and client inside the window

    // Raises Resize when the outer size differs from the last one raised (or always when forced).
    void NotifyResize(bool force = false);
    std::optional<QSize> lastResize;
    bool showing = false;  // Show raises its own first Resize

    void ApplyWindowFlags();
    void ApplyBackground();
    void ApplyCursor();

    // The display layer's handle; on the test desktop the window is registered there.
    display::HWND Handle();
    void UpdateRegisteredRects();
    std::optional<display::HWND> handle;
    bool registeredOnTestDesktop = false;

    // Colour-key see-through windows get their shape from what was just painted.
    void ScheduleColourKeyShape();
    bool shapePending = false;
};

// The forms loaded now, oldest first; the application's loop ends when it empties.
std::vector<runtime::Form*>& LoadedFormList();
// Where the client area lies inside a loaded form's native window (below its
// menu bar), device pixels; false for a window that is no loaded form's.
bool ClientAreaInsideWindow(uint32_t window, int32_t& left, int32_t& top, int32_t& width, int32_t& height);
// The window message boxes are modal to: the active form, else the last loaded shown one.
QWidget* ActiveFormWindow();

}  // namespace runtime::detail
