#pragma once
// The runtime's side of a menu item: a QAction in its menu bar or menu, and
// the QMenu it opens once it has items of its own. Runtime-internal.

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <string>

namespace runtime {
class MenuItem;
}

namespace runtime::detail {

class MenuImpl {
public:
    // The item is appended to container (a QMenuBar or a QMenu).
    MenuImpl(QWidget& container, std::string name, std::string caption);
    ~MenuImpl();

    runtime::MenuItem* owner = nullptr;
    std::string name;
    std::string caption;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
    std::string shortcut;
    std::string tip;

    QAction* Action() const { return action_.data(); }
    QMenu& Submenu();  // made on first use
    QMenu* SubmenuIfAny() const { return submenu_.data(); }
    void ApplyState();

private:
    QPointer<QAction> action_;
    QPointer<QMenu> submenu_;
};

}  // namespace runtime::detail
