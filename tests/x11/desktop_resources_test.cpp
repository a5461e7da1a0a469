// The desktop's DPI as the X resources say it (what xrdb puts on the root window).

#include <gtest/gtest.h>

#include "support/comma_decimal_locale.h"
#include "x11/desktop_resources.h"

namespace {

using x11::DotsPerInchFromResources;

TEST(DesktopResources, ReadsXftDpi) {
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("Xft.dpi:\t192\n"), 192);
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("*background:\tgrey\nXft.dpi: 144\nXft.hinting:\t1\n"), 144);
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("Xft.dpi:\t120.5"), 120.5) << "the last line needs no newline";
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("Xft.dpi: 96\nXft.dpi: 192\n"), 192) << "the last setting wins";
}

TEST(DesktopResources, NoSettingOrNonsenseIsNone) {
    for (const char* resources : {"", "Xft.antialias: 1\n", "Xft.dpi:\n", "Xft.dpi: big\n", "Xft.dpi: 0\n",
                                  "Xft.dpi: -96\n", "Xft.dpi: 192dpi\n", "Xft.dpix: 192\n", "MyXft.dpi: 192\n"}) {
        EXPECT_DOUBLE_EQ(DotsPerInchFromResources(resources), 0) << '"' << resources << '"';
    }
}

// The resources come from the X server with a point, whatever the locale
// the toolkit has set for the C library by the time they are read.
TEST(DesktopResources, ReadsAFractionWithAPointUnderADecimalComma) {
    const testsupport::CommaDecimalLocale german;
    ASSERT_TRUE(german.Made()) << german.Failure();
    const testsupport::ProcessInLocale inGerman(german);
    ASSERT_TRUE(inGerman.WritesDecimalComma()) << "the locale did not take";
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("Xft.dpi:\t120.5\n"), 120.5);
    EXPECT_DOUBLE_EQ(DotsPerInchFromResources("Xft.dpi:\t120,5\n"), 0) << "a comma is not xrdb's";
}

}  // namespace
