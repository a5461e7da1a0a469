#include "shell/main_window.h"

#include "capture/capture_methods.h"
#include "capture/defined_size_grab.h"
#include "capture/dragged_area_grab.h"
#include "capture/product_address.h"
#include "capture/whole_screen_grab.h"
#include "capture/window_grab.h"
#include "kernel/path_checks.h"
#include "numbers/runtime_error.h"
#include "save/save_picture_file.h"
#include "print/print_picture_to_fit_page.h"
#include "shell/command_table.h"
#include "shell/grab_settings.h"
#include "shell/main_window_layout.h"
#include "shell/start_program.h"

namespace tarnvel {

namespace {

// How much narrower than the window the toolbar strip is, twips.
constexpr float kToolbarWidthShortfall = 140;

constexpr char kSettingsApp[] = "Tarnvel";
constexpr char kWindowSection[] = "Main window";
constexpr char kPlacementKey[] = "Placement";

}  // namespace

MainWindow::MainWindow() : runtime::Form("MainWindow") {
    LayOutMainWindow(*this);
    BindCommands(*this);
    viewMouse_.Connect();
    OnLoad = [this] { HandleLoad(); };
    OnResize = [this] { HandleResize(); };
    OnUnload = [this] { HandleUnload(); };
    AddShortcut("Escape", [this] {
        if (delayedGrab_.Running()) {
            delayedGrab_.Cancel();
        } else if (aboutPanel.Visible()) {
            CloseAbout();
        }
    });
    LoadGrabSettings(*this);
}

MainWindow::~MainWindow() = default;

void MainWindow::HandleLoad() {
    AppFolder = runtime::App().Path();

    pictureView.SetWidth(1);
    pictureView.SetHeight(1);
    pictureView.SetLeft(-10);
    pictureView.SetPicture(ole::PictureRef());
    pictureView.SetVisible(false);

    aboutPanel.SetVisible(false);
}

void MainWindow::HandleResize() {
    if (WindowState() == runtime::WindowMinimized) return;
    try {
        toolbar.SetWidth(Width() - kToolbarWidthShortfall);
    } catch (const platform::RuntimeError&) {
        // A window narrower than the shortfall: the strip keeps its width.
    }
}

void MainWindow::HandleUnload() {
    // A countdown left running would keep the program alive and grab into a closed window.
    delayedGrab_.Cancel();
    // Only a window the user saw has a place worth keeping.
    if (keepsPlacement_ && Visible()) runtime::SaveSetting(kSettingsApp, kWindowSection, kPlacementKey, Placement());
    if (GrabFrameOpen && grabFrame_.Unload) grabFrame_.Unload();
}

void MainWindow::CloseMainWindow() { Unload(); }

void MainWindow::KeepPlacementBetweenRuns() {
    keepsPlacement_ = true;
    SetPlacement(runtime::GetSetting(kSettingsApp, kWindowSection, kPlacementKey));
}

void MainWindow::CopyToClipboard() {
    if (ViewIsEmpty(pictureView)) {
        runtime::MsgBox("There is nothing to copy yet. Grab the screen or an area first.", runtime::MsgExclamation);
        return;
    }
    // The view as it shows it: its surface at its current size.
    if (!runtime::Clipboard().SetData(pictureView.Image()))
        runtime::MsgBox("The picture could not be put on the clipboard.", runtime::MsgExclamation);
}

void MainWindow::ShowGrabFrame() {
    if (grabFrame_.Show) grabFrame_.Show();
}

void MainWindow::ShowHelp() {
    // Beside the program in the build folder; where the install put it otherwise.
    std::string helpProgram = AppFolder + "/manual";
    const std::string installed = AppFolder + "/" + TARNVEL_HELPER_FROM_PROGRAM + "/manual";
    if (!kernel::IsProgramFile(helpProgram) && kernel::IsProgramFile(installed)) helpProgram = installed;
    StartProgram({helpProgram}, "Cannot start the help program: " + helpProgram);
}

void MainWindow::ShowAbout() {
    aboutOkButton.SetVisible(true);
    aboutPanel.SetHeight(2235);
    aboutPanel.SetWidth(6975);
    aboutPanel.SetVisible(true);
}

void MainWindow::CloseAbout() { aboutPanel.SetVisible(false); }

void MainWindow::OpenWebPage() {
    const std::string address = ProductWebAddress();
    StartProgram({"xdg-open", address}, "Cannot open the web page " + address + ": xdg-open could not be started.");
}

ole::PictureRef MainWindow::CaptureScreen() { return tarnvel::CaptureScreen(); }

ole::PictureRef MainWindow::CaptureForm(runtime::Form& window) { return tarnvel::CaptureForm(window); }

ole::PictureRef MainWindow::CaptureClient(runtime::Form& window) { return tarnvel::CaptureClient(window); }

ole::PictureRef MainWindow::CaptureActiveWindow() { return tarnvel::CaptureActiveWindow(); }

void MainWindow::GrabWholeScreen() {
    AfterChosenDelay([this] { tarnvel::GrabWholeScreen(view_, showBorderItem.Checked()); });
}

// The area is dragged first; a delay would leave the user waiting for the cross.
void MainWindow::GrabDraggedArea() {
    // One grab at a time: a countdown must not end in the middle of the drag.
    delayedGrab_.Cancel();
    tarnvel::GrabDraggedArea(view_, showBorderItem.Checked());
}

void MainWindow::GrabDefinedSize() {
    tarnvel::GrabDefinedSize(view_, showBorderItem.Checked(),
                             [this](std::function<void()> grab) { AfterChosenDelay(std::move(grab)); });
}

void MainWindow::AfterChosenDelay(std::function<void()> grab) {
    delayedGrab_.Start(ChosenDelaySeconds(), std::move(grab));
}

int MainWindow::ChosenDelaySeconds() { return CheckedDelaySeconds(*this); }

void MainWindow::GrabActiveWindow() { tarnvel::GrabActiveWindow(view_, showBorderItem.Checked()); }

void MainWindow::GrabPickedWindow() { tarnvel::GrabPickedWindow(view_, showBorderItem.Checked()); }

void MainWindow::PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic) {
    tarnvel::PrintPictureToFitPage(prn, pic);
}

}  // namespace tarnvel
