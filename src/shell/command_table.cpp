#include "shell/command_table.h"

#include <array>
#include <exception>
#include <string>

#include "numbers/runtime_error.h"
#include "runtime/message_box.h"
#include "shell/form1.h"

namespace tarnvel {

namespace {

// Items that run nothing by design.
void NoAction(Form1&) {}

// A command that ends in an error the Parts do not trap says so and the
// program goes on.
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
    static const std::array<CommandBinding, 32> table{{
        // ---- toolbar ----
        {"Image1", [](Form1& form) { form.CloseMainWindow(); }},
        {"Label15", [](Form1& form) { form.CloseMainWindow(); }},
        {"Image2", nullptr},  // SaveImageAs
        {"Label16", [](Form1& form) { form.ShowGrabFrame(); }},
        {"Label17", [](Form1& form) { form.GrabWholeScreen(); }},
        {"Image4", nullptr},  // clear the picture window
        {"Image7", nullptr},  // RotateView 270
        {"Image5", [](Form1& form) { form.ShowHelp(); }},
        {"Image6", [](Form1& form) { form.ShowAbout(); }},
        // ---- About panel ----
        {"Label5", [](Form1& form) { form.CloseAbout(); }},
        {"Label9", [](Form1& form) { form.OpenWebPage(); }},
        // ---- File ----
        {"mnuSaveAs", nullptr},       // SaveImageAs
        {"mnuPrintNormal", nullptr},  // PrintPictureAtOrigin
        {"mnuPrintToFit", nullptr},   // PrintPictureToFitPage
        {"mnuExit", [](Form1& form) { form.CloseMainWindow(); }},
        // ---- Grab ----
        {"mnuDefinedSize", NoAction},
        {"mnuSelectArea", [](Form1& form) { form.ShowGrabFrame(); }},
        {"mnuWholeScreen", [](Form1& form) { form.GrabWholeScreen(); }},
        {"mnuActiveWindow", NoAction},
        // ---- Image ----
        {"mnuZoomNormal", nullptr},      // Reset
        {"mnuBorder", nullptr},          // toggle the image border
        {"mnuMinus50", nullptr},         // ZoomByPercent 50, shrink
        {"mnuMinus25", nullptr},         // ZoomByPercent 25, shrink
        {"mnuZoom25", nullptr},          // ZoomByPercent 25, grow
        {"mnuZoom50", nullptr},          // ZoomByPercent 50, grow
        {"mnuZoom100", nullptr},         // ZoomByPercent 100, grow
        {"mnuZoomCustom", NoAction},
        {"mnuFlipVertical", nullptr},    // mirror top to bottom
        {"mnuFlipHorizontal", nullptr},  // mirror left to right
        {"mnuRotate90", nullptr},        // RotateView 270
        {"mnuRotate180", nullptr},       // half turn
        {"mnuRotate270", nullptr},       // RotateView 90
    }};
    return table;
}

void BindCommands(Form1& form) {
    for (const CommandBinding& binding : CommandTable()) {
        if (!binding.command) continue;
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
