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
        EXPECT_FLOAT_EQ(form->toolbar.Width(), form->Width() - 140) << "window width asked: " << width;
        EXPECT_FLOAT_EQ(form->toolbar.Height(), 520);
    }
}

TEST_F(LayoutTest, WindowNarrowerThanTheShortfallKeepsTheStripAndGoesOn) {
    form->SetWidth(3000);
    testsupport::ProcessEvents();
    const float stripWidth = form->toolbar.Width();
    EXPECT_NO_THROW(form->SetWidth(90));
    testsupport::ProcessEvents();
    if (form->Width() >= 140) {
        EXPECT_FLOAT_EQ(form->toolbar.Width(), form->Width() - 140);
    } else {
        EXPECT_FLOAT_EQ(form->toolbar.Width(), stripWidth);
    }
    EXPECT_TRUE(form->IsLoaded());
}

TEST_F(LayoutTest, MinimizedWindowKeepsTheToolbarWidthUntilRestored) {
    form->SetWidth(8000);
    testsupport::ProcessEvents();
    const float stripWidth = form->toolbar.Width();
    ASSERT_FLOAT_EQ(stripWidth, form->Width() - 140);

    form->SetWindowState(runtime::WindowMinimized);
    testsupport::ProcessEvents();
    ASSERT_EQ(form->WindowState(), runtime::WindowMinimized);
    form->SetWidth(5000);
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->toolbar.Width(), stripWidth);

    form->SetWindowState(runtime::WindowNormal);
    testsupport::ProcessEvents();
    EXPECT_FLOAT_EQ(form->toolbar.Width(), form->Width() - 140);
}

TEST_F(LayoutTest, StartsWithAnEmptyHiddenViewAndHiddenPanels) {
    EXPECT_FALSE(form->pictureView.Visible());
    EXPECT_FALSE(form->pictureView.Picture());
    EXPECT_FLOAT_EQ(form->pictureView.Left(), -10);
    EXPECT_FLOAT_EQ(form->pictureView.Width(), 1);
    EXPECT_FLOAT_EQ(form->pictureView.Height(), 1);
    EXPECT_FALSE(form->aboutPanel.Visible());
    EXPECT_FALSE(form->tipsPanel.Visible());
    EXPECT_FALSE(form->sizeMaster.Visible());
    EXPECT_FALSE(form->originalGrab.Visible());
    EXPECT_FALSE(form->turnScratch.Visible());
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

// The File, Grab and Image items keep their captions and places; each has an
// access key, and the Edit and Help menus come after them.
TEST_F(LayoutTest, MenuItemsHaveTheirCaptionsAccessKeysShortcutsAndDesignStates) {
    const MenuDesign designs[] = {
        {"fileMenu", "&File", true, false, ""},
        {"saveAsItem", "Save &As", true, false, "Ctrl+S"},
        {"printMenu", "&Print", true, false, ""},
        {"printItem", "&Print", true, false, "Ctrl+P"},
        {"printToFitItem", "Print (page &size)", true, false, ""},
        {"exitItem", "E&xit", true, false, "Ctrl+Q"},
        {"grabMenu", "&Grab", true, false, ""},
        {"definedSizeItem", "&Defined Size…", true, false, ""},
        {"selectAreaItem", "&Select Area", true, false, ""},
        {"wholeScreenItem", "&Whole Screen", true, false, ""},
        // The test desktop keeps its windows to itself: nothing to find them by.
        {"activeWindowItem", "&Active Window", false, false, ""},
        {"pickWindowItem", "&Pick Window", false, false, ""},
        {"dragAreaItem", "D&rag Area", true, false, ""},
        {"delayMenu", "De&lay", true, false, ""},
        {"delayNoneItem", "&None", true, true, ""},
        {"delay1Item", "&1 s", true, false, ""},
        {"delay2Item", "&2 s", true, false, ""},
        {"delay3Item", "&3 s", true, false, ""},
        {"delay5Item", "&5 s", true, false, ""},
        {"delay10Item", "1&0 s", true, false, ""},
        {"hideTarnvelItem", "&Hide Tarnvel While Grabbing", true, false, ""},
        {"windowFramesItem", "Window &Frames", true, true, ""},
        {"stampGrabsItem", "S&tamp Grabs", true, true, ""},
        {"imageMenu", "&Image", true, false, ""},
        {"resetItem", "&Reset", true, false, ""},
        {"showBorderItem", "ShowImage&Border", true, true, ""},
        {"zoomMenu", "&Zoom", true, false, ""},
        {"zoomMinus50Item", "-5&0%", true, false, ""},
        {"zoomMinus25Item", "&-25%", true, false, ""},
        {"zoom25Item", "&25%", true, false, ""},
        {"zoom50Item", "&50%", true, false, ""},
        {"zoom100Item", "&100%", true, false, ""},
        {"zoomCustomItem", "&Custom…", true, false, ""},
        {"mirrorMenu", "&Mirror/Flip", true, false, ""},
        {"flipVerticalItem", "&Vertical", true, false, ""},
        {"flipHorizontalItem", "&Horizontal", true, false, ""},
        {"rotateMenu", "Ro&tate", true, false, ""},
        {"rotate90Item", "&90", true, false, ""},
        {"rotate180Item", "&180", true, false, ""},
        {"rotate270Item", "&270", true, false, ""},
        {"editMenu", "&Edit", true, false, ""},
        {"copyItem", "&Copy", true, false, "Ctrl+C"},
        {"helpMenu", "&Help", true, false, ""},
        {"manualItem", "&Manual", true, false, "F1"},
        {"aboutItem", "&About Tarnvel", true, false, ""},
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
    EXPECT_EQ(bar, (std::vector<std::string>{"fileMenu", "grabMenu", "imageMenu", "editMenu", "helpMenu"}));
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
    for (runtime::MenuItem* item : {&form->activeWindowItem, &form->pickWindowItem}) {
        testsupport::ChooseMenu(*item);
        EXPECT_TRUE(form->IsLoaded()) << item->Name();
        EXPECT_FALSE(form->pictureView.Visible()) << item->Name();
    }
}

// Greyed because the desktop hides its windows, the window grabs say so where the pointer rests.
TEST_F(LayoutTest, WindowGrabsGreyedForADesktopThatHidesItsWindowsSayWhy) {
    for (runtime::MenuItem* item : {&form->activeWindowItem, &form->pickWindowItem}) {
        EXPECT_FALSE(item->Enabled()) << item->Name();
        EXPECT_NE(item->ToolTipText().find("does not let Tarnvel find its windows"), std::string::npos) << item->Name();
    }
    EXPECT_EQ(form->wholeScreenItem.ToolTipText(), "");
}

TEST_F(LayoutTest, AboutTwiceStaysAtItsSizeAndOkHidesIt) {
    testsupport::Click(form->aboutIcon);
    testsupport::Click(form->aboutIcon);
    EXPECT_TRUE(form->aboutPanel.Visible());
    EXPECT_FLOAT_EQ(form->aboutPanel.Width(), 6975);
    EXPECT_FLOAT_EQ(form->aboutPanel.Height(), 2235);
    EXPECT_TRUE(form->aboutOkButton.Visible());

    testsupport::Click(form->aboutOkButton);
    EXPECT_FALSE(form->aboutPanel.Visible());
    EXPECT_TRUE(form->IsLoaded());
}

TEST_F(LayoutTest, AboutPanelShowsTheVersionAndTheAddressWithoutScheme) {
    EXPECT_EQ(form->versionLabel.Caption().rfind("Tarnvel Version ", 0), 0u) << form->versionLabel.Caption();
    EXPECT_GT(form->versionLabel.Caption().size(), std::string("Tarnvel Version ").size());
    const std::string& address = form->webAddressLink.Caption();
    EXPECT_EQ(address.find("://"), std::string::npos) << address;
    EXPECT_NE(address.find('.'), std::string::npos) << address;

    // The right-aligned address is not cut off at its left end.
    testsupport::Click(form->aboutIcon);
    const testsupport::ScreenPixels link = testsupport::GrabOnScreen(form->webAddressLink);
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
        {&form->exitIcon, "Exit/Close Tarnvel"},  {&form->exitLabel, ""},
        {&form->saveIcon, "Save the grabbed image"}, {&form->areaGrabButton, "Grab a selected area"},
        {&form->wholeScreenButton, "Grab the whole screen/display"}, {&form->clearIcon, "Clear the picture window"},
        {&form->rotateIcon, ""}, {&form->helpIcon, "Help"}, {&form->aboutIcon, "About"},
    };
    for (const auto& [control, toolTip] : items) {
        EXPECT_EQ(control->ToolTipText(), toolTip) << control->Name();
        EXPECT_EQ(control->MousePointer(), runtime::PointerCustom) << control->Name();
        EXPECT_EQ(control->MouseIcon(), runtime::CanClickIcon) << control->Name();
    }
}

TEST_F(LayoutTest, WholeScreenButtonShowsItsFilledShapeThroughTheTransparentLabel) {
    // wholeScreenPicture lies at (1800, 180) in toolbar, which sits at (0, -80): its
    // middle is at (1950, 212) twips in the client area, (130, 14) pixels.
    const testsupport::ScreenPixels shown = testsupport::GrabOnScreen(*form);
    ASSERT_GT(shown.width, 140);
    EXPECT_EQ(shown.At(130, 14), 0x00C0C000u);
    // The About icon (a teal disc) is drawn where aboutIcon lies.
    const testsupport::ScreenPixels about = testsupport::GrabOnScreen(form->aboutIcon);
    ASSERT_EQ(about.width, 24);
    EXPECT_EQ(about.At(4, 12), 0x008C9A1Cu);
}

}  // namespace
}  // namespace shelltest
