#pragma once
// Which command each menu item and toolbar item runs. Every item has a row;
// the items that do nothing by design run a command that does nothing.

#include <span>

namespace tarnvel {

class Form1;

using Command = void (*)(Form1& form);

struct CommandBinding {
    const char* item;  // a control or menu item of Form1, by name
    Command command;   // never null
};

std::span<const CommandBinding> CommandTable();

// Sets the Click of every item in the table; an error that escapes a command
// is shown as a message instead of ending the program.
void BindCommands(Form1& form);

}  // namespace tarnvel
