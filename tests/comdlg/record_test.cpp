// The 76-byte record and what GetSaveFileNameA reads from it and writes back,
// with a stand-in answering for the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "comdlg/comdlg.h"
#include "comdlg/save_dialog_stand_in.h"

namespace {

using namespace std::string_literals;

// The offsets fix the field widths too: lpstrFile at 28 is followed by nMaxFile at 32, so an
// address takes four bytes even where pointers take eight, and nFileOffset and nFileExtension take
// two bytes each.
TEST(OpenFileNameRecord, KeepsThe32BitLayout) {
    EXPECT_EQ(sizeof(comdlg::OPENFILENAME), 76u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, hwndOwner), 4u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrFilter), 12u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, nFilterIndex), 24u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrFile), 28u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, nMaxFile), 32u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrFileTitle), 36u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrInitialDir), 44u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrTitle), 48u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, Flags), 52u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, nFileOffset), 56u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, nFileExtension), 58u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpstrDefExt), 60u);
    EXPECT_EQ(offsetof(comdlg::OPENFILENAME, lpTemplateName), 72u);
}

// An address is good only for the life of the LentBuffer that gave it. The inner block ends both
// loans while the strings live on, so what is tested afterwards is the end of the loan, not of the
// memory.
TEST(LentBuffer, IsReachableOnlyWhileLent) {
    std::string writable = "abc";
    const std::string readOnly = "xyz";
    comdlg::BufferAddress writableAddress, readOnlyAddress;
    {
        const auto lentWritable = comdlg::LentBuffer::Writable(writable);
        const auto lentReadOnly = comdlg::LentBuffer::ReadOnly(readOnly);
        writableAddress = lentWritable.Address();
        readOnlyAddress = lentReadOnly.Address();
        ASSERT_TRUE(writableAddress);
        ASSERT_NE(writableAddress.value, readOnlyAddress.value);

        const auto bytes = comdlg::WritableBytes(writableAddress);
        // The range covers the string's characters without its terminating NUL, so readers must
        // also stop at the end of the range.
        ASSERT_EQ(bytes.size(), 3u);
        // The write reaches the caller's string itself; no copy lies between.
        bytes[1] = 'Q';
        EXPECT_EQ(writable, "aQc");
        EXPECT_EQ(std::string(comdlg::ReadableBytes(readOnlyAddress).data(), 3), "xyz");
        EXPECT_TRUE(comdlg::WritableBytes(readOnlyAddress).empty());
    }
    EXPECT_TRUE(comdlg::ReadableBytes(writableAddress).empty());
    EXPECT_TRUE(comdlg::ReadableBytes(readOnlyAddress).empty());
    EXPECT_TRUE(comdlg::ReadableBytes(comdlg::BufferAddress{}).empty());
    // An optional without a value lends nothing and gives the null address, which is how a record
    // field is left unset.
    const std::optional<std::string> none;
    EXPECT_FALSE(comdlg::LentBuffer::ReadOnly(none).Address());
}

// A record as a caller fills it, with its buffers lent for the test's life.
class SaveFileNameCall : public testing::Test {
protected:
    // The s suffix keeps the NULs inside the literal; built from a plain char pointer, the string
    // would end after the first description.
    std::string filter = "BMP Files (*.BMP)\0*.BMP\0JPEG Files (*.JPG)\0*.JPG\0\0"s;
    std::string file = std::string(260, '\0');
    std::string title = std::string(260, '\0');
    std::string defaultExtension = "JPG";
    // The loans are declared after the strings they lend, because members are destroyed in reverse
    // order and each loan must end before its string does.
    comdlg::LentBuffer lentFilter = comdlg::LentBuffer::ReadOnly(filter);
    comdlg::LentBuffer lentFile = comdlg::LentBuffer::Writable(file);
    comdlg::LentBuffer lentTitle = comdlg::LentBuffer::Writable(title);
    comdlg::LentBuffer lentDefaultExtension = comdlg::LentBuffer::ReadOnly(defaultExtension);
    // Zeroed, so the fields SetUp doesn't fill, such as the folder and the title, hold no address.
    comdlg::OPENFILENAME ofn{};

    void SetUp() override {
        ofn.lStructSize = 76;
        ofn.hwndOwner = display::HWND(0x1234);
        ofn.lpstrFilter = lentFilter.Address();
        ofn.nFilterIndex = 2;
        ofn.lpstrFile = lentFile.Address();
        ofn.nMaxFile = 260;
        ofn.lpstrFileTitle = lentTitle.Address();
        ofn.nMaxFileTitle = 260;
        // Two flags together: 2 is OFN_OVERWRITEPROMPT and 4 is OFN_HIDEREADONLY.
        ofn.Flags = 6;
        ofn.lpstrDefExt = lentDefaultExtension.Address();
    }

    // Answers with the choice and records what the dialog was asked.
    int32_t Answer(std::optional<comdlg::SaveDialogChoice> choice) {
        const comdlg::ScopedSaveDialogStandIn standIn(
            [&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest& request) {
                asked = request;
                return choice;
            });
        return comdlg::GetSaveFileNameA(&ofn);
    }
    // Stays empty when the call is refused before any dialog would appear, which the refusal tests
    // rely on.
    std::optional<comdlg::SaveDialogRequest> asked;
};

TEST_F(SaveFileNameCall, HandsTheRecordToTheDialog) {
    // No choice means that the user cancelled, and the call reports that as 0.
    ASSERT_EQ(Answer(std::nullopt), 0);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->owner, display::HWND(0x1234));
    ASSERT_EQ(asked->filters.size(), 2u);
    EXPECT_EQ(asked->filters[1].description, "JPEG Files (*.JPG)");
    EXPECT_EQ(asked->filters[1].pattern, "*.JPG");
    EXPECT_EQ(asked->filterIndex, 2);
    EXPECT_EQ(asked->initialFile, "");
    EXPECT_FALSE(asked->initialDir);
    EXPECT_FALSE(asked->title);
    EXPECT_EQ(asked->defaultExtension, "JPG");
    EXPECT_TRUE(asked->overwritePrompt);
    // One byte of the 260 is kept for the NUL.
    EXPECT_EQ(asked->maxFileBytes, 259u);
    // a cancel leaves the buffers as they were
    EXPECT_EQ(file, std::string(260, '\0'));
}

TEST_F(SaveFileNameCall, WritesTheChosenNameBackNulPadded) {
    file.replace(0, 3, "old");
    ASSERT_EQ(Answer(comdlg::SaveDialogChoice{"/home/u/shots/shot.jpg", 1}), 1);
    // The file buffer works both ways: its text up to the first NUL is the name the dialog starts
    // with, and the chosen path then replaces it.
    EXPECT_EQ(asked->initialFile, "old");
    EXPECT_EQ(file, "/home/u/shots/shot.jpg" + std::string(260 - 22, '\0'));
    EXPECT_EQ(title, "shot.jpg" + std::string(252, '\0'));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    // Both offsets count bytes from the start of the path: the last slash is at 13, so the name
    // starts at 14; the dot is at 18, so the extension starts at 19.
    EXPECT_EQ(ofn.nFileOffset, 14);
    EXPECT_EQ(ofn.nFileExtension, 19);
    EXPECT_EQ(ofn.Flags, 6u);
}

TEST_F(SaveFileNameCall, ANameWithoutExtensionHasNoExtensionOffset) {
    // The name ends in the letters bmp but has no dot, so they must not count as an extension.
    ASSERT_EQ(Answer(comdlg::SaveDialogChoice{"/shots/mybmp", 1}), 1);
    EXPECT_EQ(ofn.nFileOffset, 7);
    EXPECT_EQ(ofn.nFileExtension, 0);
}

TEST_F(SaveFileNameCall, RefusesANameThatDoesNotFit) {
    // 259 bytes and the NUL fit; one more would be cut short
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/" + std::string(258, 'a'), 1}), 1);
    // Cleared so that the comparison after the refused name shows that nothing was written.
    std::fill(file.begin(), file.end(), '\0');
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/" + std::string(259, 'a'), 1}), 0);
    EXPECT_EQ(file, std::string(260, '\0'));

    std::fill(file.begin(), file.end(), 'x');
    ofn.nMaxFile = 10;  // the record's size counts, even with a larger buffer lent
    // This path has 10 bytes and would need 11 with its NUL; the next one has 9 and fills nMaxFile
    // exactly.
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/tmp/a.jpg", 1}), 0);
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/tmp/a.jp", 1}), 1);
    EXPECT_EQ(file.substr(0, 10), "/tmp/a.jp"s + '\0');
    EXPECT_EQ(file[10], 'x') << "nothing written past nMaxFile";
}

TEST_F(SaveFileNameCall, RefusesARecordOfAnotherSizeWithoutShowingTheDialog) {
    // 75 and 77 lie on either side of the right size, so neither a smaller nor a larger record is
    // let through.
    for (const uint32_t size : {0u, 75u, 77u, 88u, 152u}) {
        ofn.lStructSize = size;
        asked.reset();
        EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/tmp/a.jpg", 1}), 0) << size;
        EXPECT_FALSE(asked) << size;
    }
}

TEST_F(SaveFileNameCall, RefusesMissingOrReadOnlyFileBuffers) {
    ofn.lpstrFile = comdlg::BufferAddress{};
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/tmp/a.jpg", 1}), 0);
    // A live address, but one lent for reading, so this covers a different refusal from the null
    // address above. Neither call may get as far as the dialog.
    ofn.lpstrFile = lentFilter.Address();  // read-only
    EXPECT_EQ(Answer(comdlg::SaveDialogChoice{"/tmp/a.jpg", 1}), 0);
    EXPECT_FALSE(asked);
}

TEST_F(SaveFileNameCall, ReadsTitleFolderAndStartNameUpToTheirNul) {
    const std::string folder = "/srv/shots\0ignored"s;
    // No NUL lies within the lent bytes here, so the text ends with the buffer; the folder above
    // ends at a NUL in its middle.
    const std::string caption = "Keep it";
    const auto lentFolder = comdlg::LentBuffer::ReadOnly(folder);
    const auto lentCaption = comdlg::LentBuffer::ReadOnly(caption);
    ofn.lpstrInitialDir = lentFolder.Address();
    ofn.lpstrTitle = lentCaption.Address();
    ofn.nFilterIndex = 9;  // past the list: the last entry
    // Without the bit of value 2 the dialog must not be told to ask before overwriting.
    ofn.Flags = 4;
    Answer(std::nullopt);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->initialDir, "/srv/shots");
    EXPECT_EQ(asked->title, "Keep it");
    EXPECT_EQ(asked->filterIndex, 2);
    EXPECT_FALSE(asked->overwritePrompt);
}

}  // namespace
