// The main window's layout rules: the toolbar strip follows the window's
// width, the menus have their design states, the About panel opens and closes.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
    // The test desktop lets the window be that narrow: the strip cannot be
    // 50 twips less than nothing, so it stays as it was.
    ASSERT_FLOAT_EQ(form->Width(), 90);
    EXPECT_FLOAT_EQ(form->toolbar.Width(), stripWidth);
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

// A caption as the menu shows it: the access key's mark left out.
std::string Shown(const std::string& caption) {
    std::string shown;
    for (const char c : caption)
        if (c != '&') shown += c;
    return shown;
}

void CollectItems(const std::vector<std::unique_ptr<runtime::MenuItem>>& items, std::vector<runtime::MenuItem*>& all) {
    for (const auto& item : items) {
        all.push_back(item.get());
        CollectItems(item->Items(), all);
    }
}

std::vector<runtime::MenuItem*> AllItems(tarnvel::MainWindow& form) {
    std::vector<runtime::MenuItem*> all;
    CollectItems(form.Menus(), all);
    return all;
}

TEST_F(LayoutTest, TheMenuBarReadsFileGrabImageEditHelp) {
    std::vector<std::string> bar;
    for (const auto& menu : form->Menus()) bar.push_back(Shown(menu->Caption()));
    EXPECT_EQ(bar, (std::vector<std::string>{"File", "Grab", "Image", "Edit", "Help"}));
}

// Greyed out: the window grabs, Drag Area and Include Pointer, as the test
// desktop finds no windows, follows no pointer over the screen and gives no
// picture of the pointer; everything else can be chosen. At the start the
// border is shown, no delay is chosen, window grabs take the frame and grabs
// are stamped: those four are ticked.
TEST_F(LayoutTest, OnlyTheItemsThatCannotWorkAreGreyedAndTheStartingChoicesAreTicked) {
    std::set<std::string> greyed, ticked;
    for (runtime::MenuItem* item : AllItems(*form)) {
        if (!item->Enabled()) greyed.insert(Shown(item->Caption()));
        if (item->Checked()) ticked.insert(Shown(item->Caption()));
    }
    EXPECT_EQ(greyed, (std::set<std::string>{"Active Window", "Pick Window", "Drag Area", "Include Pointer"}));
    EXPECT_EQ(ticked, (std::set<std::string>{"ShowImageBorder", "None", "Window Frames", "Stamp Grabs"}));
}

// The keys a user reads beside the items, each beside one item only.
TEST_F(LayoutTest, TheKeysShownBesideTheItemsAreEachShownOnce) {
    std::map<std::string, std::vector<std::string>> itemsOfKey;
    for (runtime::MenuItem* item : AllItems(*form))
        if (!item->Shortcut().empty()) itemsOfKey[item->Shortcut()].push_back(Shown(item->Caption()));
    const std::map<std::string, std::vector<std::string>> expected{
        {"Ctrl+S", {"Save As"}}, {"Ctrl+P", {"Print"}}, {"Ctrl+Q", {"Exit"}}, {"Ctrl+C", {"Copy"}}, {"F1", {"Manual"}}};
    EXPECT_EQ(itemsOfKey, expected);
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

TEST_F(LayoutTest, DragAreaGreyedForADesktopThatKeepsThePointerSaysWhy) {
    EXPECT_FALSE(form->dragAreaItem.Enabled());
    EXPECT_NE(form->dragAreaItem.ToolTipText().find("does not let Tarnvel follow the pointer"), std::string::npos);
    testsupport::ChooseMenu(form->dragAreaItem);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(form->pictureView.Visible());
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
