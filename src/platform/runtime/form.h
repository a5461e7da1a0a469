#pragma once
// A form: a top-level window holding controls and a menu bar.
//
//   class GrabFrame : public runtime::Form {
//   public:
//       GrabFrame() : Form("GrabFrame") {
//           SetClientSize(2655, 2490);
//           closeButton.SetCaption("X");
//           closeButton.OnClick = [this] { Unload(); };
//           OnLoad = [this] { ... };
//       }
//       runtime::CommandButton& closeButton = Add<runtime::CommandButton>("closeButton");
//   };
//
// Life: the constructor makes the (hidden) window and the controls. Load()
// raises OnLoad once and counts the form as loaded; Show() loads it when
// needed, shows it modeless, brings it forward and activates it (unless
// ShowWithoutActivating is on). Unload() may be called from the form's own
// handlers: it raises OnUnload at once, hides the window,
// counts the form as unloaded and then calls OnUnloaded, where the owner
// drops its pointer with DisposeLater (the object goes with the next turn
// of the event loop, never under a running handler). When no form is loaded
// any more the application's event loop ends with exit code 0. The close box
// unloads the form; closing is never refused.
//
// Geometry: Left/Top/Width/Height are the outer window on the screen in
// twips, frame included (as the window manager reports it once shown; before
// that, the client area plus the frame last seen for that border style).
// ScaleWidth/ScaleHeight are the client area in ScaleMode units; the
// controls' positions are twips in the client area. Every change of the outer
// size, by the user or by the program, raises OnResize (at once for the
// program's own changes, nested when a handler resizes again); showing the
// window raises the first one.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "runtime/colors.h"
#include "runtime/container.h"
#include "runtime/control.h"
#include "runtime/menu.h"
#include "runtime/units.h"

namespace runtime {

namespace detail {
class FormImpl;
}

constexpr int16_t WindowNormal = 0;
constexpr int16_t WindowMinimized = 1;
constexpr int16_t WindowMaximized = 2;

// Form BorderStyle codes.
constexpr int16_t FormBorderNone = 0;
constexpr int16_t FormBorderFixedSingle = 1;
constexpr int16_t FormBorderSizable = 2;      // default
constexpr int16_t FormBorderFixedDialog = 3;
constexpr int16_t FormBorderFixedTool = 4;
constexpr int16_t FormBorderSizableTool = 5;

class Form : public Container {
public:
    explicit Form(std::string name);
    ~Form() override;

    const std::string& Name() const;

    // ---- life ----
    void Load();     // raises OnLoad the first time; nothing after that
    void Show();     // modeless; loads first when needed
    void Hide();
    void Unload();   // safe inside the form's own handlers; nothing when not loaded
    bool IsLoaded() const;

    // ---- geometry ----
    float Left() const;
    void SetLeft(float twips);
    float Top() const;
    void SetTop(float twips);
    float Width() const;
    void SetWidth(float twips);     // negative raises 380
    float Height() const;
    void SetHeight(float twips);
    void Move(float left, float top);
    void Move(float left, float top, float width, float height);
    // The client area's size in twips (design layout; works before the window is shown).
    void SetClientSize(float widthTwips, float heightTwips);

    int16_t ScaleMode() const;
    void SetScaleMode(int16_t mode);  // 1, 3 or 8; others raise 380
    float ScaleWidth() const;
    float ScaleHeight() const;
    float ScaleX(float value, int16_t fromUnit, int16_t toUnit) const;
    float ScaleY(float value, int16_t fromUnit, int16_t toUnit) const;

    int16_t WindowState() const;      // WindowNormal / WindowMinimized / WindowMaximized
    void SetWindowState(int16_t state);

    // ---- look ----
    bool Visible() const;
    void SetVisible(bool visible);    // true shows (and loads) like Show()
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    const std::string& Icon() const;
    void SetIcon(std::string iconPath);  // icon file or ":/resource" path
    Color BackColor() const;
    void SetBackColor(Color color);      // default: the button face colour
    bool AutoRedraw() const;
    void SetAutoRedraw(bool on);
    int16_t MousePointer() const;        // over the form's own background
    void SetMousePointer(int16_t pointer);
    const std::string& MouseIcon() const;
    void SetMouseIcon(std::string icon);

    // Window kind; set before the first Show.
    int16_t BorderStyle() const;
    void SetBorderStyle(int16_t style);
    bool ControlBox() const;
    void SetControlBox(bool on);         // off with an empty caption: no title bar
    bool MinButton() const;
    void SetMinButton(bool on);
    bool MaxButton() const;
    void SetMaxButton(bool on);
    bool ShowInTaskbar() const;
    void SetShowInTaskbar(bool on);
    // On: Show maps and raises the window but leaves the focus where it is
    // (a floating tool window opened from another one); the window never
    // takes the focus afterwards either.
    bool ShowWithoutActivating() const;
    void SetShowWithoutActivating(bool on);

    void Refresh();                      // repaint the window now

    // The window handle (the X window id on X11); made on first use.
    display::HWND hWnd() const;

    // Where the window is and how large, as text to keep between runs; empty
    // before the window was first made.
    std::string Placement() const;
    // Puts the window back where the text says when that lies wholly on a
    // monitor there now, at a size it can be used at; false (and nothing
    // changed) for any other text.
    bool SetPlacement(const std::string& placement);

    // ---- keys ----
    // Runs handler when the keys ("Escape", "Ctrl+C") are pressed while the
    // window is active. A menu item's own keys belong on the item.
    void AddShortcut(const std::string& keys, std::function<void()> handler);

    // ---- menus ----
    MenuItem& AddMenu(std::string name, std::string caption);  // a menu bar item
    const std::vector<std::unique_ptr<MenuItem>>& Menus() const;
    MenuItem* FindMenu(const std::string& name) const;

    // ---- events ----
    std::function<void()> OnLoad;
    std::function<void()> OnResize;
    std::function<void()> OnUnload;
    std::function<void()> OnUnloaded;  // after OnUnload: the owner may DisposeLater now
    MouseHandler OnMouseDown;          // only over the form's own background
    MouseHandler OnMouseMove;
    MouseHandler OnMouseUp;

    detail::ContainerImpl& ContainerHost() const override;
    detail::FormImpl& Impl() const { return *impl_; }

private:
    std::unique_ptr<detail::FormImpl> impl_;
    std::vector<std::unique_ptr<MenuItem>> menus_;
};

// Ends the form's life with the next turn of the event loop (a queued call,
// also run by a plain processEvents in tests), so that it is safe from the
// form's own handlers. Unloads it first when still loaded.
void DisposeLater(std::unique_ptr<Form> form);
template <class FormType>
void DisposeLater(std::unique_ptr<FormType>& form) {
    DisposeLater(std::unique_ptr<Form>(form.release()));
}

// The forms loaded now, in the order they were loaded.
std::vector<Form*> LoadedForms();

}  // namespace runtime
