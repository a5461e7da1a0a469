/*
 * Runs the main window: its start state, resizing, closing, and the commands that belong to the
 * window itself. The constructor lays out the controls, binds the commands and connects the mouse
 * before it sets the load, resize and unload handlers. Capture, stamping and fitted printing are
 * passed on to free functions, which get the view or the border setting where they need it.
 * Form_Load sets AppFolder, which ShowHelp relies on, so loading has to come first.
 */
#include "shell/form1.h"

#include "capture/capture_methods.h"
#include "capture/product_address.h"
#include "capture/stamp_watermark.h"
#include "capture/whole_screen_grab.h"
#include "kernel/path_checks.h"
#include "numbers/runtime_error.h"
#include "save/save_picture_file.h"
#include "print/print_picture_to_fit_page.h"
#include "shell/command_table.h"
#include "shell/form1_layout.h"
#include "shell/start_program.h"

namespace tarnvel {

namespace {

// How much narrower than the window the toolbar strip is, twips.
constexpr float kToolbarWidthShortfall = 140;

// These three strings together locate the stored placement; changing one makes the window lose the
// place it remembered.
constexpr char kSettingsApp[] = "Tarnvel";
constexpr char kWindowSection[] = "Main window";
constexpr char kPlacementKey[] = "Placement";

}  // namespace

Form1::Form1() : runtime::Form("Form1") {
    LayOutForm1(*this);
    BindCommands(*this);
    viewMouse_.Connect();
    OnLoad = [this] { Form_Load(); };
    OnResize = [this] { Form_Resize(); };
    OnUnload = [this] { Form_Unload(); };
    AddShortcut("Escape", [this] {
        if (Frame1.Visible()) CloseAbout();
    });
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    AppFolder = runtime::App().Path();

    // Leaves the view with no picture and next to no size, the two things ViewIsEmpty looks for,
    // so Copy before a first grab gives its message.
    pic1.SetWidth(1);
    pic1.SetHeight(1);
    pic1.SetLeft(-10);
    pic1.SetPicture(ole::PictureRef());
    pic1.SetVisible(false);

    Frame1.SetVisible(false);
}

void Form1::Form_Resize() {
    if (WindowState() == runtime::WindowMinimized) return;
    try {
        Frame2.SetWidth(Width() - kToolbarWidthShortfall);
    } catch (const platform::RuntimeError&) {
        // A window narrower than the shortfall: the strip keeps its width.
    }
}

void Form1::Form_Unload() {
    // Only a window the user saw has a place worth keeping.
    if (keepsPlacement_ && Visible()) runtime::SaveSetting(kSettingsApp, kWindowSection, kPlacementKey, Placement());
    // An empty std::function throws when called, so a hook without Unload is skipped.
    if (GrabFrameOpen && grabFrame_.Unload) grabFrame_.Unload();
}

void Form1::CloseMainWindow() { Unload(); }

void Form1::KeepPlacementBetweenRuns() {
    keepsPlacement_ = true;
    // Reads the same key that Form_Unload writes; the flag above is what allows that write.
    SetPlacement(runtime::GetSetting(kSettingsApp, kWindowSection, kPlacementKey));
}

void Form1::CopyToClipboard() {
    if (ViewIsEmpty(pic1)) {
        runtime::MsgBox("There is nothing to copy yet. Grab the screen or an area first.", runtime::MsgExclamation);
        return;
    }
    // The view as it shows it: its surface at its current size.
    if (!runtime::Clipboard().SetData(pic1.Image()))
        runtime::MsgBox("The picture could not be put on the clipboard.", runtime::MsgExclamation);
}

void Form1::ShowGrabFrame() {
    if (grabFrame_.Show) grabFrame_.Show();
}

void Form1::ShowHelp() {
    // Beside the program in the build folder; where the install put it otherwise.
    std::string helpProgram = AppFolder + "/manual";
    const std::string installed = AppFolder + "/" + TARNVEL_HELPER_FROM_PROGRAM + "/manual";
    // The copy beside the program wins when both exist. When neither is a program, helpProgram
    // keeps the first path, and that is the one the failure sentence names.
    if (!kernel::IsProgramFile(helpProgram) && kernel::IsProgramFile(installed)) helpProgram = installed;
    StartProgram({helpProgram}, "Cannot start the help program: " + helpProgram);
}

void Form1::ShowAbout() {
    Label5.SetVisible(true);
    // Sized while still hidden, so the panel first appears at its full size.
    Frame1.SetHeight(2235);
    Frame1.SetWidth(6975);
    Frame1.SetVisible(true);
}

void Form1::CloseAbout() { Frame1.SetVisible(false); }

void Form1::OpenWebPage() {
    const std::string address = ProductWebAddress();
    StartProgram({"xdg-open", address}, "Cannot open the web page " + address + ": xdg-open could not be started.");
}

ole::PictureRef Form1::CaptureScreen() { return tarnvel::CaptureScreen(view_, mnuBorder.Checked()); }

// The tarnvel:: prefix is needed here: without it the name would find this method again and
// recurse without end.
ole::PictureRef Form1::CaptureForm(runtime::Form& frmSrc) { return tarnvel::CaptureForm(frmSrc); }

ole::PictureRef Form1::CaptureClient(runtime::Form& frmSrc) { return tarnvel::CaptureClient(frmSrc); }

ole::PictureRef Form1::CaptureActiveWindow() { return tarnvel::CaptureActiveWindow(); }

void Form1::GrabWholeScreen() { tarnvel::GrabWholeScreen(view_, mnuBorder.Checked()); }

void Form1::StampWatermark() { tarnvel::StampWatermark(view_); }

void Form1::PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic) {
    tarnvel::PrintPictureToFitPage(prn, pic);
}

}  // namespace tarnvel
