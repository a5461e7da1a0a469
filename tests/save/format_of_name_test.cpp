// Which format a file name asks for: only a real ending of its last part,
// in any case, chooses one.

#include <gtest/gtest.h>

#include <string>

#include "save/save_picture_file.h"

namespace {

using tarnvel::FileFormat;

struct NameCase {
    const char* name;
    FileFormat format;
};

class FormatOfNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FormatOfNameTest, OnlyARealEndingChoosesAFormat) {
    EXPECT_EQ(tarnvel::FormatOfName(GetParam().name), GetParam().format) << "'" << GetParam().name << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Names, FormatOfNameTest,
    testing::Values(
        // real endings, in any case
        NameCase{"a.PNG", FileFormat::Png}, NameCase{"shot.png", FileFormat::Png},
        NameCase{"b.JpEg", FileFormat::Jpeg}, NameCase{"b.jpg", FileFormat::Jpeg},
        NameCase{"c.bmp", FileFormat::Bmp}, NameCase{"/tmp/grabs/c.BMP", FileFormat::Bmp},
        NameCase{"two..png", FileFormat::Png}, NameCase{"some.folder/shot.png", FileFormat::Png},
        NameCase{"../up.jpeg", FileFormat::Jpeg},
        // the letters of a format without its dot
        NameCase{"png", FileFormat::Unknown}, NameCase{"notes.xjpg", FileFormat::Unknown},
        NameCase{"report.webmbmp", FileFormat::Unknown}, NameCase{"mybmp", FileFormat::Unknown},
        // a hidden file's name has no ending, in a folder or not
        NameCase{".png", FileFormat::Unknown}, NameCase{"grabs/.png", FileFormat::Unknown},
        // a folder, a dot in a folder's name only, a dot and nothing after it
        NameCase{"dir.png/", FileFormat::Unknown}, NameCase{"shots.png/picture", FileFormat::Unknown},
        NameCase{"shot.", FileFormat::Unknown}, NameCase{"shot.png.txt", FileFormat::Unknown},
        NameCase{"", FileFormat::Unknown}));

}  // namespace
