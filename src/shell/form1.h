#pragma once
// The main window: the toolbar strip, the image view's four picture boxes,
// the tips panel, the About panel, the bottom strip and the menu bar.
//
// Controls are declared in their stacking order (later ones lie on top): the
// image view under the toolbar strip, the About panel over everything.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "grabframe/grab_frame_host.h"
#include "ole/picture.h"
#include "runtime/runtime.h"
#include "shell/command_table.h"
#include "view/image_view.h"
#include "view/view_mouse.h"

namespace tarnvel {

// What the main window asks of the area grab frame: its own frame host by
// default; tests may put a stand-in in its place.
struct GrabFrameHook {
    std::function<void()> Show;    // load when needed, show modeless, bring forward
    std::function<void()> Unload;
};

class Form1 : public runtime::Form {
public:
    Form1();
    ~Form1() override;

    // ---- shared state ----
    std::string AppFolder;
    bool GrabFrameOpen = false;  // true from the grab frame's load to its unload
    ImageView& View() { return view_; }
    void SetGrabFrameHook(GrabFrameHook hook) { grabFrame_ = std::move(hook); }
    // The window goes where it was when the program last closed it, and is
    // remembered again when it closes; without this call it opens as designed.
    void KeepPlacementBetweenRuns();

    // ---- capture methods ----
    ole::PictureRef CaptureScreen();
    ole::PictureRef CaptureForm(runtime::Form& frmSrc);
    ole::PictureRef CaptureClient(runtime::Form& frmSrc);
    ole::PictureRef CaptureActiveWindow();
    // The whole-screen grab command and the stamp that ends every grab.
    void GrabWholeScreen();
    void StampWatermark();

    // Prints a picture fitted to the page of the given printer.
    void PrintPictureToFitPage(runtime::PrinterObject& prn, const ole::PictureRef& pic);

    // ---- controls ----
    runtime::PictureBox& Picture2 = Add<runtime::PictureBox>("Picture2");
    runtime::PictureBox& pic1 = Add<runtime::PictureBox>("pic1");
    runtime::PictureBox& pSize = Add<runtime::PictureBox>("pSize");
    runtime::PictureBox& picImageEffect = Add<runtime::PictureBox>("picImageEffect");
    runtime::PictureBox& pb = Add<runtime::PictureBox>("pb");

    runtime::Frame& Frame2 = Add<runtime::Frame>("Frame2");
    runtime::Image& Image1 = Frame2.Add<runtime::Image>("Image1");
    runtime::Label& Label15 = Frame2.Add<runtime::Label>("Label15");
    runtime::Line& Line2 = Frame2.Add<runtime::Line>("Line2");
    runtime::Line& Line3 = Frame2.Add<runtime::Line>("Line3");
    runtime::Image& Image2 = Frame2.Add<runtime::Image>("Image2");
    runtime::Line& Line4 = Frame2.Add<runtime::Line>("Line4");
    runtime::Line& Line5 = Frame2.Add<runtime::Line>("Line5");
    runtime::Shape& Shape3 = Frame2.Add<runtime::Shape>("Shape3");
    runtime::Label& Label16 = Frame2.Add<runtime::Label>("Label16");
    runtime::Shape& Shape4 = Frame2.Add<runtime::Shape>("Shape4");
    runtime::Label& Label17 = Frame2.Add<runtime::Label>("Label17");
    runtime::Line& Line6 = Frame2.Add<runtime::Line>("Line6");
    runtime::Line& Line7 = Frame2.Add<runtime::Line>("Line7");
    runtime::Image& Image4 = Frame2.Add<runtime::Image>("Image4");
    runtime::Image& Image7 = Frame2.Add<runtime::Image>("Image7");
    runtime::Line& Line10 = Frame2.Add<runtime::Line>("Line10");
    runtime::Line& Line11 = Frame2.Add<runtime::Line>("Line11");
    runtime::Image& Image5 = Frame2.Add<runtime::Image>("Image5");
    runtime::Image& Image6 = Frame2.Add<runtime::Image>("Image6");
    runtime::Frame& frmTips = Frame2.Add<runtime::Frame>("frmTips");
    runtime::Shape& Shape5 = frmTips.Add<runtime::Shape>("Shape5");
    runtime::Label& lblTips = frmTips.Add<runtime::Label>("lblTips");

    runtime::Frame& Frame1 = Add<runtime::Frame>("Frame1");
    runtime::Shape& Shape1 = Frame1.Add<runtime::Shape>("Shape1");
    runtime::Label& Label1 = Frame1.Add<runtime::Label>("Label1");
    runtime::Label& Label9 = Frame1.Add<runtime::Label>("Label9");
    runtime::Frame& Frame4 = Frame1.Add<runtime::Frame>("Frame4");
    runtime::Shape& Shape7 = Frame4.Add<runtime::Shape>("Shape7");
    runtime::Label& Label5 = Frame4.Add<runtime::Label>("Label5");

    // ---- menus ----
    runtime::MenuItem& mnuFile = AddMenu("mnuFile", "&File");
    runtime::MenuItem& mnuSaveAs = mnuFile.Add("mnuSaveAs", "Save &As");
    runtime::MenuItem& mnuPrint = mnuFile.Add("mnuPrint", "&Print");
    runtime::MenuItem& mnuPrintNormal = mnuPrint.Add("mnuPrintNormal", "&Print");
    runtime::MenuItem& mnuPrintToFit = mnuPrint.Add("mnuPrintToFit", "Print (page &size)");
    runtime::MenuItem& mnuExit = mnuFile.Add("mnuExit", "E&xit");
    runtime::MenuItem& mnuGrab = AddMenu("mnuGrab", "&Grab");
    runtime::MenuItem& mnuDefinedSize = mnuGrab.Add("mnuDefinedSize", "&Defined Size");
    runtime::MenuItem& mnuSelectArea = mnuGrab.Add("mnuSelectArea", "&Select Area");
    runtime::MenuItem& mnuWholeScreen = mnuGrab.Add("mnuWholeScreen", "&Whole Screen");
    runtime::MenuItem& mnuActiveWindow = mnuGrab.Add("mnuActiveWindow", "&Active Window");
    runtime::MenuItem& mnuImage = AddMenu("mnuImage", "&Image");
    runtime::MenuItem& mnuZoomNormal = mnuImage.Add("mnuZoomNormal", "&Reset");
    runtime::MenuItem& mnuBorder = mnuImage.Add("mnuBorder", "ShowImage&Border");
    runtime::MenuItem& mnuZoom = mnuImage.Add("mnuZoom", "&Zoom");
    runtime::MenuItem& mnuMinus50 = mnuZoom.Add("mnuMinus50", "-5&0%");
    runtime::MenuItem& mnuMinus25 = mnuZoom.Add("mnuMinus25", "&-25%");
    runtime::MenuItem& mnuZoom25 = mnuZoom.Add("mnuZoom25", "&25%");
    runtime::MenuItem& mnuZoom50 = mnuZoom.Add("mnuZoom50", "&50%");
    runtime::MenuItem& mnuZoom100 = mnuZoom.Add("mnuZoom100", "&100%");
    runtime::MenuItem& mnuZoomCustom = mnuZoom.Add("mnuZoomCustom", "&Custom");
    runtime::MenuItem& mnuFlip = mnuImage.Add("mnuFlip", "&Mirror/Flip");
    runtime::MenuItem& mnuFlipVertical = mnuFlip.Add("mnuFlipVertical", "&Vertical");
    runtime::MenuItem& mnuFlipHorizontal = mnuFlip.Add("mnuFlipHorizontal", "&Horizontal");
    runtime::MenuItem& mnuRotate = mnuImage.Add("mnuRotate", "Ro&tate");
    runtime::MenuItem& mnuRotate90 = mnuRotate.Add("mnuRotate90", "&90");
    runtime::MenuItem& mnuRotate180 = mnuRotate.Add("mnuRotate180", "&180");
    runtime::MenuItem& mnuRotate270 = mnuRotate.Add("mnuRotate270", "&270");
    // Added after the first design's menus, so its items keep their places.
    runtime::MenuItem& mnuEdit = AddMenu("mnuEdit", "&Edit");
    runtime::MenuItem& mnuCopy = mnuEdit.Add("mnuCopy", "&Copy");
    runtime::MenuItem& mnuHelp = AddMenu("mnuHelp", "&Help");
    runtime::MenuItem& mnuManual = mnuHelp.Add("mnuManual", "&Manual");
    runtime::MenuItem& mnuAbout = mnuHelp.Add("mnuAbout", "&About Tarnvel");

private:
    friend std::span<const CommandBinding> CommandTable();

    // Event handlers and commands of the main window.
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void CloseMainWindow();
    void ShowGrabFrame();
    void ShowHelp();
    void ShowAbout();
    void CloseAbout();
    void OpenWebPage();
    void CopyToClipboard();

    bool keepsPlacement_ = false;
    ImageView view_{pic1, pSize, pb, picImageEffect};
    ViewMouse viewMouse_{*this, view_, TipsPanel{frmTips, lblTips}};
    GrabFrameHost grabFrameHost_{GrabFrameTarget{*this, view_, GrabFrameOpen}};
    GrabFrameHook grabFrame_{[this] { grabFrameHost_.ShowGrabFrame(); }, [this] { grabFrameHost_.UnloadGrabFrame(); }};
};

}  // namespace tarnvel
