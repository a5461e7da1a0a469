#pragma once
// Which command each menu item and toolbar item runs. Every item has a row;
// the items that do nothing by design run a command that does nothing.

#include <functional>
#include <string>
#include <vector>

namespace tarnvel {

class MainWindow;

using Command = void (*)(MainWindow& window);

struct CommandBinding {
    std::function<void()>& click;  // the OnClick of one of the window's controls or menu items
    const char* whatFailed;        // the sentence a failure of the command shows
    Command command;               // never null
};

// The rows for the items of one window.
std::vector<CommandBinding> CommandTable(MainWindow& window);

// Sets the Click of every item in the table; an error that escapes a command
// is shown as a message instead of ending the program.
void BindCommands(MainWindow& window);

// The command's edge: runs it, and a failure that escapes it is shown once,
// as whatFailed (or the failure's own sentence) and its cause, never as a
// number or the runtime's own text. The program goes on.
void RunCommand(const std::string& whatFailed, const std::function<void()>& command);

}  // namespace tarnvel
