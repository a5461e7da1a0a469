#include "shell/command_table.h"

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
#include "shell/grab_settings.h"
#include "shell/main_window.h"

namespace tarnvel {

namespace {

// Items that run nothing by design.
void NoAction(MainWindow&) {}

// A command that ends in an error no handler traps says so and the program
// goes on.
void RunReportingErrors(Command command, MainWindow& form) {
    try {
        command(form);
    } catch (const platform::RuntimeError& error) {
        runtime::MsgBox("Error " + std::to_string(error.Number()) + ": " + error.Description(), runtime::MsgCritical);
    } catch (const std::exception& error) {
        runtime::MsgBox(std::string("Error: ") + error.what(), runtime::MsgCritical);
    }
}

}  // namespace

std::vector<CommandBinding> CommandTable(MainWindow& window) {
    return {
        // ---- toolbar ----
        {window.exitIcon.OnClick, [](MainWindow& form) { form.CloseMainWindow(); }},
        {window.exitLabel.OnClick, [](MainWindow& form) { form.CloseMainWindow(); }},
        {window.saveIcon.OnClick, [](MainWindow& form) { SaveImageAs(form.pictureView, form.hWnd()); }},
        {window.areaGrabButton.OnClick, [](MainWindow& form) { form.ShowGrabFrame(); }},
        {window.wholeScreenButton.OnClick, [](MainWindow& form) { form.GrabWholeScreen(); }},
        {window.clearIcon.OnClick, [](MainWindow& form) { ClearView(form.View()); }},
        {window.rotateIcon.OnClick, [](MainWindow& form) { RotateClockwise(form.View()); }},
        {window.helpIcon.OnClick, [](MainWindow& form) { form.ShowHelp(); }},
        {window.aboutIcon.OnClick, [](MainWindow& form) { form.ShowAbout(); }},
        // ---- About panel ----
        {window.aboutOkButton.OnClick, [](MainWindow& form) { form.CloseAbout(); }},
        {window.webAddressLink.OnClick, [](MainWindow& form) { form.OpenWebPage(); }},
        // ---- File ----
        {window.saveAsItem.OnClick, [](MainWindow& form) { SaveImageAs(form.pictureView, form.hWnd()); }},
        {window.printItem.OnClick, [](MainWindow& form) { PrintNormal(form.pictureView); }},
        {window.printToFitItem.OnClick, [](MainWindow& form) { PrintToFit(form.pictureView); }},
        {window.exitItem.OnClick, [](MainWindow& form) { form.CloseMainWindow(); }},
        // ---- Grab ----
        {window.definedSizeItem.OnClick, [](MainWindow& form) { form.GrabDefinedSize(); }},
        {window.selectAreaItem.OnClick, [](MainWindow& form) { form.ShowGrabFrame(); }},
        {window.wholeScreenItem.OnClick, [](MainWindow& form) { form.GrabWholeScreen(); }},
        {window.activeWindowItem.OnClick, [](MainWindow& form) { form.GrabActiveWindow(); }},
        {window.pickWindowItem.OnClick, [](MainWindow& form) { form.GrabPickedWindow(); }},
        {window.dragAreaItem.OnClick, [](MainWindow& form) { form.GrabDraggedArea(); }},
        {window.delayNoneItem.OnClick, [](MainWindow& form) { ChooseDelay(form, 0); }},
        {window.delay1Item.OnClick, [](MainWindow& form) { ChooseDelay(form, 1); }},
        {window.delay2Item.OnClick, [](MainWindow& form) { ChooseDelay(form, 2); }},
        {window.delay3Item.OnClick, [](MainWindow& form) { ChooseDelay(form, 3); }},
        {window.delay5Item.OnClick, [](MainWindow& form) { ChooseDelay(form, 5); }},
        {window.delay10Item.OnClick, [](MainWindow& form) { ChooseDelay(form, 10); }},
        {window.includePointerItem.OnClick, [](MainWindow& form) { ToggleIncludePointer(form); }},
        {window.hideTarnvelItem.OnClick, [](MainWindow& form) { ToggleHideTarnvel(form); }},
        {window.windowFramesItem.OnClick, [](MainWindow& form) { form.grabChoices_.ToggleWindowFrames(); }},
        {window.stampGrabsItem.OnClick, [](MainWindow& form) { form.grabChoices_.ToggleStamp(); }},
        // ---- Image ----
        {window.resetItem.OnClick, [](MainWindow& form) { ResetView(form.View()); }},
        {window.showBorderItem.OnClick, [](MainWindow& form) { ToggleBorder(form.View(), form.showBorderItem); }},
        {window.zoomMinus50Item.OnClick, [](MainWindow& form) { ZoomMinus50(form.View()); }},
        {window.zoomMinus25Item.OnClick, [](MainWindow& form) { ZoomMinus25(form.View()); }},
        {window.zoom25Item.OnClick, [](MainWindow& form) { Zoom25(form.View()); }},
        {window.zoom50Item.OnClick, [](MainWindow& form) { Zoom50(form.View()); }},
        {window.zoom100Item.OnClick, [](MainWindow& form) { Zoom100(form.View()); }},
        {window.zoomCustomItem.OnClick, [](MainWindow& form) { ZoomCustom(form.View()); }},
        {window.flipVerticalItem.OnClick, [](MainWindow& form) { FlipVertical(form.View()); }},
        {window.flipHorizontalItem.OnClick, [](MainWindow& form) { FlipHorizontal(form.View()); }},
        {window.rotate90Item.OnClick, [](MainWindow& form) { RotateClockwise(form.View()); }},
        {window.rotate180Item.OnClick, [](MainWindow& form) { RotateHalfTurn(form.View()); }},
        {window.rotate270Item.OnClick, [](MainWindow& form) { RotateAnticlockwise(form.View()); }},
        // ---- Edit ----
        {window.copyItem.OnClick, [](MainWindow& form) { form.CopyToClipboard(); }},
        // ---- Help ----
        {window.manualItem.OnClick, [](MainWindow& form) { form.ShowHelp(); }},
        {window.aboutItem.OnClick, [](MainWindow& form) { form.ShowAbout(); }},
    };
}

void BindCommands(MainWindow& window) {
    for (const CommandBinding& binding : CommandTable(window)) {
        const Command command = binding.command;
        binding.click = [&window, command] { RunReportingErrors(command, window); };
    }
}

}  // namespace tarnvel
