#pragma once
// Which command each menu item and toolbar item runs.
//
// A row whose command is null is bound to nothing yet: its command belongs
// to a later part of the program and is filled in when that part lands.

#include <span>

namespace tarnvel {

class Form1;

using Command = void (*)(Form1& form);

struct CommandBinding {
    const char* item;  // a control or menu item of Form1, by name
    Command command;   // null: not bound yet
};

std::span<const CommandBinding> CommandTable();

// Sets the Click of every item in the table; an error that escapes a command
// is shown as a message instead of ending the program.
void BindCommands(Form1& form);

}  // namespace tarnvel
