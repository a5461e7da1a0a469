// The main window's layout rules: the toolbar strip follows the window's
// width, the menus have their design states, the About panel opens and closes.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <string>
#include <utility>

#include "shell_fixture.h"

namespace shelltest {
namespace {

using LayoutTest = MainWindowTest;

TEST_F(LayoutTest, ToolbarStripIs140TwipsNarrowerThanTheWindowAtAnyWidth) {
    for (float width : {9000.0f, 7000.0f, 4000.0f, 2000.0f, 600.0f}) {
        form->SetWidth(width);
        testsupport::ProcessEvents();
        EXPECT_FLOAT_EQ(form->Frame2.Width(), form->Width() - 140) << "window width asked: " << width;
        EXPECT_FLOAT_EQ(form->Frame2.Height(), 520);
    }
}

TEST_F(LayoutTest, WindowNarrowerThanTheShortfallKeepsTheStripAndGoesOn) {
    form->SetWidth(3000);
    testsupport::ProcessEvents();
    const float stripWidth = form->Frame2.Width();
    EXPECT_NO_THROW(form->SetWidth(90));
    testsupport::ProcessEvents();
    if (form->Width() >= 140) {
        EXPECT_FLOAT_EQ(form->Frame2.Width(), form->Width() - 140);
    } else {
        EXPECT_FLOAT_EQ(form->Frame2.Width(), stripWidth);
    }
    EXPECT_TRUE(form->IsLoaded());
}

TEST_F(LayoutTest, MinimizedWindowKeepsTheToolbarWidthUntilRestored) {
    form->SetWidth(8000);
    testsupport::ProcessEvents();
    const float stripWidth = form->Frame2.Width();
    ASSERT_FLOAT_EQ(stripWidth, form->Width() - 140);

    form->SetWindowState(runtime::WindowMinimized);
    testsupport::ProcessEvents();
    ASSERT_EQ(form->WindowState(), runtime::WindowMinimized);
    form->SetWidth(5000);
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->Frame2.Width(), stripWidth);

    form->SetWindowState(runtime::WindowNormal);
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->Frame2.Width(), form->Width() - 140);
}

TEST_F(LayoutTest, StartsWithAnEmptyHiddenViewAndHiddenPanels) {
    EXPECT_FALSE(form->pic1.Visible());
    EXPECT_FALSE(form->pic1.Picture());
    EXPECT_FLOAT_EQ(form->pic1.Left(), -10);
    EXPECT_FLOAT_EQ(form->pic1.Width(), 1);
    EXPECT_FLOAT_EQ(form->pic1.Height(), 1);
    EXPECT_FALSE(form->Frame1.Visible());
    EXPECT_FALSE(form->frmTips.Visible());
    EXPECT_FALSE(form->pSize.Visible());
    EXPECT_FALSE(form->pb.Visible());
    EXPECT_FALSE(form->picImageEffect.Visible());
    EXPECT_EQ(form->AppFolder, runtime::App().Path());
    EXPECT_EQ(form->Caption(), "Tarnvel");
}

struct MenuDesign {
    const char* name;
    const char* caption;
    bool enabled;
    bool checked;
    const char* shortcut;
};

// The first design's items keep their captions and places; each has an access
// key now, and the Edit and Help menus come after them.
TEST_F(LayoutTest, MenuItemsHaveTheirCaptionsAccessKeysShortcutsAndDesignStates) {
    const MenuDesign designs[] = {
        {"mnuFile", "&File", true, false, ""},
        {"mnuSaveAs", "Save &As", true, false, "Ctrl+S"},
        {"mnuPrint", "&Print", true, false, ""},
        {"mnuPrintNormal", "&Print", true, false, "Ctrl+P"},
        {"mnuPrintToFit", "Print (page &size)", true, false, ""},
        {"mnuExit", "E&xit", true, false, "Ctrl+Q"},
        {"mnuGrab", "&Grab", true, false, ""},
        {"mnuDefinedSize", "&Defined Size", false, false, ""},
        {"mnuSelectArea", "&Select Area", true, false, ""},
        {"mnuWholeScreen", "&Whole Screen", true, false, ""},
        {"mnuActiveWindow", "&Active Window", false, false, ""},
        {"mnuImage", "&Image", true, false, ""},
        {"mnuZoomNormal", "&Reset", true, false, ""},
        {"mnuBorder", "ShowImage&Border", true, true, ""},
        {"mnuZoom", "&Zoom", true, false, ""},
        {"mnuMinus50", "-5&0%", true, false, ""},
        {"mnuMinus25", "&-25%", true, false, ""},
        {"mnuZoom25", "&25%", true, false, ""},
        {"mnuZoom50", "&50%", true, false, ""},
        {"mnuZoom100", "&100%", true, false, ""},
        {"mnuZoomCustom", "&Custom", false, false, ""},
        {"mnuFlip", "&Mirror/Flip", true, false, ""},
        {"mnuFlipVertical", "&Vertical", true, false, ""},
        {"mnuFlipHorizontal", "&Horizontal", true, false, ""},
        {"mnuRotate", "Ro&tate", true, false, ""},
        {"mnuRotate90", "&90", true, false, ""},
        {"mnuRotate180", "&180", true, false, ""},
        {"mnuRotate270", "&270", true, false, ""},
        {"mnuEdit", "&Edit", true, false, ""},
        {"mnuCopy", "&Copy", true, false, "Ctrl+C"},
        {"mnuHelp", "&Help", true, false, ""},
        {"mnuManual", "&Manual", true, false, "F1"},
        {"mnuAbout", "&About Tarnvel", true, false, ""},
    };
    for (const MenuDesign& design : designs) {
        runtime::MenuItem* item = nullptr;
        for (const auto& menu : form->Menus()) {
            if ((item = menu->Find(design.name))) break;
        }
        ASSERT_NE(item, nullptr) << design.name;
        EXPECT_EQ(item->Caption(), design.caption) << design.name;
        EXPECT_EQ(item->Enabled(), design.enabled) << design.name;
        EXPECT_EQ(item->Checked(), design.checked) << design.name;
        EXPECT_EQ(item->Shortcut(), design.shortcut) << design.name;
    }
    std::vector<std::string> bar;
    for (const auto& menu : form->Menus()) bar.push_back(menu->Name());
    EXPECT_EQ(bar, (std::vector<std::string>{"mnuFile", "mnuGrab", "mnuImage", "mnuEdit", "mnuHelp"}));
}

// Every item can be reached from the keyboard: one access key each, no two
// alike among the items of one menu.
void ExpectDistinctAccessKeys(const std::string& menuName, const std::vector<std::unique_ptr<runtime::MenuItem>>& items) {
    std::set<char> keys;
    for (const auto& item : items) {
        const std::string& caption = item->Caption();
        const std::size_t mark = caption.find('&');
        ASSERT_NE(mark, std::string::npos) << item->Name() << " has no access key";
        ASSERT_LT(mark + 1, caption.size()) << item->Name();
        EXPECT_EQ(caption.find('&', mark + 1), std::string::npos) << item->Name() << " has two";
        const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[mark + 1])));
        EXPECT_TRUE(keys.insert(key).second) << item->Name() << " shares '" << key << "' in " << menuName;
        ExpectDistinctAccessKeys(item->Name(), item->Items());
    }
}

TEST_F(LayoutTest, EveryMenuItemHasItsOwnAccessKey) { ExpectDistinctAccessKeys("the menu bar", form->Menus()); }

TEST_F(LayoutTest, DisabledMenuItemsCannotBeChosen) {
    for (runtime::MenuItem* item : {&form->mnuDefinedSize, &form->mnuActiveWindow, &form->mnuZoomCustom}) {
        testsupport::ChooseMenu(*item);
        EXPECT_TRUE(form->IsLoaded()) << item->Name();
        EXPECT_FALSE(form->pic1.Visible()) << item->Name();
    }
}

TEST_F(LayoutTest, AboutTwiceStaysAtItsSizeAndOkHidesIt) {
    testsupport::Click(form->Image6);
    testsupport::Click(form->Image6);
    EXPECT_TRUE(form->Frame1.Visible());
    EXPECT_FLOAT_EQ(form->Frame1.Width(), 6975);
    EXPECT_FLOAT_EQ(form->Frame1.Height(), 2235);
    EXPECT_TRUE(form->Label5.Visible());

    testsupport::Click(form->Label5);
    EXPECT_FALSE(form->Frame1.Visible());
    EXPECT_TRUE(form->IsLoaded());
}

TEST_F(LayoutTest, AboutPanelShowsTheVersionAndTheAddressWithoutScheme) {
    EXPECT_EQ(form->Label1.Caption().rfind("Tarnvel Version ", 0), 0u) << form->Label1.Caption();
    EXPECT_GT(form->Label1.Caption().size(), std::string("Tarnvel Version ").size());
    const std::string& address = form->Label9.Caption();
    EXPECT_EQ(address.find("://"), std::string::npos) << address;
    EXPECT_NE(address.find('.'), std::string::npos) << address;

    // The right-aligned address is not cut off at its left end.
    testsupport::Click(form->Image6);
    const testsupport::ScreenPixels link = testsupport::GrabOnScreen(form->Label9);
    int32_t inked = 0;
    for (int32_t y = 0; y < link.height; ++y) {
        for (int32_t x = 0; x < link.width; ++x) {
            if (link.At(x, y) != 0x00FF0000u) continue;
            ++inked;
            EXPECT_GT(x, 2) << "glyph pixel at the left edge, row " << y;
        }
    }
    EXPECT_GT(inked, 30);
}

TEST_F(LayoutTest, ToolbarItemsCarryTheirTooltipsAndTheHandPointer) {
    const std::pair<runtime::Control*, const char*> items[] = {
        {&form->Image1, "Exit/Close Tarnvel"},  {&form->Label15, ""},
        {&form->Image2, "Save the grabbed image"}, {&form->Label16, "Grab a selected area"},
        {&form->Label17, "Grab the whole screen/display"}, {&form->Image4, "Clear the picture window"},
        {&form->Image7, ""}, {&form->Image5, "Help"}, {&form->Image6, "About"},
    };
    for (const auto& [control, toolTip] : items) {
        EXPECT_EQ(control->ToolTipText(), toolTip) << control->Name();
        EXPECT_EQ(control->MousePointer(), runtime::PointerCustom) << control->Name();
        EXPECT_EQ(control->MouseIcon(), runtime::CanClickIcon) << control->Name();
    }
}

TEST_F(LayoutTest, WholeScreenButtonShowsItsFilledShapeThroughTheTransparentLabel) {
    // Shape4 lies at (1800, 180) in Frame2, which sits at (0, -80): its
    // middle is at (1950, 212) twips in the client area, (130, 14) pixels.
    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(*form);
    ASSERT_GT(shown.width, 140);
    EXPECT_EQ(shown.At(130, 14), 0x00C0C000u);
    // The About icon (a teal disc) is drawn where Image6 lies.
    const testsupport::ScreenPixels about = testsupport::GrabOnScreen(form->Image6);
    ASSERT_EQ(about.width, 24);
    EXPECT_EQ(about.At(4, 12), 0x008C9A1Cu);
}

}  // namespace
}  // namespace shelltest
