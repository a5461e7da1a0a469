/*
 * Gives the main window's controls their starting places, looks, texts and menu states.
 * LayOutMainWindow sets up the form itself, then calls one helper per group; where similar
 * controls differ only in values, a table holds the values and a loop applies them. Coordinates
 * are twips from the container's top-left corner, so positions inside a panel start again near 0.
 * Some settings are relied on later: ResetView and RenderAtSize count on the picture boxes'
 * AutoSize, and ToggleBorder on the check mark agreeing with the border.
 */
#include "shell/main_window_layout.h"

#include <array>

#include "capture/dragged_area_grab.h"
#include "capture/product_address.h"
#include "capture/window_grab.h"
#include "shell/main_window.h"
#include "shell/icons.h"
#include "view/window_look.h"

namespace tarnvel {

namespace {

// Colours are 0x00BBGGRR, blue in the higher byte: 0x00FF0000 is pure blue, and 0x0000C0C0 mixes
// green and red into olive.
constexpr runtime::Color kBlue = 0x00FF0000;
constexpr runtime::Color kSilver = 0x00C0C0C0;
constexpr runtime::Color kTeal = 0x00C0C000;
constexpr runtime::Color kOlive = 0x0000C0C0;

// Twips. The link's left edge comes to 6495 - 3600 = 2895; a larger width grows to the left only.
constexpr float kWebLinkWidth = 3600;

// The toolbar's clickable items (images and labels).
struct ToolbarItem {
    runtime::Control& control;
    float left, top, width, height;
    const char* icon;     // images only
    const char* toolTip;  // empty: none
};

// The toolbar's separators: a vertical pair of lines at one x.
struct SeparatorLine {
    runtime::Line& line;
    float x, top, bottom;
    runtime::Color colour;
    int16_t width;
};

void LayOutToolbar(MainWindow& form) {
    // From -80 with a height of 520 the toolbar ends at 440, above the About panel and a new grab,
    // which both start at 600.
    form.toolbar.Move(0, -80, 7575, 520);
    form.toolbar.SetBorderStyle(1);
    form.toolbar.SetCaption("");

    const ToolbarItem toolbarItems[] = {
        {form.exitIcon, 120, 160, 240, 240, icons::kExit, "Exit/Close Tarnvel"},
        {form.exitLabel, 420, 195, 375, 255, nullptr, ""},
        {form.saveIcon, 950, 160, 240, 240, icons::kSave, "Save the grabbed image"},
        {form.areaGrabButton, 1440, 180, 255, 255, nullptr, "Grab a selected area"},
        {form.wholeScreenButton, 1800, 180, 255, 255, nullptr, "Grab the whole screen/display"},
        {form.clearIcon, 2350, 200, 240, 240, icons::kClear, "Clear the picture window"},
        {form.rotateIcon, 2760, 200, 240, 240, icons::kRotate, ""},
        {form.helpIcon, 3360, 180, 240, 240, icons::kHelp, "Help"},
        {form.aboutIcon, 3720, 105, 360, 360, icons::kAbout, "About"},
    };
    for (const ToolbarItem& item : toolbarItems) {
        runtime::Control& control = item.control;
        control.Move(item.left, item.top, item.width, item.height);
        control.SetToolTipText(item.toolTip);
        ShowsCanClick(control);
        // The cast is unchecked: only the row of a runtime::Image may name an icon, and the null
        // icon keeps the other controls out of it.
        if (item.icon) static_cast<runtime::Image&>(control).SetPicture(item.icon);
    }
    form.rotateIcon.SetStretch(true);
    form.exitLabel.SetCaption("Exit");
    // Transparent, so that the shapes areaGrabPicture and wholeScreenPicture, placed at the same
    // left edges below, can show through.
    form.areaGrabButton.SetBackStyle(runtime::BackTransparent);
    form.wholeScreenButton.SetBackStyle(runtime::BackTransparent);

    // Each x lies in a gap between toolbar items, so moving an item may mean moving a separator.
    // For example, exitLabel ends at 420 + 375 = 795 and saveIcon starts at 950, with the first
    // pair at 840 between them.
    const SeparatorLine separatorLines[] = {
        {form.separator1Light, 840, 150, 400, kWhite, 1},
        {form.separator1Dark, 840, 150, 400, kBlack, 2},
        {form.separator2Dark, 1335, 150, 400, runtime::SystemColorWindowText, 2},
        {form.separator2Light, 1335, 150, 400, kWhite, 1},
        {form.separator3Dark, 2220, 150, 400, runtime::SystemColorWindowText, 2},
        {form.separator3Light, 2220, 150, 400, kWhite, 1},
        {form.separator4Dark, 3135, 150, 400, runtime::SystemColorWindowText, 2},
        {form.separator4Light, 3135, 150, 400, kWhite, 1},
    };
    for (const SeparatorLine& line : separatorLines) {
        runtime::Line& stroke = line.line;
        stroke.SetX1(line.x);
        stroke.SetY1(line.top);
        stroke.SetX2(line.x);
        stroke.SetY2(line.bottom);
        stroke.SetBorderColor(line.colour);
        stroke.SetBorderWidth(line.width);
    }

    // The picture of the area grab: a dotted, cross-hatched rounded square.
    form.areaGrabPicture.Move(1440, 165, 255, 255);
    form.areaGrabPicture.SetShape(runtime::ShapeRoundedSquare);
    form.areaGrabPicture.SetBorderStyle(runtime::BorderDot);
    form.areaGrabPicture.SetBackStyle(runtime::BackOpaque);
    form.areaGrabPicture.SetBackColor(kLightGrey);
    form.areaGrabPicture.SetFillStyle(runtime::FillDiagonalCross);
    form.areaGrabPicture.SetFillColor(kSilver);

    // The picture of the whole-screen grab: a filled rounded rectangle.
    form.wholeScreenPicture.Move(1800, 180, 300, 225);
    form.wholeScreenPicture.SetShape(runtime::ShapeRoundedRectangle);
    form.wholeScreenPicture.SetBorderStyle(runtime::BorderInsideSolid);
    form.wholeScreenPicture.SetBorderColor(kWhite);
    form.wholeScreenPicture.SetFillStyle(runtime::FillSolid);
    form.wholeScreenPicture.SetFillColor(kTeal);
}

void LayOutTipsPanel(MainWindow& form) {
    form.tipsPanel.Move(4200, 120, 3255, 375);
    form.tipsPanel.SetBorderStyle(0);
    form.tipsPanel.SetCaption("");
    form.tipsPanel.SetVisible(false);

    // Placed relative to the panel: the background spans 120 to 3225 of its 3255 twips, and the
    // text, 240 to 3135, stays inside the background.
    form.tipsBackground.Move(120, 0, 3105, 375);
    form.tipsBackground.SetShape(runtime::ShapeRoundedRectangle);
    form.tipsBackground.SetBackStyle(runtime::BackOpaque);
    form.tipsBackground.SetBackColor(runtime::SystemColorTooltipBackground);
    form.tipsBackground.SetBorderColor(kOlive);

    form.tipsText.Move(240, 75, 2895, 285);
    form.tipsText.SetBackStyle(runtime::BackTransparent);
    form.tipsText.SetCaption("");
}

void LayOutAboutPanel(MainWindow& form) {
    form.aboutPanel.Move(360, 600, 6975, 2235);
    form.aboutPanel.SetBorderStyle(0);
    form.aboutPanel.SetCaption("");
    // White like the form, so what the rounded background leaves uncovered, its corners and the
    // lowest 2235 - 2175 = 60 twips, matches the window.
    form.aboutPanel.SetBackColor(kWhite);
    form.aboutPanel.SetVisible(false);

    form.aboutBackground.Move(0, 0, 6975, 2175);
    form.aboutBackground.SetShape(runtime::ShapeRoundedRectangle);
    form.aboutBackground.SetBackStyle(runtime::BackOpaque);
    form.aboutBackground.SetBackColor(runtime::SystemColorTooltipBackground);
    form.aboutBackground.SetBorderColor(kOlive);

    form.versionLabel.Move(480, 360, 1695, 255);
    form.versionLabel.SetBackStyle(runtime::BackTransparent);
    form.versionLabel.SetCaption(std::string("Tarnvel Version ") + TARNVEL_VERSION_TEXT);

    // Right-aligned with its right edge where it was laid out (6495), but
    // wider to the left: the desktop's sans-serif is wider than the font it
    // was laid out in, and the address must not be cut off.
    form.webAddressLink.Move(6495 - kWebLinkWidth, 600, kWebLinkWidth, 375);
    form.webAddressLink.SetBackStyle(runtime::BackTransparent);
    form.webAddressLink.SetAlignment(1);
    form.webAddressLink.SetForeColor(kBlue);
    form.webAddressLink.SetFont(runtime::Font{"MS Sans Serif", 9.75f, true, false, true});
    ShowsCanClick(form.webAddressLink);
    form.webAddressLink.SetCaption(ProductWebAddressWithoutScheme());

    form.aboutButtonBar.Move(360, 1320, 6255, 435);
    form.aboutButtonBar.SetBorderStyle(0);
    form.aboutButtonBar.SetCaption("");
    // The same colour as aboutBackground, so the bar merges with it and its olive outline is what
    // stands out.
    form.aboutButtonBar.SetBackColor(runtime::SystemColorTooltipBackground);

    form.aboutButtonBarOutline.Move(0, 0, 6135, 420);
    form.aboutButtonBarOutline.SetShape(runtime::ShapeRoundedRectangle);
    form.aboutButtonBarOutline.SetBorderColor(kOlive);

    form.aboutOkButton.Move(5400, 120, 375, 255);
    form.aboutOkButton.SetCaption("OK");
    form.aboutOkButton.SetBackStyle(runtime::BackTransparent);
    form.aboutOkButton.SetForeColor(kBlue);
    form.aboutOkButton.SetFont(runtime::Font{"MS Sans Serif", 8.25f, false, false, true});
    ShowsCanClick(form.aboutOkButton);
}

// What differs between the four picture boxes; the settings they share are made in the loop that
// reads these rows.
struct PictureBoxDesign {
    runtime::PictureBox& box;
    float left, top, width, height;
    bool visible;
};

void LayOutPictureBoxes(MainWindow& form) {
    // Docked to the bottom edge: nothing is drawn in it.
    form.bottomStrip.SetAlign(2);
    form.bottomStrip.SetHeight(255);

    // The count must match the rows: a surplus row does not compile, and neither does a missing
    // one, as its box reference would be unbound.
    const std::array<PictureBoxDesign, 4> designs{{
        {form.pictureView, 600, 4680, 2745, 915, true},
        {form.sizeMaster, 3960, 4920, 705, 555, false},
        {form.turnScratch, 4800, 4920, 615, 615, false},
        {form.originalGrab, 8640, 6600, 705, 675, false},
    }};
    for (const PictureBoxDesign& design : designs) {
        runtime::PictureBox& box = design.box;
        box.SetBackColor(kWhite);
        // Keeps what is drawn in the box's own surface. RenderAtSize depends on it: it paints into
        // pictureView and then reads the result back through Image().
        box.SetAutoRedraw(true);
        box.Move(design.left, design.top, design.width, design.height);
        box.SetVisible(design.visible);
    }

    form.pictureView.SetBorderStyle(1);
    // ResetView only assigns the grab's picture and sets no size; AutoSize is what returns a
    // stretched view to the grab's dimensions.
    form.pictureView.SetAutoSize(true);
    form.pictureView.SetMousePointer(runtime::PointerSizeAll);

    form.sizeMaster.SetBorderStyle(1);
    // RenderAtSize takes the master's ScaleWidth and ScaleHeight as the source rectangle, so this
    // box must fit its picture exactly or the copy would be cropped or padded.
    form.sizeMaster.SetAutoSize(true);
    form.sizeMaster.SetMousePointer(runtime::PointerSizeAll);

    form.turnScratch.SetScaleMode(runtime::ScalePixels);

    // ResetView copies Image(), the box's whole surface, so the box has to be as large as the grab
    // it keeps.
    form.originalGrab.SetAutoSize(true);
    form.originalGrab.SetFillStyle(0);
    form.originalGrab.SetMousePointer(runtime::PointerSizeAll);
}

void SetMenuDesignStates(MainWindow& form) {
    // Where the desktop keeps its windows from us, a window grab could only guess.
    for (runtime::MenuItem* item : {&form.activeWindowItem, &form.pickWindowItem}) {
        item->SetEnabled(WindowGrabsPossible());
        // Set only on a disabled item, to explain why it cannot be chosen; an enabled one keeps
        // the tooltip it has.
        if (!WindowGrabsPossible()) item->SetToolTipText(kNoWindowGrabsTip);
    }
    form.dragAreaItem.SetEnabled(AreaCanBeDragged());
    if (!AreaCanBeDragged()) form.dragAreaItem.SetToolTipText(kNoDraggedAreaTip);
    // Must agree with pictureView's border style of 1 set in LayOutPictureBoxes: ToggleBorder
    // reads only the check mark, so a mismatch would make its first use change nothing visible.
    form.showBorderItem.SetChecked(true);
}

struct MenuShortcut {
    runtime::MenuItem& item;
    const char* keys;
};

void SetMenuShortcuts(MainWindow& form) {
    const std::array<MenuShortcut, 5> shortcuts{{
        {form.saveAsItem, "Ctrl+S"},
        {form.printItem, "Ctrl+P"},
        {form.exitItem, "Ctrl+Q"},
        {form.copyItem, "Ctrl+C"},
        {form.manualItem, "F1"},
    }};
    for (const MenuShortcut& shortcut : shortcuts) shortcut.item.SetShortcut(shortcut.keys);
}

}  // namespace

// Meant for a window not yet in use: a later call would move pictureView back to its design place,
// hide the tips and About panels and check showBorderItem again.
void LayOutMainWindow(MainWindow& form) {
    form.SetCaption("Tarnvel");
    form.SetBackColor(kWhite);
    form.SetAutoRedraw(true);
    form.SetBorderStyle(runtime::FormBorderSizable);
    form.SetIcon(icons::kWindow);
    // At 15 twips per pixel this is 504 x 357 pixels.
    form.SetClientSize(7560, 5355);

    LayOutPictureBoxes(form);
    LayOutToolbar(form);
    LayOutTipsPanel(form);
    LayOutAboutPanel(form);
    SetMenuDesignStates(form);
    SetMenuShortcuts(form);
}

}  // namespace tarnvel
