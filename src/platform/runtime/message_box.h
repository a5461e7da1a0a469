#pragma once
// Modal message boxes, modal to the active form.

#include <optional>
#include <string>

namespace runtime {

// Buttons (low bits) and icon (0x10..0x40) of MsgBox.
constexpr int MsgOkOnly = 0;
constexpr int MsgOkCancel = 1;
constexpr int MsgYesNo = 4;
constexpr int MsgCritical = 0x10;
constexpr int MsgQuestion = 0x20;
constexpr int MsgExclamation = 0x30;
constexpr int MsgInformation = 0x40;

// Results.
constexpr int MsgResultOk = 1;
constexpr int MsgResultCancel = 2;
constexpr int MsgResultYes = 6;
constexpr int MsgResultNo = 7;

// Shows text with the buttons and icon of buttonsAndIcon; the caption is
// App().Title() unless given. Returns the button chosen (closing = Cancel,
// or OK when that is the only button).
int MsgBox(const std::string& text, int buttonsAndIcon = MsgOkOnly,
           const std::optional<std::string>& caption = std::nullopt);

}  // namespace runtime
