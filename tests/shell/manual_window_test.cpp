// The manual window: the build's manual with every picture it names, links
// inside it followed in the window, links to the web handed to the desktop's
// opener as one argument, and a message when there is no opener.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/document_window.h"
#include "support/gui_test.h"
#include "support/path_override.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

// Opens the build's manual in a DocumentWindow and works on the QTextBrowser inside it, which is
// found among the visible top-level widgets. Links are followed by emitting anchorClicked, so no
// test has to find the link's place on the screen. For web links PATH decides whether a fake
// xdg-open or none is found, and the outcome is read from the file it wrote or from the message
// box. Without TARNVEL_BUILD_DIR the path is empty and SetUp fails at its first check.
std::string ManualPath() {
    const char* build = std::getenv("TARNVEL_BUILD_DIR");
    return build ? std::string(build) + "/docs/manual.html" : std::string();
}

QTextBrowser* ShownBrowser() {
    // Takes the first visible window that has a QTextBrowser named "document", and gives null when
    // there is none; with two such windows open the order of the list would decide.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            if (auto* browser = widget->findChild<QTextBrowser*>(QStringLiteral("document"))) return browser;
    return nullptr;
}

QWidget* ShownWindowOf(QTextBrowser* browser) { return browser ? browser->window() : nullptr; }

class ManualWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(ManualPath())) << ManualPath();
        ASSERT_TRUE(window.Open(ManualPath(), "Tarnvel Manual"));
        // A fixed size makes the visible part the same for each test; the search for the first
        // picture's colour sees no more than that part.
        ShownBrowser()->window()->resize(900, 760);
        testsupport::ProcessEvents();
        browser = ShownBrowser();
        ASSERT_NE(browser, nullptr);
    }
    runtime::DocumentWindow window;
    // Belongs to the widgets of the shown window and is not deleted here.
    QTextBrowser* browser = nullptr;
};

TEST_F(ManualWindowTest, ShowsTheManualUnderItsTitleWithEveryPicture) {
    EXPECT_EQ(ShownWindowOf(browser)->windowTitle(), QStringLiteral("Tarnvel Manual"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Tarnvel")));
    QFile html(QString::fromStdString(ManualPath()));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    // Captures the text between the quotes of src, and [^>]* keeps the match inside one tag: <img
    // alt="x" src="a.png"> gives a.png.
    const QRegularExpression image(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
    int pictures = 0;
    for (auto match = image.globalMatch(text); match.hasNext();) {
        const QString source = match.next().captured(1);
        // Asks the document itself, so a relative name is looked up the way the window looks it up
        // and not by the test's own rules.
        const QVariant loaded = browser->document()->resource(QTextDocument::ImageResource, QUrl(source));
        QImage picture = loaded.value<QImage>();
        // The resource may come as a decoded image or as the raw bytes of the file; the first try
        // gives a null image for bytes, which are then decoded here.
        if (picture.isNull()) picture = QImage::fromData(loaded.toByteArray());
        EXPECT_FALSE(picture.isNull()) << source.toStdString() << " is not shown";
        ++pictures;
    }
    // Without a lower bound, a pattern that matched nothing would skip the loop and pass.
    EXPECT_GE(pictures, 4);

    // and drawn: the first picture, the main window, shows the whole-screen button's teal
    const QImage drawn = browser->viewport()->grab().toImage();
    bool teal = false;
    // The mask drops the alpha byte, so an opaque 0xFF00C0C0 compares equal to 0x00C0C0. Both
    // loops stop at the first hit.
    for (int y = 0; y < drawn.height() && !teal; ++y)
        for (int x = 0; x < drawn.width() && !teal; ++x) teal = (drawn.pixel(x, y) & 0xFFFFFF) == 0x00C0C0;
    EXPECT_TRUE(teal) << "the first picture is not drawn in the window";
}

TEST_F(ManualWindowTest, InnerLinksMoveWithinTheWindow) {
    // Made small so that the manual is longer than the view and there is something to scroll.
    browser->resize(600, 300);
    testsupport::ProcessEvents();
    const QUrl start = browser->source();
    emit browser->anchorClicked(QUrl(QStringLiteral("#commandline")));
    testsupport::ProcessEvents();
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("commandline"));
    // With the fragment removed both addresses must be equal: the link moved within the document
    // and loaded no other.
    EXPECT_EQ(browser->source().adjusted(QUrl::RemoveFragment), start.adjusted(QUrl::RemoveFragment));
    EXPECT_GT(browser->verticalScrollBar()->value(), 0) << "the window did not scroll to the section";
}

using testsupport::PathOverride;

TEST_F(ManualWindowTest, WebLinksGoToTheDesktopsOpenerAsOneArgument) {
    const fs::path folder = fs::temp_directory_path() / ("tarnvel-manual-opener-" + std::to_string(getpid()));
    fs::create_directories(folder);
    {
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$#\" \"$1\" > \"$d/opened.part\" && mv \"$d/opened.part\" \"$d/opened\"\n";
    }
    fs::permissions(folder / "xdg-open", fs::perms::owner_all);
    {
        PathOverride path(folder.string() + ":/usr/bin:/bin");
        testsupport::MessageBoxAnswerer messages;
        // The space, the semicolon and $(...) would split the address or run a command if a shell
        // ever read it; as one argument they are plain characters.
        emit browser->anchorClicked(QUrl(QStringLiteral("https://www.tarnvel.example/a b;$(touch x)")));
        // The result is not checked here: if the wait runs out, count stays empty and the
        // comparison with "1" below fails.
        testsupport::WaitFor([&] { return fs::exists(folder / "opened"); });
        EXPECT_TRUE(messages.Messages().empty());
    }
    std::ifstream opened(folder / "opened");
    std::string count, address;
    std::getline(opened, count);
    std::getline(opened, address);
    EXPECT_EQ(count, "1");
    // Compared only up to the space, because QUrl may write what follows in percent-encoded form.
    EXPECT_EQ(address.rfind("https://www.tarnvel.example/a", 0), 0u) << address;
    EXPECT_FALSE(fs::exists(folder / "x"));
    EXPECT_EQ(browser->source().scheme(), QStringLiteral("file")) << "the window stays on the manual";
    fs::remove_all(folder);
}

TEST_F(ManualWindowTest, AWebLinkWithoutAnOpenerSaysSoAndTheWindowStays) {
    const fs::path empty = fs::temp_directory_path() / ("tarnvel-no-opener-" + std::to_string(getpid()));
    fs::create_directories(empty);
    // PATH holds a single empty folder, so no xdg-open can be found, even where one is installed.
    PathOverride path(empty.string());
    testsupport::MessageBoxAnswerer messages;
    emit browser->anchorClicked(QUrl(QStringLiteral("https://www.tarnvel.example")));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("xdg-open"), std::string::npos);
    EXPECT_TRUE(ShownWindowOf(browser)->isVisible());
    fs::remove_all(empty);
}

// A plain TEST, because the fixture would first open the real manual; here the window has never
// shown anything when Open is refused.
TEST(ManualWindowOpenTest, AMissingManualIsRefused) {
    runtime::DocumentWindow window;
    EXPECT_FALSE(window.Open("/nonexistent/manual.html", "Tarnvel Manual"));
}

}  // namespace
