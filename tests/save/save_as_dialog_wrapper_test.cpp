// The dialog wrapper: its string routines, the flags and filter it hands over,
// and what it makes of the dialog's answer (given by a stand-in).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "comdlg/save_dialog_stand_in.h"
#include "numbers/numbers.h"
#include "save/save_dialog.h"

namespace {

using namespace std::string_literals;

const std::string kCommandFilter = "BMP Files (*.BMP)|*.BMP|JPEG Files (*.JPG)|*.JPG";
// The s suffix keeps the embedded NULs; a plain literal converted to std::string would end at the
// first one. Two NULs close the list after the last pattern.
const std::string kConvertedFilter = "BMP Files (*.BMP)\0*.BMP\0JPEG Files (*.JPG)\0*.JPG\0\0"s;

// The last case is 3 characters and 257 NULs, 260 in all, the size of the name buffers checked
// further down.
TEST(TrimAtFirstNul, KeepsWhatComesBeforeTheFirstNul) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"no nul", "no nul"},
        {"\0"s, ""},
        {"\0after"s, ""},
        {"C:\\shots\\a.jpg\0\0\0"s, "C:\\shots\\a.jpg"},
        {"one\0two\0"s, "one"},
        {"/x/" + std::string(257, '\0'), "/x/"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(tarnvel::TrimAtFirstNul(text), expected);
}

// Items count from 1, and each is two neighbouring entries, a description and a pattern, returned
// with one NUL between them. Item 2 of the converted filter therefore skips two entries and takes
// the next two. An index below 1 or past the end, or a filter without a NUL, gives an empty
// string.
TEST(FilterItem, ReturnsTheNumberedDescriptionAndPattern) {
    struct Case {
        std::string filter;
        int32_t index;
        std::string expected;
    };
    const Case cases[] = {
        {kConvertedFilter, 1, "BMP Files (*.BMP)\0*.BMP"s},
        {kConvertedFilter, 2, "JPEG Files (*.JPG)\0*.JPG"s},
        {kConvertedFilter, 3, "\0"s},  // the closing NUL, read as one more entry

        {kConvertedFilter, 4, ""},
        {kConvertedFilter, 0, ""},
        {kConvertedFilter, -1, ""},
        {"", 1, ""},
        {"no separator", 1, ""},
        {"Only\0*.a"s, 1, "Only\0*.a"s},  // the last entry runs to the end
        {"Only\0*.a"s, 2, ""},
        {"A\0*.a\0B\0*.b"s, 2, "B\0*.b"s},
        {"\0\0"s, 1, "\0"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnvel::FilterItem(c.filter, c.index), c.expected)
            << testing::PrintToString(c.filter) << " #" << c.index;
}

// Both | and : become a NUL, one for one, and two more NULs are appended. So "||" gives 2 + 2 = 4
// NULs, and "Drive C:|*.x" gains an empty entry where the colon and the bar stand side by side.
TEST(ConvertFilter, TurnsEverySeparatorIntoNulAndEndsWithTwo) {
    const std::pair<std::string, std::string> cases[] = {
        {kCommandFilter, kConvertedFilter},
        {"", "\0\0"s},
        {"A:*.a", "A\0*.a\0\0"s},        // a colon separates too
        {"Drive C:|*.x", "Drive C\0\0*.x\0\0"s},
        {"||", "\0\0\0\0"s},
    };
    for (const auto& [filter, expected] : cases) EXPECT_EQ(tarnvel::ConvertFilter(filter), expected) << filter;
}

// The expected values follow (dialogFlags & ~0x60) | 4, with 2 set as well when promptToOverwrite
// is true. For example, 0x1 | 0x8 | 0x800 is 0x809, and with 6 set it becomes 0x80F.
TEST(SaveDialogFlags, ClearsHookAndTemplateAndHidesTheReadOnlyBox) {
    struct Case {
        int32_t dialogFlags;
        bool promptToOverwrite;
        int32_t expected;
    };
    const Case cases[] = {
        {0, true, 6},                 // the command's values
        {0, false, 4},
        {0x20, true, 6},
        {0x40, false, 4},
        {0x60 | 0x2, false, 6},       // a prompt asked for in dialogFlags stays
        {0x1 | 0x8 | 0x800, true, 0x80F},
        {-1, true, ~0x60},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tarnvel::SaveDialogFlags(c.dialogFlags, c.promptToOverwrite), c.expected) << std::hex << c.dialogFlags;
}

// ShowSaveDialog with the command's arguments, the dialog answered by a stand-in.
class ShowSaveDialogCall : public testing::Test {
protected:
    bool Call(std::optional<comdlg::SaveDialogChoice> choice) {
        // Has to be in place before ShowSaveDialog runs, since the lambda supplies the dialog's
        // answer and records what it was handed.
        const comdlg::ScopedSaveDialogStandIn standIn(
            [&](const comdlg::OPENFILENAME& record, const comdlg::SaveDialogRequest& request) {
                // Copies the record's pointers but not the texts behind them, so those are read
                // here, during the call. Afterwards the tests look at the pointers only to see
                // whether they are null.
                seen = record;
                seenFilter = std::string(comdlg::ReadableBytes(record.lpstrFilter).data(),
                                         comdlg::ReadableBytes(record.lpstrFilter).size());
                seenFile = std::string(comdlg::ReadableBytes(record.lpstrFile).data(),
                                       comdlg::ReadableBytes(record.lpstrFile).size());
                seenFileTitle = std::string(comdlg::ReadableBytes(record.lpstrFileTitle).data(),
                                            comdlg::ReadableBytes(record.lpstrFileTitle).size());
                seenRequest = request;
                return choice;
            });
        // The members are input and output at once: the call rewrites fileName, fileTitle,
        // filters, filterIndex and dialogFlags, and the tests then check them.
        return tarnvel::ShowSaveDialog(fileName, fileTitle, true, filters, filterIndex, initialFolder, dialogTitle,
                                       "JPG", owner, dialogFlags);
    }

    std::string fileName, fileTitle, filters = kCommandFilter;
    int32_t filterIndex = 1, dialogFlags = 0;
    std::optional<std::string> initialFolder, dialogTitle;
    display::HWND owner{0x00C0FFEE};

    comdlg::OPENFILENAME seen{};
    std::string seenFilter, seenFile, seenFileTitle;
    std::optional<comdlg::SaveDialogRequest> seenRequest;
};

TEST_F(ShowSaveDialogCall, BuildsTheRecordFromZeros) {
    Call(std::nullopt);
    ASSERT_TRUE(seenRequest);
    EXPECT_EQ(seen.lStructSize, 76u);
    EXPECT_EQ(seen.hwndOwner, display::HWND(0x00C0FFEE));
    EXPECT_EQ(seen.hInstance, 0u);
    EXPECT_EQ(seenFilter, kConvertedFilter);
    EXPECT_FALSE(seen.lpstrCustomFilter);
    EXPECT_EQ(seen.nMaxCustFilter, 0u);
    EXPECT_EQ(seen.nFilterIndex, 1u);
    // An empty start name still hands over the whole 260-byte buffer, filled with NULs.
    EXPECT_EQ(seenFile, std::string(260, '\0'));
    EXPECT_EQ(seen.nMaxFile, 260u);
    EXPECT_EQ(seenFileTitle, std::string(260, '\0'));
    EXPECT_EQ(seen.nMaxFileTitle, 260u);
    EXPECT_FALSE(seen.lpstrInitialDir) << "a null string is a null pointer";
    EXPECT_FALSE(seen.lpstrTitle);
    // dialogFlags is 0 here; the 4 is set in any case and the 2 comes from the true that Call
    // passes for the overwrite prompt.
    EXPECT_EQ(seen.Flags, 6u);
    EXPECT_EQ(seen.nFileOffset, 0);
    EXPECT_EQ(seen.nFileExtension, 0);
    EXPECT_EQ(seenRequest->defaultExtension, "JPG");
    EXPECT_EQ(seen.lCustData, 0u);
    EXPECT_EQ(seen.lpfnHook, 0u);
    EXPECT_FALSE(seen.lpTemplateName);
}

TEST_F(ShowSaveDialogCall, GivesNoOwnerForMinusOneAndPassesStartValues) {
    owner = tarnvel::kNoOwnerWindow;
    fileName = "start.jpg";
    fileTitle = "start.jpg";
    initialFolder = "/srv/shots";
    dialogTitle = "Keep it";
    dialogFlags = 0x20 | 0x40;
    Call(std::nullopt);
    ASSERT_TRUE(seenRequest);
    EXPECT_FALSE(seen.hwndOwner);
    // 9 characters of name and 251 NULs fill the 260-byte buffer.
    EXPECT_EQ(seenFile, "start.jpg" + std::string(251, '\0'));
    EXPECT_EQ(seenFileTitle, "start.jpg" + std::string(251, '\0'));
    EXPECT_EQ(seenRequest->initialDir, "/srv/shots");
    EXPECT_EQ(seenRequest->title, "Keep it");
    EXPECT_EQ(seen.Flags, 6u);
}

// filterIndex starts at 1 and comes back as the chosen 2. filters shrinks from the whole command
// filter to the chosen item alone, in its NUL-separated form, and the title is the last part of
// the chosen path.
TEST_F(ShowSaveDialogCall, ReturnsTheChoice) {
    ASSERT_TRUE(Call(comdlg::SaveDialogChoice{"/home/u/shot.jpg", 2}));
    EXPECT_EQ(fileName, "/home/u/shot.jpg");
    EXPECT_EQ(fileTitle, "shot.jpg");
    EXPECT_EQ(filterIndex, 2);
    EXPECT_EQ(filters, "JPEG Files (*.JPG)\0*.JPG"s);
    EXPECT_EQ(dialogFlags, 6);
}

// A cancel clears the start values too: both names, the filter list, the index of 1 and the flags.
// A caller that needs them afterwards has to keep its own copies.
TEST_F(ShowSaveDialogCall, EmptiesEverythingOnCancel) {
    fileName = "start.jpg";
    fileTitle = "start.jpg";
    dialogFlags = 0x2;
    EXPECT_FALSE(Call(std::nullopt));
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(fileTitle, "");
    EXPECT_EQ(filters, "");
    EXPECT_EQ(filterIndex, 0);
    EXPECT_EQ(dialogFlags, 0);
}

TEST_F(ShowSaveDialogCall, TakesStartNamesOfAtMost260Characters) {
    fileName = std::string(260, 'a');
    EXPECT_FALSE(Call(std::nullopt));  // a full buffer is handed over; it has no room for a NUL
    // Set again because the cancelled call above emptied fileName. One character more than the
    // buffer holds raises an error instead of being cut off.
    fileName = std::string(261, 'a');
    EXPECT_THROW(Call(std::nullopt), platform::RuntimeError);
}

}  // namespace
