/*
 * Ties the window's click handlers to the commands they run. CommandTable lists rows that pair a
 * control's OnClick with a plain function and the sentence to show if it fails. BindCommands walks
 * the rows once and stores a closure in each OnClick. A click then goes from that closure through
 * RunCommand to the command, and a standard exception on the way back stops at RunCommand and
 * becomes a message box. Where a toolbar item and a menu item do the same job, each has its own
 * row, so a change to one must be repeated in the other.
 */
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

// These are the fallback sentences for failures. They name what the user was trying to do and
// leave the cause to TellFailure, so they must read well on their own and hold for every row that
// uses them.
constexpr char kCouldNotClose[] = "Tarnvel could not close.";
constexpr char kCouldNotSave[] = "The picture could not be saved.";
constexpr char kCouldNotOpenFrame[] = "The grab frame could not be opened.";
// Shared by the whole-screen, defined-size, active-window, picked-window and dragged-area rows, so
// the wording must not name one kind of grab.
constexpr char kCouldNotGrabScreen[] = "The screen could not be grabbed.";
constexpr char kCouldNotClear[] = "The view could not be cleared.";
// Covers the quarter turns both ways and the half turn, from the toolbar and the menu.
constexpr char kCouldNotTurn[] = "The picture could not be turned.";
constexpr char kCouldNotFlip[] = "The picture could not be flipped.";
constexpr char kCouldNotZoom[] = "The picture could not be zoomed.";
constexpr char kCouldNotChooseDelay[] = "The delay before a grab could not be changed.";
// Used by the pointer, hide, window-frame and stamp switches; the delay items have a sentence of
// their own above.
constexpr char kCouldNotChangeSetting[] = "The grab setting could not be changed.";
constexpr char kCouldNotOpenManual[] = "The manual could not be opened.";
constexpr char kCouldNotShowAbout[] = "The About panel could not be shown.";
constexpr char kCouldNotCloseAbout[] = "The About panel could not be closed.";
constexpr char kCouldNotOpenWebPage[] = "The web page could not be opened.";
constexpr char kCouldNotPrint[] = "The picture could not be printed.";
constexpr char kCouldNotReset[] = "The picture could not be put back as it was grabbed.";
constexpr char kCouldNotToggleBorder[] = "The picture's border could not be changed.";
constexpr char kCouldNotCopy[] = "The picture could not be copied to the clipboard.";

}  // namespace

// Catches only what derives from std::exception; anything else thrown passes on to the caller.
// Nothing is undone here, so a command that fails halfway must itself leave the window in a usable
// state. The caller gets no sign of failure either, as the function returns normally in both
// cases.
void RunCommand(const std::string& whatFailed, const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        // The error is caught by reference, so TellFailure still sees its real type, such as
        // platform::RuntimeError with its cause, and not a sliced std::exception.
        runtime::MsgBox(platform::TellFailure(error, whatFailed).Lines(), runtime::MsgCritical);
    }
}

// The rows hold references into the window, not copies of its handlers, so the result must not be
// used after the window is gone. Calling this changes nothing; the handlers are set only when
// BindCommands assigns through the references.
std::vector<CommandBinding> CommandTable(MainWindow& window) {
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // Command; anything a command needs must come through form or be a constant, as the 5 in
    // ChooseDelay(form, 5) is. Row order has no effect while each OnClick appears once. If one
    // appeared twice, the later row would replace the earlier one.
    return {
        // ---- toolbar ----
        {window.exitIcon.OnClick, kCouldNotClose, [](MainWindow& form) { form.CloseMainWindow(); }},
        {window.exitLabel.OnClick, kCouldNotClose, [](MainWindow& form) { form.CloseMainWindow(); }},
        {window.saveIcon.OnClick, kCouldNotSave,
         [](MainWindow& form) { SaveImageAs(form.pictureView, form.hWnd()); }},
        {window.areaGrabButton.OnClick, kCouldNotOpenFrame, [](MainWindow& form) { form.ShowGrabFrame(); }},
        {window.wholeScreenButton.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabWholeScreen(); }},
        {window.clearIcon.OnClick, kCouldNotClear, [](MainWindow& form) { ClearView(form.View()); }},
        {window.rotateIcon.OnClick, kCouldNotTurn, [](MainWindow& form) { RotateClockwise(form.View()); }},
        {window.helpIcon.OnClick, kCouldNotOpenManual, [](MainWindow& form) { form.ShowHelp(); }},
        {window.aboutIcon.OnClick, kCouldNotShowAbout, [](MainWindow& form) { form.ShowAbout(); }},
        // ---- About panel ----
        {window.aboutOkButton.OnClick, kCouldNotCloseAbout, [](MainWindow& form) { form.CloseAbout(); }},
        {window.webAddressLink.OnClick, kCouldNotOpenWebPage, [](MainWindow& form) { form.OpenWebPage(); }},
        // ---- File ----
        {window.saveAsItem.OnClick, kCouldNotSave,
         [](MainWindow& form) { SaveImageAs(form.pictureView, form.hWnd()); }},
        {window.printItem.OnClick, kCouldNotPrint, [](MainWindow& form) { PrintNormal(form.pictureView); }},
        {window.printToFitItem.OnClick, kCouldNotPrint, [](MainWindow& form) { PrintToFit(form.pictureView); }},
        {window.exitItem.OnClick, kCouldNotClose, [](MainWindow& form) { form.CloseMainWindow(); }},
        // ---- Grab ----
        {window.definedSizeItem.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabDefinedSize(); }},
        {window.selectAreaItem.OnClick, kCouldNotOpenFrame, [](MainWindow& form) { form.ShowGrabFrame(); }},
        {window.wholeScreenItem.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabWholeScreen(); }},
        {window.activeWindowItem.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabActiveWindow(); }},
        {window.pickWindowItem.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabPickedWindow(); }},
        {window.dragAreaItem.OnClick, kCouldNotGrabScreen, [](MainWindow& form) { form.GrabDraggedArea(); }},
        {window.delayNoneItem.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 0); }},
        {window.delay1Item.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 1); }},
        {window.delay2Item.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 2); }},
        {window.delay3Item.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 3); }},
        {window.delay5Item.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 5); }},
        {window.delay10Item.OnClick, kCouldNotChooseDelay, [](MainWindow& form) { ChooseDelay(form, 10); }},
        {window.includePointerItem.OnClick, kCouldNotChangeSetting,
         [](MainWindow& form) { ToggleIncludePointer(form); }},
        {window.hideTarnvelItem.OnClick, kCouldNotChangeSetting, [](MainWindow& form) { ToggleHideTarnvel(form); }},
        {window.windowFramesItem.OnClick, kCouldNotChangeSetting,
         [](MainWindow& form) { form.frameAndStampChoices_.ToggleWindowFrames(); }},
        {window.stampGrabsItem.OnClick, kCouldNotChangeSetting, [](MainWindow& form) { form.frameAndStampChoices_.ToggleStamp(); }},
        // ---- Image ----
        {window.resetItem.OnClick, kCouldNotReset, [](MainWindow& form) { ResetView(form.View()); }},
        {window.showBorderItem.OnClick, kCouldNotToggleBorder,
         [](MainWindow& form) { ToggleBorder(form.View(), form.showBorderItem); }},
        {window.zoomMinus50Item.OnClick, kCouldNotZoom, [](MainWindow& form) { ZoomMinus50(form.View()); }},
        {window.zoomMinus25Item.OnClick, kCouldNotZoom, [](MainWindow& form) { ZoomMinus25(form.View()); }},
        {window.zoom25Item.OnClick, kCouldNotZoom, [](MainWindow& form) { Zoom25(form.View()); }},
        {window.zoom50Item.OnClick, kCouldNotZoom, [](MainWindow& form) { Zoom50(form.View()); }},
        {window.zoom100Item.OnClick, kCouldNotZoom, [](MainWindow& form) { Zoom100(form.View()); }},
        {window.zoomCustomItem.OnClick, kCouldNotZoom, [](MainWindow& form) { ZoomCustom(form.View()); }},
        {window.flipVerticalItem.OnClick, kCouldNotFlip, [](MainWindow& form) { FlipVertical(form.View()); }},
        {window.flipHorizontalItem.OnClick, kCouldNotFlip, [](MainWindow& form) { FlipHorizontal(form.View()); }},
        {window.rotate90Item.OnClick, kCouldNotTurn, [](MainWindow& form) { RotateClockwise(form.View()); }},
        {window.rotate180Item.OnClick, kCouldNotTurn, [](MainWindow& form) { RotateHalfTurn(form.View()); }},
        {window.rotate270Item.OnClick, kCouldNotTurn, [](MainWindow& form) { RotateAnticlockwise(form.View()); }},
        // ---- Edit ----
        {window.copyItem.OnClick, kCouldNotCopy, [](MainWindow& form) { form.CopyToClipboard(); }},
        // ---- Help ----
        {window.manualItem.OnClick, kCouldNotOpenManual, [](MainWindow& form) { form.ShowHelp(); }},
        {window.aboutItem.OnClick, kCouldNotShowAbout, [](MainWindow& form) { form.ShowAbout(); }},
    };
}

// Must run after the controls exist, since it assigns to their OnClick members. Each assignment
// replaces a handler set before, so a handler set by hand for a listed item has to come after this
// call.
void BindCommands(MainWindow& window) {
    for (const CommandBinding& binding : CommandTable(window)) {
        // Copied out because the table is a temporary that ends with the loop, while the closure
        // below lives on in the control. Capturing binding by reference would leave the first
        // click reading a destroyed row.
        const Command command = binding.command;
        const std::string whatFailed = binding.whatFailed;
        // The window is held by reference and must outlive its handlers. The inner lambda fits the
        // command into the argumentless form that RunCommand takes.
        binding.click = [&window, command, whatFailed] {
            RunCommand(whatFailed, [&window, command] { command(window); });
        };
    }
}

}  // namespace tarnvel
