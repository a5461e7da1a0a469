// Menus: captions with access keys, enabled and checked states, submenus.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "runtime/detail/form_impl.h"
#include "runtime/detail/menu_impl.h"
#include "runtime/form.h"
#include "support/gui_test.h"

namespace {

class MenuForm : public runtime::Form {
public:
    // The handlers keep a reference to the caller's list, which must therefore outlive the form.
    explicit MenuForm(std::vector<std::string>& chosen) : Form("MenuForm") {
        SetClientSize(6000, 4500);
        mnuSaveAs.OnClick = [&chosen] { chosen.push_back("SaveAs"); };
        mnuPrintNormal.OnClick = [&chosen] { chosen.push_back("PrintNormal"); };
        mnuDefinedSize.SetEnabled(false);
        // The disabled item gets a handler as well, so that a choice wrongly let through would
        // show in the list.
        mnuDefinedSize.OnClick = [&chosen] { chosen.push_back("DefinedSize"); };
        mnuBorder.SetChecked(true);
        mnuBorder.OnClick = [this, &chosen] {
            chosen.push_back("Border");
            mnuBorder.SetChecked(!mnuBorder.Checked());
        };
    }
    // These initializers run from top to bottom before the constructor's body, so a menu must be
    // declared above the items added to it. The order of the AddMenu calls is also the order in
    // the menu bar.
    runtime::MenuItem& mnuFile = AddMenu("mnuFile", "&File");
    runtime::MenuItem& mnuSaveAs = mnuFile.Add("mnuSaveAs", "Save &As");
    runtime::MenuItem& mnuPrint = mnuFile.Add("mnuPrint", "&Print");
    runtime::MenuItem& mnuPrintNormal = mnuPrint.Add("mnuPrintNormal", "Print");
    runtime::MenuItem& mnuGrab = AddMenu("mnuGrab", "&Grab");
    runtime::MenuItem& mnuDefinedSize = mnuGrab.Add("mnuDefinedSize", "&Defined Size");
    runtime::MenuItem& mnuImage = AddMenu("mnuImage", "&Image");
    runtime::MenuItem& mnuBorder = mnuImage.Add("mnuBorder", "ShowImageBorder");
};

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MenuForm>(chosen);
        form->Show();
        testsupport::ProcessEvents();
    }
    void TearDown() override {
        form.reset();
        testsupport::ProcessEvents();
    }
    // Declared before the form, and so destroyed after it, because the form's handlers write here.
    std::vector<std::string> chosen;
    std::unique_ptr<MenuForm> form;
};

TEST_F(MenuTest, ChoosingRunsTheItemsClickAndSubmenusNest) {
    testsupport::ChooseMenu(form->mnuSaveAs);
    testsupport::ChooseMenu(form->mnuPrintNormal);
    EXPECT_EQ(chosen, (std::vector<std::string>{"SaveAs", "PrintNormal"}));
    EXPECT_EQ(form->FindMenu("mnuPrintNormal"), &form->mnuPrintNormal);
    ASSERT_NE(form->mnuPrint.Impl().SubmenuIfAny(), nullptr);
    // A nested menu hangs on the action of its parent item, so the toolkit's menu and the
    // runtime's must be the same object.
    EXPECT_EQ(form->mnuPrint.Impl().Action()->menu(), form->mnuPrint.Impl().SubmenuIfAny());
}

TEST_F(MenuTest, DisabledItemCannotBeChosen) {
    EXPECT_FALSE(form->mnuDefinedSize.Enabled());
    EXPECT_FALSE(form->mnuDefinedSize.Impl().Action()->isEnabled());
    testsupport::ChooseMenu(form->mnuDefinedSize);
    // Choosing directly in code must be refused as well, not just the choice made through the test
    // support.
    form->mnuDefinedSize.Choose();
    EXPECT_TRUE(chosen.empty());
    form->mnuDefinedSize.SetEnabled(true);
    testsupport::ChooseMenu(form->mnuDefinedSize);
    EXPECT_EQ(chosen, (std::vector<std::string>{"DefinedSize"}));
}

// A checkable Qt action flips its own state when triggered. Here a click alone must not change the
// check mark; the handler decides, and the item and its action have to agree afterwards.
TEST_F(MenuTest, CheckedStateIsTheProgramsToChange) {
    QAction* action = form->mnuBorder.Impl().Action();
    EXPECT_TRUE(action->isChecked());
    testsupport::ChooseMenu(form->mnuBorder);  // the handler unchecks it
    EXPECT_FALSE(form->mnuBorder.Checked());
    EXPECT_FALSE(action->isChecked());
    // This replaces the handler that flips the mark, so a flip seen after the next choice could
    // come only from the toolkit.
    form->mnuBorder.OnClick = [this] { chosen.push_back("Border kept"); };
    form->mnuBorder.SetChecked(true);
    testsupport::ChooseMenu(form->mnuBorder);  // a handler that leaves it: it stays checked
    EXPECT_TRUE(form->mnuBorder.Checked());
    EXPECT_TRUE(action->isChecked());
}

TEST_F(MenuTest, CaptionsKeepTheirAccessKeys) {
    // The ampersand must reach the toolkit intact, as it marks the access key.
    EXPECT_EQ(form->mnuFile.Impl().Action()->text().toStdString(), "&File");
    QMenuBar* bar = form->Impl().menuBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[2]->text().toStdString(), "&Image");
}

TEST_F(MenuTest, MenuBarLiesAboveTheClientArea) {
    QMenuBar* bar = form->Impl().menuBar;
    EXPECT_GT(bar->height(), 0);
    EXPECT_EQ(form->Impl().client->y(), bar->height());
    EXPECT_FLOAT_EQ(form->ScaleHeight(), 4500);  // the client area as designed
    const QMargins frame = form->Impl().FrameMargins();
    // The menu bar and the window frame are added outside the designed 4500 twips. A bar of 22
    // pixels without a frame would give 4500 + 22 x 15 = 4830.
    EXPECT_FLOAT_EQ(form->Height(), 4500 + (bar->height() + frame.top() + frame.bottom()) * 15.0f);
}

TEST_F(MenuTest, AltAndTheAccessKeyOpenTheMenuAndTheKeyChooses) {
    QWidget* window = form->Impl().window;
    // Access keys work in the active window, so it is activated, and the events run, before the
    // key is sent.
    window->activateWindow();
    testsupport::ProcessEvents();
    QTest::keyClick(window, Qt::Key_F, Qt::AltModifier);
    testsupport::ProcessEvents();
    QMenu* file = form->mnuFile.Impl().SubmenuIfAny();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->isVisible());
    // The open menu takes the keyboard, so the second key goes to it and not to the window. A is
    // the marked letter of "Save &As" and needs no Alt here.
    QTest::keyClick(file, Qt::Key_A);
    testsupport::ProcessEvents();
    EXPECT_EQ(chosen, (std::vector<std::string>{"SaveAs"}));
    EXPECT_FALSE(file->isVisible());
}

}  // namespace
