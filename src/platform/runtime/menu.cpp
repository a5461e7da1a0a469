/*
 * Keeps a tree of menu items, each backed by a toolkit action. An item owns its children and an
 * implementation object that holds the program's values; each setter changes one value and then
 * writes them all to the action through ApplyState. A choice by mouse, key or shortcut travels the
 * other way, from the action's signal through the owner pointer to Choose, which raises OnClick.
 */
#include "runtime/menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "runtime/detail/menu_impl.h"
#include "runtime/detail/qt_support.h"

namespace runtime {
namespace detail {

MenuImpl::MenuImpl(QWidget& container, std::string itemName, std::string itemCaption)
    : name(std::move(itemName)), caption(std::move(itemCaption)) {
    action_ = new QAction(ToQString(caption), &container);
    if (caption == "-") action_->setSeparator(true);
    container.addAction(action_);
    // The action is also the connection's context, and the destructor deletes it, so the captured
    // this is not used after the item is gone.
    QObject::connect(action_.data(), &QAction::triggered, action_.data(), [this] {
        // The toolkit toggles a checkable item by itself; the program decides.
        if (action_) action_->setChecked(checked);
        if (owner) owner->Choose();
    });
    ApplyState();
}

MenuImpl::~MenuImpl() {
    delete submenu_.data();
    delete action_.data();
}

// Made on first use, so an item without children stays a plain command; the first call makes it
// one that opens a menu. The menu's parent is the widget that holds the action.
QMenu& MenuImpl::Submenu() {
    if (!submenu_) {
        submenu_ = new QMenu(qobject_cast<QWidget*>(action_->parent()));
        submenu_->setTitle(ToQString(caption));
        action_->setMenu(submenu_.data());
    }
    return *submenu_;
}

void MenuImpl::ApplyState() {
    if (!action_) return;
    action_->setText(ToQString(caption));
    if (submenu_) submenu_->setTitle(ToQString(caption));
    action_->setEnabled(enabled);
    // Only a checked item shows the mark; an unchecked one shows nothing.
    action_->setCheckable(checked);
    action_->setChecked(checked);
    action_->setVisible(visible);
    // Portable text uses the same key names in every language, as in "Ctrl+S". An empty text gives
    // an empty sequence, which clears the shortcut.
    action_->setShortcut(QKeySequence::fromString(ToQString(shortcut), QKeySequence::PortableText));
    action_->setToolTip(ToQString(toolTip));
    // A menu shows tips only when asked to; its other items then show their captions as tips.
    if (auto* menu = qobject_cast<QMenu*>(action_->parent()); menu && !toolTip.empty()) menu->setToolTipsVisible(true);
}

}  // namespace detail

// The pointer back to this item needs a fixed address: items cannot be copied, and children are
// held by pointer, so a growing list does not move them.
MenuItem::MenuItem(std::unique_ptr<detail::MenuImpl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

MenuItem::~MenuItem() {
    // Children go first: their actions belong to this item's submenu, which the next step deletes
    // along with whatever is still in it.
    items_.clear();
    impl_.reset();
}

const std::string& MenuItem::Name() const { return impl_->name; }
const std::string& MenuItem::Caption() const { return impl_->caption; }
void MenuItem::SetCaption(std::string caption) {
    impl_->caption = std::move(caption);
    impl_->ApplyState();
}
bool MenuItem::Enabled() const { return impl_->enabled; }
void MenuItem::SetEnabled(bool enabled) {
    impl_->enabled = enabled;
    impl_->ApplyState();
}
bool MenuItem::Checked() const { return impl_->checked; }
void MenuItem::SetChecked(bool checked) {
    impl_->checked = checked;
    impl_->ApplyState();
}
const std::string& MenuItem::ToolTipText() const { return impl_->toolTip; }
void MenuItem::SetToolTipText(std::string text) {
    impl_->toolTip = std::move(text);
    impl_->ApplyState();
}
bool MenuItem::Visible() const { return impl_->visible; }
void MenuItem::SetVisible(bool visible) {
    impl_->visible = visible;
    impl_->ApplyState();
}

const std::string& MenuItem::Shortcut() const { return impl_->shortcut; }
void MenuItem::SetShortcut(std::string keys) {
    impl_->shortcut = std::move(keys);
    impl_->ApplyState();
}

MenuItem& MenuItem::Add(std::string name, std::string caption) {
    auto impl = std::make_unique<detail::MenuImpl>(impl_->Submenu(), std::move(name), std::move(caption));
    // The constructor is private, so make_unique cannot call it. The returned reference stays good
    // when more items are added, because the list holds pointers.
    items_.push_back(std::unique_ptr<MenuItem>(new MenuItem(std::move(impl))));
    return *items_.back();
}

// Searches depth first, starting with this item, so of several items with the same name the first
// in menu order is found.
MenuItem* MenuItem::Find(const std::string& name) {
    if (impl_->name == name) return this;
    for (const auto& item : items_) {
        if (MenuItem* found = item->Find(name)) return found;
    }
    return nullptr;
}

void MenuItem::Choose() {
    // The toolkit does not trigger a disabled action, but a program may call this directly.
    if (!impl_->enabled) return;
    detail::RaiseEvent(OnClick);
}

}  // namespace runtime
