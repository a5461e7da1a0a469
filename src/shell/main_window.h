#pragma once
// The main window: the toolbar strip, the image view's four picture boxes,
// the tips panel, the About panel, the bottom strip and the menu bar.
//
// Controls are declared in their stacking order (later ones lie on top): the
// image view under the toolbar strip, the About panel over everything.

#include <cstdint>
#include <functional>
#include <string>

#include "capture/delayed_grab.h"
#include "grabframe/grab_frame_host.h"
#include "ole/picture.h"
#include "runtime/runtime.h"
#include "shell/command_table.h"
#include "shell/frame_and_stamp_choices.h"
#include "view/image_view.h"
#include "view/view_mouse.h"

namespace tarnvel {

// What the main window asks of the area grab frame: its own frame host by
// default; tests may put a stand-in in its place.
struct GrabFrameHook {
    std::function<void()> Show;    // load when needed, show modeless, bring forward
    std::function<void()> Unload;
};

class MainWindow : public runtime::Form {
public:
    MainWindow();
    ~MainWindow() override;

    // ---- shared state ----
    std::string AppFolder;
    bool GrabFrameOpen = false;  // true from the grab frame's load to its unload
    ImageView& View() { return view_; }
    void SetGrabFrameHook(GrabFrameHook hook) { grabFrame_ = std::move(hook); }
    // The window goes where it was when the program last closed it, and is
    // remembered again when it closes; without this call it opens as designed.
    void KeepPlacementBetweenRuns();
    // The Grab menu's Window Frames and Stamp Grabs are as the user left them,
    // and kept again at each change; without this call both are on.
    void KeepGrabChoicesBetweenRuns() { frameAndStampChoices_.KeepBetweenRuns(); }

    // ---- capture methods ----
    ole::PictureRef CaptureScreen();
    ole::PictureRef CaptureForm(runtime::Form& window);
    ole::PictureRef CaptureClient(runtime::Form& window);
    ole::PictureRef CaptureActiveWindow();
    // The whole-screen grab command, after the chosen delay.
    void GrabWholeScreen();
    // The dragged-area grab command.
    void GrabDraggedArea();
    // The defined-size grab command: the area asked for, then the chosen delay.
    void GrabDefinedSize();
    // Runs a grab after the delay chosen in the Grab menu: every grab that
    // waits goes through here.
    void AfterChosenDelay(std::function<void()> grab);
    int ChosenDelaySeconds();
    // The window grab commands: the window active before ours, or one picked with the pointer.
    void GrabActiveWindow();
    void GrabPickedWindow();

    // Prints a picture fitted to the page of the given printer.
    void PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic);

    // ---- controls ----
    runtime::PictureBox& bottomStrip = Add<runtime::PictureBox>("bottomStrip");
    runtime::PictureBox& pictureView = Add<runtime::PictureBox>("pictureView");
    runtime::PictureBox& sizeMaster = Add<runtime::PictureBox>("sizeMaster");
    runtime::PictureBox& turnScratch = Add<runtime::PictureBox>("turnScratch");
    runtime::PictureBox& originalGrab = Add<runtime::PictureBox>("originalGrab");

    runtime::Frame& toolbar = Add<runtime::Frame>("toolbar");
    runtime::Image& exitIcon = toolbar.Add<runtime::Image>("exitIcon");
    runtime::Label& exitLabel = toolbar.Add<runtime::Label>("exitLabel");
    runtime::Line& separator1Light = toolbar.Add<runtime::Line>("separator1Light");
    runtime::Line& separator1Dark = toolbar.Add<runtime::Line>("separator1Dark");
    runtime::Image& saveIcon = toolbar.Add<runtime::Image>("saveIcon");
    runtime::Line& separator2Dark = toolbar.Add<runtime::Line>("separator2Dark");
    runtime::Line& separator2Light = toolbar.Add<runtime::Line>("separator2Light");
    runtime::Shape& areaGrabPicture = toolbar.Add<runtime::Shape>("areaGrabPicture");
    runtime::Label& areaGrabButton = toolbar.Add<runtime::Label>("areaGrabButton");
    runtime::Shape& wholeScreenPicture = toolbar.Add<runtime::Shape>("wholeScreenPicture");
    runtime::Label& wholeScreenButton = toolbar.Add<runtime::Label>("wholeScreenButton");
    runtime::Line& separator3Dark = toolbar.Add<runtime::Line>("separator3Dark");
    runtime::Line& separator3Light = toolbar.Add<runtime::Line>("separator3Light");
    runtime::Image& clearIcon = toolbar.Add<runtime::Image>("clearIcon");
    runtime::Image& rotateIcon = toolbar.Add<runtime::Image>("rotateIcon");
    runtime::Line& separator4Dark = toolbar.Add<runtime::Line>("separator4Dark");
    runtime::Line& separator4Light = toolbar.Add<runtime::Line>("separator4Light");
    runtime::Image& helpIcon = toolbar.Add<runtime::Image>("helpIcon");
    runtime::Image& aboutIcon = toolbar.Add<runtime::Image>("aboutIcon");
    runtime::Frame& tipsPanel = toolbar.Add<runtime::Frame>("tipsPanel");
    runtime::Shape& tipsBackground = tipsPanel.Add<runtime::Shape>("tipsBackground");
    runtime::Label& tipsText = tipsPanel.Add<runtime::Label>("tipsText");

    runtime::Frame& aboutPanel = Add<runtime::Frame>("aboutPanel");
    runtime::Shape& aboutBackground = aboutPanel.Add<runtime::Shape>("aboutBackground");
    runtime::Label& versionLabel = aboutPanel.Add<runtime::Label>("versionLabel");
    runtime::Label& webAddressLink = aboutPanel.Add<runtime::Label>("webAddressLink");
    runtime::Frame& aboutButtonBar = aboutPanel.Add<runtime::Frame>("aboutButtonBar");
    runtime::Shape& aboutButtonBarOutline = aboutButtonBar.Add<runtime::Shape>("aboutButtonBarOutline");
    runtime::Label& aboutOkButton = aboutButtonBar.Add<runtime::Label>("aboutOkButton");

    // ---- menus ----
    runtime::MenuItem& fileMenu = AddMenu("fileMenu", "&File");
    runtime::MenuItem& saveAsItem = fileMenu.Add("saveAsItem", "Save &As");
    runtime::MenuItem& printMenu = fileMenu.Add("printMenu", "&Print");
    runtime::MenuItem& printItem = printMenu.Add("printItem", "&Print");
    runtime::MenuItem& printToFitItem = printMenu.Add("printToFitItem", "Print (page &size)");
    runtime::MenuItem& exitItem = fileMenu.Add("exitItem", "E&xit");
    runtime::MenuItem& grabMenu = AddMenu("grabMenu", "&Grab");
    runtime::MenuItem& definedSizeItem = grabMenu.Add("definedSizeItem", "&Defined Size…");
    runtime::MenuItem& selectAreaItem = grabMenu.Add("selectAreaItem", "&Select Area");
    runtime::MenuItem& wholeScreenItem = grabMenu.Add("wholeScreenItem", "&Whole Screen");
    runtime::MenuItem& activeWindowItem = grabMenu.Add("activeWindowItem", "&Active Window");
    runtime::MenuItem& pickWindowItem = grabMenu.Add("pickWindowItem", "&Pick Window");
    // ---- dragged area, delay, pointer, hiding ----
    runtime::MenuItem& dragAreaItem = grabMenu.Add("dragAreaItem", "D&rag Area");
    runtime::MenuItem& delayMenu = grabMenu.Add("delayMenu", "De&lay");
    runtime::MenuItem& delayNoneItem = delayMenu.Add("delayNoneItem", "&None");
    runtime::MenuItem& delay1Item = delayMenu.Add("delay1Item", "&1 s");
    runtime::MenuItem& delay2Item = delayMenu.Add("delay2Item", "&2 s");
    runtime::MenuItem& delay3Item = delayMenu.Add("delay3Item", "&3 s");
    runtime::MenuItem& delay5Item = delayMenu.Add("delay5Item", "&5 s");
    runtime::MenuItem& delay10Item = delayMenu.Add("delay10Item", "1&0 s");
    runtime::MenuItem& includePointerItem = grabMenu.Add("includePointerItem", "Include Poi&nter");
    runtime::MenuItem& hideTarnvelItem = grabMenu.Add("hideTarnvelItem", "&Hide Tarnvel While Grabbing");
    runtime::MenuItem& windowFramesItem = grabMenu.Add("windowFramesItem", "Window &Frames");
    runtime::MenuItem& stampGrabsItem = grabMenu.Add("stampGrabsItem", "S&tamp Grabs");
    runtime::MenuItem& imageMenu = AddMenu("imageMenu", "&Image");
    runtime::MenuItem& resetItem = imageMenu.Add("resetItem", "&Reset");
    runtime::MenuItem& showBorderItem = imageMenu.Add("showBorderItem", "ShowImage&Border");
    runtime::MenuItem& zoomMenu = imageMenu.Add("zoomMenu", "&Zoom");
    runtime::MenuItem& zoomMinus50Item = zoomMenu.Add("zoomMinus50Item", "-5&0%");
    runtime::MenuItem& zoomMinus25Item = zoomMenu.Add("zoomMinus25Item", "&-25%");
    runtime::MenuItem& zoom25Item = zoomMenu.Add("zoom25Item", "&25%");
    runtime::MenuItem& zoom50Item = zoomMenu.Add("zoom50Item", "&50%");
    runtime::MenuItem& zoom100Item = zoomMenu.Add("zoom100Item", "&100%");
    runtime::MenuItem& zoomCustomItem = zoomMenu.Add("zoomCustomItem", "&Custom…");
    runtime::MenuItem& mirrorMenu = imageMenu.Add("mirrorMenu", "&Mirror/Flip");
    runtime::MenuItem& flipVerticalItem = mirrorMenu.Add("flipVerticalItem", "&Vertical");
    runtime::MenuItem& flipHorizontalItem = mirrorMenu.Add("flipHorizontalItem", "&Horizontal");
    runtime::MenuItem& rotateMenu = imageMenu.Add("rotateMenu", "Ro&tate");
    runtime::MenuItem& rotate90Item = rotateMenu.Add("rotate90Item", "&90");
    runtime::MenuItem& rotate180Item = rotateMenu.Add("rotate180Item", "&180");
    runtime::MenuItem& rotate270Item = rotateMenu.Add("rotate270Item", "&270");
    // Edit and Help come after the other menus, whose items keep their places.
    runtime::MenuItem& editMenu = AddMenu("editMenu", "&Edit");
    runtime::MenuItem& copyItem = editMenu.Add("copyItem", "&Copy");
    runtime::MenuItem& helpMenu = AddMenu("helpMenu", "&Help");
    runtime::MenuItem& manualItem = helpMenu.Add("manualItem", "&Manual");
    runtime::MenuItem& aboutItem = helpMenu.Add("aboutItem", "&About Tarnvel");

private:
    friend std::vector<CommandBinding> CommandTable(MainWindow& window);

    // Event handlers and commands of the main window.
    void HandleLoad();
    void HandleResize();
    void HandleUnload();
    void CloseMainWindow();
    void ShowGrabFrame();
    void ShowHelp();
    void ShowAbout();
    void CloseAbout();
    void OpenWebPage();
    void CopyToClipboard();

    bool keepsPlacement_ = false;
    DelayedGrab delayedGrab_;
    ImageView view_{pictureView, sizeMaster, originalGrab, turnScratch};
    ViewMouse viewMouse_{*this, view_, TipsPanel{tipsPanel, tipsText}};
    GrabFrameHost grabFrameHost_{GrabFrameTarget{*this, view_, GrabFrameOpen,
                                                 [this](std::function<void()> grab) { AfterChosenDelay(std::move(grab)); }}};
    FrameAndStampChoices frameAndStampChoices_{windowFramesItem, stampGrabsItem};
    GrabFrameHook grabFrame_{[this] { grabFrameHost_.ShowGrabFrame(); }, [this] { grabFrameHost_.UnloadGrabFrame(); }};
};

}  // namespace tarnvel
