#include "shell/command_table.h"

#include <array>
#include <exception>
#include <string>

#include "effects/mirror_flip.h"
#include "effects/rotate_view.h"
#include "numbers/runtime_error.h"
#include "print/print_commands.h"
#include "runtime/message_box.h"
#include "save/save_image_as.h"
#include "view/border_toggle.h"
#include "view/clear_view.h"
#include "view/reset_view.h"
#include "view/zoom.h"
#include "shell/form1.h"

namespace tarnvel {

namespace {

// Items that run nothing by design.
void NoAction(Form1&) {}

// A command that ends in an error no handler traps says so and the program
// goes on.
void RunReportingErrors(Command command, Form1& form) {
    try {
        command(form);
    } catch (const platform::RuntimeError& error) {
        runtime::MsgBox("Error " + std::to_string(error.Number()) + ": " + error.Description(), runtime::MsgCritical);
    } catch (const std::exception& error) {
        runtime::MsgBox(std::string("Error: ") + error.what(), runtime::MsgCritical);
    }
}

runtime::MenuItem* FindMenuItem(Form1& form, const std::string& name) {
    for (const auto& menu : form.Menus()) {
        if (runtime::MenuItem* item = menu->Find(name)) return item;
    }
    return nullptr;
}

}  // namespace

std::span<const CommandBinding> CommandTable() {
    static const std::array<CommandBinding, 35> table{{
        // ---- toolbar ----
        {"Image1", [](Form1& form) { form.CloseMainWindow(); }},
        {"Label15", [](Form1& form) { form.CloseMainWindow(); }},
        {"Image2", [](Form1& form) { SaveImageAs(form.pic1, form.hWnd()); }},
        {"Label16", [](Form1& form) { form.ShowGrabFrame(); }},
        {"Label17", [](Form1& form) { form.GrabWholeScreen(); }},
        {"Image4", [](Form1& form) { ClearView(form.View()); }},
        {"Image7", [](Form1& form) { RotateClockwise(form.View()); }},
        {"Image5", [](Form1& form) { form.ShowHelp(); }},
        {"Image6", [](Form1& form) { form.ShowAbout(); }},
        // ---- About panel ----
        {"Label5", [](Form1& form) { form.CloseAbout(); }},
        {"Label9", [](Form1& form) { form.OpenWebPage(); }},
        // ---- File ----
        {"mnuSaveAs", [](Form1& form) { SaveImageAs(form.pic1, form.hWnd()); }},
        {"mnuPrintNormal", [](Form1& form) { PrintNormal(form.pic1); }},
        {"mnuPrintToFit", [](Form1& form) { PrintToFit(form.pic1); }},
        {"mnuExit", [](Form1& form) { form.CloseMainWindow(); }},
        // ---- Grab ----
        {"mnuDefinedSize", NoAction},
        {"mnuSelectArea", [](Form1& form) { form.ShowGrabFrame(); }},
        {"mnuWholeScreen", [](Form1& form) { form.GrabWholeScreen(); }},
        {"mnuActiveWindow", NoAction},
        // ---- Image ----
        {"mnuZoomNormal", [](Form1& form) { ResetView(form.View()); }},
        {"mnuBorder", [](Form1& form) { ToggleBorder(form.View(), form.mnuBorder); }},
        {"mnuMinus50", [](Form1& form) { ZoomMinus50(form.View()); }},
        {"mnuMinus25", [](Form1& form) { ZoomMinus25(form.View()); }},
        {"mnuZoom25", [](Form1& form) { Zoom25(form.View()); }},
        {"mnuZoom50", [](Form1& form) { Zoom50(form.View()); }},
        {"mnuZoom100", [](Form1& form) { Zoom100(form.View()); }},
        {"mnuZoomCustom", NoAction},
        {"mnuFlipVertical", [](Form1& form) { FlipVertical(form.View()); }},
        {"mnuFlipHorizontal", [](Form1& form) { FlipHorizontal(form.View()); }},
        {"mnuRotate90", [](Form1& form) { RotateClockwise(form.View()); }},
        {"mnuRotate180", [](Form1& form) { RotateHalfTurn(form.View()); }},
        {"mnuRotate270", [](Form1& form) { RotateAnticlockwise(form.View()); }},
        // ---- Edit ----
        {"mnuCopy", [](Form1& form) { form.CopyToClipboard(); }},
        // ---- Help ----
        {"mnuManual", [](Form1& form) { form.ShowHelp(); }},
        {"mnuAbout", [](Form1& form) { form.ShowAbout(); }},
    }};
    return table;
}

void BindCommands(Form1& form) {
    for (const CommandBinding& binding : CommandTable()) {
        const Command command = binding.command;
        auto run = [&form, command] { RunReportingErrors(command, form); };
        if (runtime::MenuItem* item = FindMenuItem(form, binding.item)) {
            item->OnClick = run;
        } else if (runtime::Control* control = form.FindControl(binding.item)) {
            control->OnClick = run;
        }
    }
}

}  // namespace tarnvel
