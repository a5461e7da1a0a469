#pragma once
// Menus: a form's menu bar holds top-level items; an item either opens a
// submenu (when it has items) or runs OnClick. Captions mark access keys
// with '&'; Alt+key opens a top-level menu, arrows and the key choose inside.
// A caption of "-" is a separator.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace runtime {

class Form;
namespace detail {
class MenuImpl;
}

class MenuItem {
public:
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const;
    const std::string& Caption() const;
    void SetCaption(std::string caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);    // a disabled item cannot be chosen
    bool Checked() const;
    void SetChecked(bool checked);
    bool Visible() const;
    void SetVisible(bool visible);
    // A key that chooses the item while its form is active, shown beside the
    // caption: "Ctrl+S", "F1" (empty: none).
    const std::string& Shortcut() const;
    void SetShortcut(std::string keys);
    // What the pointer resting on the item shows, greyed or not: why it is
    // greyed, say (empty: nothing).
    const std::string& Tip() const;
    void SetTip(std::string tip);

    // A submenu item, added at the end.
    MenuItem& Add(std::string name, std::string caption);
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
    // This item or one below it, by name; null if none.
    MenuItem* Find(const std::string& name);

    // What choosing the item does: OnClick when enabled, nothing when disabled.
    void Choose();
    std::function<void()> OnClick;

    detail::MenuImpl& Impl() const { return *impl_; }

private:
    friend class Form;
    MenuItem(std::unique_ptr<detail::MenuImpl> impl);
    std::unique_ptr<detail::MenuImpl> impl_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace runtime
