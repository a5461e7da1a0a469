// The keys shown in the menus choose their items, Escape closes the About
// panel, and Edit > Copy puts the view on the clipboard as PNG and BMP, read
// back by Qt's own decoders.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace shelltest {
namespace {

// Sends real key events to the main window and checks which menu item ran, what closed and what
// the clipboard holds. SetUp must find the visible top-level widget named MainWindow and make it
// active before a test calls Press, which sends its keys there. The shortcut test swaps the menu
// handlers for recorders, while the others let the form's own handlers run and read the result
// from the form, the message boxes or the clipboard.
class KeysAndClipboardTest : public MainWindowTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function; the wrapper ends this
        // one too, before it uses a desktop that may not be there.
        ASSERT_NO_FATAL_FAILURE(MainWindowTest::SetUp());
        PaintPattern(*desktop);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("MainWindow") && widget->isVisible()) window = widget;
        ASSERT_NE(window, nullptr);
        // Qt matches a shortcut against the active window, so without this the key presses could
        // reach the widget and still choose nothing.
        QApplication::setActiveWindow(window);
        window->setFocus();
        testsupport::ProcessEvents();
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
        testsupport::ProcessEvents();
    }

    QWidget* window = nullptr;
};

TEST_F(KeysAndClipboardTest, EachShortcutChoosesItsMenuItem) {
    struct Case {
        // A reference, so setting OnClick through the const array still changes the form's own
        // item.
        runtime::MenuItem& item;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {form->saveAsItem, Qt::Key_S, Qt::ControlModifier},
        {form->printItem, Qt::Key_P, Qt::ControlModifier},
        {form->copyItem, Qt::Key_C, Qt::ControlModifier},
        {form->exitItem, Qt::Key_Q, Qt::ControlModifier},
        {form->manualItem, Qt::Key_F1, Qt::NoModifier},
    };
    std::vector<std::string> chosen;
    // The recorders take the place of the real actions, so Ctrl+Q does not close the form halfway
    // through the loop. They hold references to chosen and to the elements of cases, which is why
    // the loop variable is a reference and not a copy.
    for (const Case& c : cases) c.item.OnClick = [&chosen, &c] { chosen.push_back(c.item.Name()); };
    for (const Case& c : cases) {
        const std::size_t before = chosen.size();
        Press(c.key, c.modifiers);
        // Exactly one more entry is wanted: a key that does nothing fails here, and so does one
        // that fires its item twice.
        ASSERT_EQ(chosen.size(), before + 1) << c.item.Name() << " was not chosen by its key";
        EXPECT_EQ(chosen.back(), c.item.Name());
    }
    // a key of no item chooses nothing
    Press(Qt::Key_S, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(chosen.size(), std::size(cases));
}

TEST_F(KeysAndClipboardTest, CtrlQClosesTheWindowAndEscapeClosesOnlyTheAboutPanel) {
    testsupport::Click(form->aboutIcon);
    ASSERT_TRUE(form->aboutPanel.Visible());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(form->aboutPanel.Visible());
    Press(Qt::Key_Escape);  // nothing more to close
    EXPECT_TRUE(form->IsLoaded());

    Press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(KeysAndClipboardTest, CopyPutsTheViewAsItShowsOnTheClipboardAsPngAndBmp) {
    form->GrabWholeScreen();
    // as a zoom leaves it: the view larger than the grab, drawn anew
    testsupport::ChooseMenu(form->zoom50Item);
    const ole::PictureRef shown = form->pictureView.Image();
    const PicturePixels expected = ReadPicture(shown);
    // Guards the test itself: if the zoom had no effect, copying the plain grab instead of the
    // shown view would pass unnoticed.
    ASSERT_GT(expected.width, desktop->Width());

    // Emptied first, so that whatever is read below was put there by this copy.
    QApplication::clipboard()->clear();
    testsupport::MessageBoxAnswerer messages;
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(messages.Messages().empty());

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    for (const char* format : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(data->hasFormat(QString::fromLatin1(format)));
        const QImage image = QImage::fromData(data->data(QString::fromLatin1(format)),
                                              std::string(format) == "image/png" ? "PNG" : "BMP");
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), expected.width);
        ASSERT_EQ(image.height(), expected.height);
        // Samples every seventh row and every fifth column, about one pixel in 35, which keeps the
        // loop short on a zoomed picture.
        for (int32_t y = 0; y < expected.height; y += 7)
            for (int32_t x = 0; x < expected.width; x += 5) {
                const QRgb pixel = image.pixel(x, y);
                ASSERT_EQ(gdi::RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), expected.At(x, y)) << x << "," << y;
            }
    }
    EXPECT_EQ(data->data("image/png").left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(KeysAndClipboardTest, CopyWithNothingGrabbedSaysSoAndLeavesTheClipboard) {
    auto* before = new QMimeData;
    before->setText(QStringLiteral("what was there"));
    // The clipboard takes ownership of the QMimeData, so the test does not delete it.
    QApplication::clipboard()->setMimeData(before);
    testsupport::MessageBoxAnswerer messages;
    testsupport::ChooseMenu(form->copyItem);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("nothing to copy"), std::string::npos) << messages.Messages()[0].text;
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("what was there"));
}

}  // namespace
}  // namespace shelltest
