/*
 * Gives a Form1 its starting look: LayOutForm1 sets the window's own properties, then hands the
 * same form to one helper per area, for picture boxes, toolbar, tips panel, About panel, menu
 * states and shortcuts. Repeated settings come from small tables walked in a loop, while one-off
 * settings are made directly on the form's members. Toolbar rows find their controls by name
 * inside Frame2, so a control renamed there must be renamed in the tables too. The tips and About
 * panels are laid out in full but start hidden.
 */
#include "shell/form1_layout.h"

#include <array>

#include "capture/product_address.h"
#include "shell/form1.h"
#include "shell/icons.h"

namespace tarnvel {

namespace {

// The lowest byte is red and the third is blue, the reverse of the usual web order: 0x00FF0000 is
// blue, and 0x0000C0C0 mixes red and green into olive.
constexpr runtime::Color kWhite = 0x00FFFFFF;
constexpr runtime::Color kBlack = 0x00000000;
constexpr runtime::Color kBlue = 0x00FF0000;
constexpr runtime::Color kLightGrey = 0x00E0E0E0;
constexpr runtime::Color kSilver = 0x00C0C0C0;
constexpr runtime::Color kTeal = 0x00C0C000;
constexpr runtime::Color kOlive = 0x0000C0C0;

// Label9's left edge is derived from this width: 6495 - 3600 = 2895. A larger value extends the
// label to the left and leaves its right edge in place.
constexpr float kWebLinkWidth = 3600;

// The toolbar's clickable items (images and labels), inside Frame2.
struct ToolbarItem {
    // The key for the lookup in Frame2; it must be the name of a control that exists there,
    // because the result is used at once.
    const char* name;
    float left, top, width, height;
    // A non-null icon also tells LayOutToolbar to treat the control as an Image, so label rows
    // must keep nullptr.
    const char* icon;     // images only
    const char* toolTip;  // empty: none
};

// Keep the count in step with the rows: one too many would add an empty row with a null name.
// Label16 and Label17 lie over Shape3 and Shape4, which are placed separately in LayOutToolbar, so
// move each label together with its shape.
const std::array<ToolbarItem, 9> kToolbarItems{{
    {"Image1", 120, 160, 240, 240, icons::kExit, "Exit/Close Tarnvel"},
    {"Label15", 420, 195, 375, 255, nullptr, ""},
    {"Image2", 950, 160, 240, 240, icons::kSave, "Save the grabbed image"},
    {"Label16", 1440, 180, 255, 255, nullptr, "Grab a selected area"},
    {"Label17", 1800, 180, 255, 255, nullptr, "Grab the whole screen/display"},
    {"Image4", 2350, 200, 240, 240, icons::kClear, "Clear the picture window"},
    {"Image7", 2760, 200, 240, 240, icons::kRotate, ""},
    {"Image5", 3360, 180, 240, 240, icons::kHelp, "Help"},
    {"Image6", 3720, 105, 360, 360, icons::kAbout, "About"},
}};

// The toolbar's separators: a vertical pair of lines at one x.
struct SeparatorLine {
    const char* name;
    float x, top, bottom;
    runtime::Color colour;
    int16_t width;
};

// Each pair shares one x and the span 150 to 400, with a dark line of width 2 and a white one of
// width 1. The first pair's dark line is fixed black; the others take the system's window text
// colour.
const std::array<SeparatorLine, 8> kSeparatorLines{{
    {"Line2", 840, 150, 400, kWhite, 1},
    {"Line3", 840, 150, 400, kBlack, 2},
    {"Line4", 1335, 150, 400, runtime::SystemColorWindowText, 2},
    {"Line5", 1335, 150, 400, kWhite, 1},
    {"Line6", 2220, 150, 400, runtime::SystemColorWindowText, 2},
    {"Line7", 2220, 150, 400, kWhite, 1},
    {"Line10", 3135, 150, 400, runtime::SystemColorWindowText, 2},
    {"Line11", 3135, 150, 400, kWhite, 1},
}};

void ShowsCanClick(runtime::Control& control) {
    control.SetMousePointer(runtime::PointerCustom);
    control.SetMouseIcon(runtime::CanClickIcon);
}

void LayOutToolbar(Form1& form) {
    // The negative top puts the frame's upper 80 units above the client area, so its lower edge is
    // at -80 + 520 = 440.
    form.Frame2.Move(0, -80, 7575, 520);
    form.Frame2.SetBorderStyle(1);
    form.Frame2.SetCaption("");

    for (const ToolbarItem& item : kToolbarItems) {
        runtime::Control& control = *form.Frame2.FindControl(item.name);
        control.Move(item.left, item.top, item.width, item.height);
        control.SetToolTipText(item.toolTip);
        ShowsCanClick(control);
        // The cast relies on the table: only rows that name an Image carry an icon.
        if (item.icon) static_cast<runtime::Image&>(control).SetPicture(item.icon);
    }
    form.Image7.SetStretch(true);
    form.Label15.SetCaption("Exit");
    // The labels take the clicks while the shapes beneath are the visible picture, so their
    // backgrounds must stay transparent.
    form.Label16.SetBackStyle(runtime::BackTransparent);
    form.Label17.SetBackStyle(runtime::BackTransparent);

    for (const SeparatorLine& line : kSeparatorLines) {
        // Every name in kSeparatorLines must belong to a Line, since the cast is unchecked.
        auto& stroke = static_cast<runtime::Line&>(*form.Frame2.FindControl(line.name));
        stroke.SetX1(line.x);
        stroke.SetY1(line.top);
        stroke.SetX2(line.x);
        stroke.SetY2(line.bottom);
        stroke.SetBorderColor(line.colour);
        stroke.SetBorderWidth(line.width);
    }

    // The picture of the area grab: a dotted, cross-hatched rounded square.
    form.Shape3.Move(1440, 165, 255, 255);
    form.Shape3.SetShape(runtime::ShapeRoundedSquare);
    form.Shape3.SetBorderStyle(runtime::BorderDot);
    form.Shape3.SetBackStyle(runtime::BackOpaque);
    form.Shape3.SetBackColor(kLightGrey);
    form.Shape3.SetFillStyle(runtime::FillDiagonalCross);
    form.Shape3.SetFillColor(kSilver);

    // The picture of the whole-screen grab: a filled rounded rectangle.
    form.Shape4.Move(1800, 180, 300, 225);
    form.Shape4.SetShape(runtime::ShapeRoundedRectangle);
    form.Shape4.SetBorderStyle(runtime::BorderInsideSolid);
    form.Shape4.SetBorderColor(kWhite);
    form.Shape4.SetFillStyle(runtime::FillSolid);
    form.Shape4.SetFillColor(kTeal);
}

void LayOutTipsPanel(Form1& form) {
    // Starts 120 to the right of Image6, which ends at 3720 + 360 = 4080, and ends at 7455, within
    // the toolbar's width of 7575.
    form.frmTips.Move(4200, 120, 3255, 375);
    form.frmTips.SetBorderStyle(0);
    form.frmTips.SetCaption("");
    form.frmTips.SetVisible(false);

    form.Shape5.Move(120, 0, 3105, 375);
    form.Shape5.SetShape(runtime::ShapeRoundedRectangle);
    form.Shape5.SetBackStyle(runtime::BackOpaque);
    form.Shape5.SetBackColor(runtime::SystemColorTooltipBackground);
    form.Shape5.SetBorderColor(kOlive);

    form.lblTips.Move(240, 75, 2895, 285);
    // Lets the tooltip colour of Shape5 show behind the text.
    form.lblTips.SetBackStyle(runtime::BackTransparent);
    form.lblTips.SetCaption("");
}

void LayOutAboutPanel(Form1& form) {
    // The top of 600 clears the toolbar, which ends at 440, and the right edge, 360 + 6975 = 7335,
    // stays inside the client width of 7560.
    form.Frame1.Move(360, 600, 6975, 2235);
    form.Frame1.SetBorderStyle(0);
    form.Frame1.SetCaption("");
    // White like the form, so the corners outside Shape1's rounded outline and the 60 units below
    // it (2235 - 2175) blend into the window.
    form.Frame1.SetBackColor(kWhite);
    form.Frame1.SetVisible(false);

    form.Shape1.Move(0, 0, 6975, 2175);
    form.Shape1.SetShape(runtime::ShapeRoundedRectangle);
    form.Shape1.SetBackStyle(runtime::BackOpaque);
    form.Shape1.SetBackColor(runtime::SystemColorTooltipBackground);
    form.Shape1.SetBorderColor(kOlive);

    form.Label1.Move(480, 360, 1695, 255);
    form.Label1.SetBackStyle(runtime::BackTransparent);
    form.Label1.SetCaption(std::string("Tarnvel Version ") + TARNVEL_VERSION_TEXT);

    // Right-aligned with its right edge where it was laid out (6495), but
    // wider to the left: the desktop's sans-serif is wider than the font it
    // was laid out in, and the address must not be cut off.
    form.Label9.Move(6495 - kWebLinkWidth, 600, kWebLinkWidth, 375);
    form.Label9.SetBackStyle(runtime::BackTransparent);
    form.Label9.SetAlignment(1);
    form.Label9.SetForeColor(kBlue);
    form.Label9.SetFont(runtime::Font{"MS Sans Serif", 9.75f, true, false, true});
    ShowsCanClick(form.Label9);
    form.Label9.SetCaption(ProductWebAddressWithoutScheme());

    form.Frame4.Move(360, 1320, 6255, 435);
    form.Frame4.SetBorderStyle(0);
    form.Frame4.SetCaption("");
    // The same colour as Shape1, so the button bar merges with the panel and only Shape7's outline
    // marks it.
    form.Frame4.SetBackColor(runtime::SystemColorTooltipBackground);

    form.Shape7.Move(0, 0, 6135, 420);
    form.Shape7.SetShape(runtime::ShapeRoundedRectangle);
    form.Shape7.SetBorderColor(kOlive);

    form.Label5.Move(5400, 120, 375, 255);
    form.Label5.SetCaption("OK");
    form.Label5.SetBackStyle(runtime::BackTransparent);
    form.Label5.SetForeColor(kBlue);
    form.Label5.SetFont(runtime::Font{"MS Sans Serif", 8.25f, false, false, true});
    ShowsCanClick(form.Label5);
}

// Holds a reference to a live control, so rows can only be built once a form is at hand and must
// not outlive it.
struct PictureBoxDesign {
    runtime::PictureBox& box;
    float left, top, width, height;
    bool visible;
};

void LayOutPictureBoxes(Form1& form) {
    // Docked to the bottom edge: nothing is drawn in it.
    form.Picture2.SetAlign(2);
    form.Picture2.SetHeight(255);

    // Only pic1 starts visible. The position of pb, 8640 by 6600, lies beyond the client area of
    // 7560 by 5355.
    const std::array<PictureBoxDesign, 4> designs{{
        {form.pic1, 600, 4680, 2745, 915, true},
        {form.pSize, 3960, 4920, 705, 555, false},
        {form.picImageEffect, 4800, 4920, 615, 615, false},
        {form.pb, 8640, 6600, 705, 675, false},
    }};
    for (const PictureBoxDesign& design : designs) {
        runtime::PictureBox& box = design.box;
        box.SetBackColor(kWhite);
        box.SetAutoRedraw(true);
        box.Move(design.left, design.top, design.width, design.height);
        box.SetVisible(design.visible);
    }

    form.pic1.SetBorderStyle(1);
    form.pic1.SetAutoSize(true);
    form.pic1.SetMousePointer(runtime::PointerSizeAll);

    form.pSize.SetBorderStyle(1);
    form.pSize.SetAutoSize(true);
    form.pSize.SetMousePointer(runtime::PointerSizeAll);

    // The only one of the four boxes switched to pixels here; it also gets no border or automatic
    // sizing.
    form.picImageEffect.SetScaleMode(runtime::ScalePixels);

    form.pb.SetAutoSize(true);
    form.pb.SetFillStyle(0);
    form.pb.SetMousePointer(runtime::PointerSizeAll);
}

// Sets starting states only; menu items not named here keep the state they were created with.
void SetMenuDesignStates(Form1& form) {
    form.mnuDefinedSize.SetEnabled(false);
    form.mnuActiveWindow.SetEnabled(false);
    form.mnuZoomCustom.SetEnabled(false);
    form.mnuBorder.SetChecked(true);
}

struct MenuShortcut {
    runtime::MenuItem& item;
    const char* keys;
};

void SetMenuShortcuts(Form1& form) {
    // The reference member guards the count: a missing row does not compile, because a reference
    // cannot be left empty.
    const std::array<MenuShortcut, 5> shortcuts{{
        {form.mnuSaveAs, "Ctrl+S"},
        {form.mnuPrintNormal, "Ctrl+P"},
        {form.mnuExit, "Ctrl+Q"},
        {form.mnuCopy, "Ctrl+C"},
        {form.mnuManual, "F1"},
    }};
    for (const MenuShortcut& shortcut : shortcuts) shortcut.item.SetShortcut(shortcut.keys);
}

}  // namespace

// The form's controls and menu items must already exist. Calling this again puts captions,
// visibility and menu states set here back to their starting values.
void LayOutForm1(Form1& form) {
    form.SetCaption("Tarnvel");
    form.SetBackColor(kWhite);
    form.SetAutoRedraw(true);
    form.SetBorderStyle(runtime::FormBorderSizable);
    form.SetIcon(icons::kWindow);
    form.SetClientSize(7560, 5355);

    LayOutPictureBoxes(form);
    LayOutToolbar(form);
    LayOutTipsPanel(form);
    LayOutAboutPanel(form);
    SetMenuDesignStates(form);
    SetMenuShortcuts(form);
}

}  // namespace tarnvel
