// The filter list as the dialog reads it, the extension it appends and the
// case-blind patterns it matches names with.
#include <gtest/gtest.h>

#include <string>

#include "comdlg/save_dialog_request.h"

namespace {

using namespace std::string_literals;

TEST(ReadFilterPairs, TakesPairsUpToTheEmptyDescription) {
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Case cases[] = {
        {"BMP Files (*.BMP)\0*.BMP\0JPEG Files (*.JPG)\0*.JPG\0\0"s,
         {{"BMP Files (*.BMP)", "*.BMP"}, {"JPEG Files (*.JPG)", "*.JPG"}}},
        {""s, {}},
        {"\0\0"s, {}},
        // what follows the end of the list is not read
        {"A\0*.a\0\0B\0*.b\0\0"s, {{"A", "*.a"}}},
        // a list cut short by the buffer's end still gives what it holds
        {"A\0*.a\0B"s, {{"A", "*.a"}, {"B", ""}}},
        {"Images\0*.BMP;*.JPG\0\0"s, {{"Images", "*.BMP;*.JPG"}}},
    };
    for (const Case& c : cases) {
        const auto entries = comdlg::ReadFilterPairs(c.bytes);
        ASSERT_EQ(entries.size(), c.entries.size()) << testing::PrintToString(c.bytes);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].description, c.entries[i].first);
            EXPECT_EQ(entries[i].pattern, c.entries[i].second);
        }
    }
}

TEST(ExtensionToAppend, IsTheEntrysOwnElseTheDefault) {
    struct Case {
        std::string pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"*.BMP", "BMP"},       {"*.jpg;*.jpeg", "jpg"}, {" *.JPG ", "JPG"}, {"*.*", "DEF"},
        {"*", "DEF"},           {"shot.*", "DEF"},       {"*.j?g", "DEF"},   {"", "DEF"},
        {"name.BMP", "DEF"},    {"*.", "DEF"},
    };
    for (const Case& c : cases) {
        const comdlg::FilterEntry entry{"Files", c.pattern};
        EXPECT_EQ(comdlg::ExtensionToAppend(&entry, "DEF"), c.expected) << c.pattern;
    }
    EXPECT_EQ(comdlg::ExtensionToAppend(nullptr, "JPG"), "JPG");
}

TEST(CaseBlindPatterns, MatchLettersInEitherCase) {
    struct Case {
        std::string pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"*.BMP", "*.[Bb][Mm][Pp]"},
        {"*.jpg;*.JPEG", "*.[Jj][Pp][Gg] *.[Jj][Pp][Ee][Gg]"},
        {"*.*", "*.*"},
        {"*.7z", "*.7[Zz]"},
        {"", ""},
        {" *.a ; ", "*.[Aa]"},
        {"*.\xc3\xa9", "*.\xc3\xa9"},  // bytes of a UTF-8 letter stay as they are
    };
    for (const Case& c : cases) EXPECT_EQ(comdlg::CaseBlindPatterns(c.pattern), c.expected) << c.pattern;
}

}  // namespace
