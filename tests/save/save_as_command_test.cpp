// The Save As command on a view like the main window's, the real dialog
// answered as a user would; the files read back by djpeg and ImageMagick.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "comdlg/save_dialog_stand_in.h"
#include "dialog_driver.h"
#include "gdi/gdi.h"
#include "ole/picture.h"
#include "runtime/app.h"
#include "runtime/form.h"
#include "runtime/message_box.h"
#include "runtime/picture_box.h"
#include "save/save_image_as.h"
#include "save_as_decoded_file.h"
#include "support/gui_test.h"

namespace {

namespace fs = std::filesystem;
using saveastest::DecodedImage;
using saveastest::Decoder;

constexpr float kTwips = 15.0f;  // per pixel on the test desktop

// Red top left, green top right, blue bottom left, white bottom right, with a
// light ramp so no two rows are alike: a file upside down or mirrored shows.
gdi::COLORREF Quarters(int32_t width, int32_t height, int32_t x, int32_t y) {
    // A COLORREF has red in its low byte, then green, then blue, so 0x000000F0 is red. For 64 by
    // 48 the quarters meet at x 32 and y 24.
    const bool top = y < height / 2, left = x < width / 2;
    // Runs from 0 to 15 and starts again every 16 rows. It goes into a channel that is empty in
    // the coloured quarters: row 5 at the top left gives 0x000005F0. In the white quarter it is
    // subtracted from red, at least 0xE1 there, so nothing borrows from green.
    const uint32_t ramp = static_cast<uint32_t>(y % 16);
    if (top && left) return 0x000000F0u + (ramp << 8);
    if (top) return 0x0000F000u + ramp;
    if (left) return 0x00F00000u + (ramp << 8);
    return 0x00F0F0F0u - ramp;
}

// A window holding a view box set up as the main window's pictureView.
class SaveImageAsCommand : public testing::Test {
protected:
    void SetUp() override {
        // The tests look for their files in this folder, so without it none of them may run.
        ASSERT_TRUE(scratch.isValid());
        pictureView.SetAutoRedraw(true);
        // Set before the picture, so that the client area takes the picture's 64 by 48 pixels, the
        // size the tests without a zoom expect.
        pictureView.SetAutoSize(true);
        pictureView.SetBorderStyle(1);
        pictureView.SetBackColor(0x00FFFFFF);
        pictureView.Move(240, 600);
        form->SetClientSize(9000, 6000);
        form->Show();
        pictureView.SetPicture(testsupport::MakePicture(64, 48, [](int32_t x, int32_t y) { return Quarters(64, 48, x, y); }));
    }
    void TearDown() override {
        // Unloaded and its events handled while the members are still alive; the form itself is
        // destroyed with the fixture.
        form->Unload();
        testsupport::ProcessEvents();
    }

    // As a zoom leaves it: the client 1.5 times the grab, painted scaled.
    void ZoomView() {
        // After this the view shows 96 by 72 pixels while its picture is still the 64 by 48 grab,
        // so a saved file's size tells which of the two was written.
        const ole::PictureRef grab = pictureView.Picture();
        // The width includes a border of one pixel on either side: 98 pixels, or 1470 twips, leave
        // a client of 96.
        pictureView.SetWidth((96 + 2) * kTwips);
        pictureView.SetHeight((72 + 2) * kTwips);
        pictureView.PaintPicture(grab, 0, 0, pictureView.ScaleWidth(), pictureView.ScaleHeight());
        ASSERT_EQ(pictureView.ClientWidthPixels(), 96);
        ASSERT_EQ(pictureView.ClientHeightPixels(), 72);
    }

    // Row by row from the top, so the pixel at x, y has the index y * width + x.
    std::vector<gdi::COLORREF> ViewPixels() const {
        std::vector<gdi::COLORREF> pixels;
        for (int32_t y = 0; y < pictureView.ClientHeightPixels(); ++y)
            for (int32_t x = 0; x < pictureView.ClientWidthPixels(); ++x) pixels.push_back(gdi::GetPixel(pictureView.hDC(), x, y));
        return pixels;
    }

    // The dialog and the message boxes open and close inside this call, so whatever answers them
    // has to be set up before it.
    void Save() { tarnvel::SaveImageAs(pictureView, form->hWnd()); }

    std::string Folder() const { return scratch.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        // Names come in no particular order; a test that expects more than one has to sort them.
        for (const auto& entry : fs::directory_iterator(Folder())) names.push_back(entry.path().filename().string());
        return names;
    }
    std::optional<DecodedImage> Decoded(Decoder decoder, const std::string& path) {
        return saveastest::Decode(decoder, path, decodeScratch.path().toStdString());
    }

    QTemporaryDir scratch;
    // Apart from scratch, so that what decoding writes does not turn up in FilesInFolder.
    QTemporaryDir decodeScratch;
    std::unique_ptr<runtime::Form> form = std::make_unique<runtime::Form>("MainWindow");
    // Refers to a box added to the form, so it has to be declared after the form.
    runtime::PictureBox& pictureView = form->Add<runtime::PictureBox>("pictureView");
};

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }
// The largest difference in one channel, not the sum: 0x000000F0 against 0x000500E8 gives 8.
int Difference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (const int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Channel(a, shift) - Channel(b, shift)));
    return worst;
}

TEST_F(SaveImageAsCommand, SavesAJpgNameAsJpegOfTheViewAsShown) {
    ZoomView();
    // Taken before the save, as the JPEG branch replaces the view's picture.
    const std::vector<gdi::COLORREF> shown = ViewPixels();
    comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), "shot.jpg");
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());

    // Two independent decoders, so that a file only one of them tolerates does not pass.
    for (const Decoder decoder : {Decoder::Djpeg, Decoder::ImageMagick}) {
        const auto image = Decoded(decoder, Path("shot.jpg"));
        ASSERT_TRUE(image) << "not a JPEG the decoder reads";
        // The loops index the shown pixels with a width of 96, so a wrong size has to stop the
        // test here.
        ASSERT_EQ(image->width, 96);
        ASSERT_EQ(image->height, 72);
        // JPEG loses detail, so colours are compared with a tolerance, here 24 of 255.
        EXPECT_LE(Difference(image->At(0, 0), shown[0]), 24) << "top-left pixel";
        double total = 0;
        int worst = 0;
        for (int32_t y = 0; y < 72; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                const int difference = Difference(image->At(x, y), shown[static_cast<std::size_t>(y) * 96 + x]);
                total += difference;
                // away from the quarters' edges a JPEG at quality 90 stays close
                if (std::abs(x - 48) > 4 && std::abs(y - 36) > 4) worst = std::max(worst, difference);
            }
        // The average covers all 6912 pixels, the edges between the quarters included, which the
        // worst value leaves out.
        EXPECT_LE(total / (96 * 72), 6.0);
        // A flipped or mirrored image would put one quarter's colour on another and differ by more
        // than 200 in some channel.
        EXPECT_LE(worst, 24) << "upright, not mirrored";
    }
    // the view shows the same image, now held as its picture
    EXPECT_EQ(ViewPixels(), shown);
    ASSERT_TRUE(pictureView.Picture());
    // The picture was the 64 by 48 grab before the save; now it has the size of the view as shown.
    EXPECT_EQ(testsupport::PictureSize(pictureView.Picture()).width, 96);
    EXPECT_EQ(testsupport::PicturePixel(pictureView.Picture(), 95, 71), shown.back());
}

TEST_F(SaveImageAsCommand, SavesABmpNameInAnyCaseAsTheViewPixelForPixel) {
    ZoomView();
    const std::vector<gdi::COLORREF> shown = ViewPixels();
    // Holding a reference keeps the old picture alive, so its address cannot be reused and the
    // comparison of pointers below means what it says.
    const ole::PictureRef pictureBefore = pictureView.Picture();
    comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), "SHOT.Bmp");
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());

    const auto image = Decoded(Decoder::ImageMagick, Path("SHOT.Bmp"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 96);
    ASSERT_EQ(image->height, 72);
    for (int32_t y = 0; y < 72; ++y)
        for (int32_t x = 0; x < 96; ++x)
            ASSERT_EQ(image->At(x, y), shown[static_cast<std::size_t>(y) * 96 + x]) << x << "," << y;
    EXPECT_EQ(saveastest::FileBytes(Path("SHOT.Bmp")).substr(0, 2), "BM");
    EXPECT_EQ(pictureView.Picture().get(), pictureBefore.get()) << "the BMP branch leaves the picture alone";
}

TEST_F(SaveImageAsCommand, SavesANameEndingInBmpWithoutADotAsBmpUnderExactlyThatPath) {
    // the real dialog would add an extension; the platform's may not
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({Path("mybmp"), 1});
    });
    const std::vector<gdi::COLORREF> shown = ViewPixels();
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());
    // One entry with exactly this name: no extension was added and no temporary file stayed
    // behind.
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"mybmp"});
    const auto image = Decoded(Decoder::ImageMagick, Path("mybmp"));
    ASSERT_TRUE(image);
    // The view was not zoomed here, so the size is that of the picture.
    ASSERT_EQ(image->width, 64);
    EXPECT_EQ(image->At(63, 47), shown.back());
    EXPECT_EQ(image->At(0, 0), shown.front());
}

// A platform dialog that gives a name without any dot back as it was typed:
// the file type chosen in the dialog decides, never the name's last letters.
TEST_F(SaveImageAsCommand, ANameWithoutAnyDotIsSavedAsTheChosenFileType) {
    struct Case {
        const char* name;
        int32_t filterIndex;  // BMP, JPEG, PNG
        std::string magic;
    };
    // In mypng and screenjpg the last letters name another format than the chosen type, so going
    // by the letters would write the wrong signature.
    const Case cases[] = {
        {"mypng", 1, "BM"},
        {"shot", 3, std::string("\x89PNG", 4)},
        {"screenjpg", 3, std::string("\x89PNG", 4)},
        {"picture", 2, std::string("\xFF\xD8", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
            return std::optional<comdlg::SaveDialogChoice>({Path(c.name), c.filterIndex});
        });
        testsupport::MessageBoxAnswerer messages;
        Save();
        EXPECT_TRUE(messages.Messages().empty());
        // Compares as many bytes as the signature has; decoding the file afterwards shows that the
        // rest fits it.
        EXPECT_EQ(saveastest::FileBytes(Path(c.name)).substr(0, c.magic.size()), c.magic);
        const auto image = Decoded(Decoder::ImageMagick, Path(c.name));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 64);
        EXPECT_EQ(image->height, 48);
    }
}

// A hidden file's name alone has no ending, and it has a dot: no file type
// the dialog offers is meant, so nothing is written. (The toolkit's own
// dialog does not always take the name; a platform's may.)
TEST_F(SaveImageAsCommand, AHiddenFilesNameAloneIsNotSaved) {
    // The type given is PNG, the very letters of the name, and still nothing may be written.
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({Path(".png"), 3});
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    // Ends the test if there is no message, since front() needs one.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages().front().text,
              "Only BMP, JPG and PNG files can be saved. Nothing was written to '" + Path(".png") + "'.");
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SaveImageAsCommand, SavesPngAndJpegNamesInTheirFormatsAsTheViewShows) {
    ZoomView();
    const std::vector<gdi::COLORREF> shown = ViewPixels();
    // Both rounds are compared with the pixels taken before the first save, so a save that altered
    // the view would show in the second.
    for (const std::string name : {"shot.png", "SHOT.Png"}) {
        comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), QString::fromStdString(name));
        testsupport::MessageBoxAnswerer messages;
        Save();
        EXPECT_TRUE(messages.Messages().empty()) << name;
        EXPECT_EQ(saveastest::FileBytes(Path(name)).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name;
        const auto image = Decoded(Decoder::ImageMagick, Path(name));
        ASSERT_TRUE(image) << name;
        ASSERT_EQ(image->width, 96);
        ASSERT_EQ(image->height, 72);
        // PNG is lossless too, hence equality without a tolerance.
        for (int32_t y = 0; y < 72; ++y)
            for (int32_t x = 0; x < 96; ++x)
                ASSERT_EQ(image->At(x, y), shown[static_cast<std::size_t>(y) * 96 + x]) << name << " " << x << "," << y;
    }
    // Last because this save replaces the view's picture; the check at the end shows that the view
    // still looks the same.
    comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), "shot.jpeg");
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());
    const auto jpeg = Decoded(Decoder::Djpeg, Path("shot.jpeg"));
    ASSERT_TRUE(jpeg) << ".jpeg is a JPEG";
    EXPECT_EQ(jpeg->width, 96);
    EXPECT_LE(Difference(jpeg->At(0, 0), shown[0]), 24);
    EXPECT_EQ(ViewPixels(), shown);
}

TEST_F(SaveImageAsCommand, OffersPngAfterTheTwoFirstFileTypes) {
    std::vector<comdlg::FilterEntry> offered;
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest& request) {
        // Copied out because the checks run after the dialog call has returned.
        offered = request.filters;
        // An empty answer stands for Cancel, so this Save ends without a file.
        return std::optional<comdlg::SaveDialogChoice>();
    });
    Save();
    // The order is part of the contract: the chosen type comes back as a number, so BMP, JPEG and
    // PNG must stay 1, 2 and 3.
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].description, "BMP Files (*.BMP)");
    EXPECT_EQ(offered[1].description, "JPEG Files (*.JPG)");
    EXPECT_EQ(offered[2].description, "PNG Files (*.PNG)");
    EXPECT_EQ(offered[2].pattern, "*.PNG");
}

TEST_F(SaveImageAsCommand, TheDialogOpensInTheFolderOfTheLastSave) {
    // A folder the fixture does not use, so a dialog that opened in some default place could not
    // match it.
    const QTemporaryDir other;
    comdlgtest::WhenSaveDialogOpensSaveAs(other.path(), "first.bmp");
    Save();
    // Stays empty if the dialog is never asked for, which is told apart from a request with an
    // empty folder.
    std::optional<std::string> openedIn;
    // Set up only now, because the first save has to go through the real dialog.
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest& request) {
        openedIn = request.initialDir;
        return std::optional<comdlg::SaveDialogChoice>();
    });
    Save();
    ASSERT_TRUE(openedIn);
    EXPECT_EQ(*openedIn, other.path().toStdString());
}

TEST_F(SaveImageAsCommand, WritesNothingForOtherNamesAndSaysSo) {
    // Letters that spell a format without its dot choose none.
    for (const std::string name : {"shot.gif", "shot.tiff", "shot.JPG.txt", "shot.", "notes.xjpg", "report.webmbmp"}) {
        comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), QString::fromStdString(name));
        testsupport::MessageBoxAnswerer messages;
        Save();
        ASSERT_EQ(messages.Messages().size(), 1u) << name;
        const testsupport::ShownMessage& shown = messages.Messages().front();
        EXPECT_EQ(shown.text, "Only BMP, JPG and PNG files can be saved. Nothing was written to '" + Path(name) + "'.");
        EXPECT_EQ(shown.icon, runtime::MsgExclamation);
        EXPECT_EQ(shown.caption, runtime::App().Title());
        // Holds in every round only because no earlier round wrote a file either.
        EXPECT_TRUE(FilesInFolder().empty()) << name;
    }
}

TEST_F(SaveImageAsCommand, CancelWritesNothingAndLeavesTheView) {
    ZoomView();
    const std::vector<gdi::COLORREF> shown = ViewPixels();
    const ole::PictureRef pictureBefore = pictureView.Picture();
    comdlgtest::WhenSaveDialogOpens([](QFileDialog& dialog) {
        // A name that could be saved is typed first, so it is Cancel and not a missing name that
        // prevents the file.
        comdlgtest::TypeFileName(dialog, "shot.jpg");
        comdlgtest::PressCancel(dialog);
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_EQ(ViewPixels(), shown);
    // A save as JPEG would have put a new picture here.
    EXPECT_EQ(pictureView.Picture().get(), pictureBefore.get());
}

TEST_F(SaveImageAsCommand, ReplacesAnExistingFileOnceTheUserAgrees) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the dialog looks at it.
    std::ofstream(Path("shot.jpg")) << "old";
    bool asked = false;
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        // Armed before Save is pressed, since the question whether to replace the file opens as a
        // result of that press.
        comdlgtest::WhenMessageBoxOpens([&](QMessageBox& box) {
            asked = true;
            comdlgtest::Press(box, QMessageBox::Yes);
        });
        dialog.setDirectory(scratch.path());
        comdlgtest::TypeFileName(dialog, "shot.jpg");
        comdlgtest::PressSave(dialog);
    });
    Save();
    EXPECT_TRUE(asked);
    // The old content is no JPEG, so decoding succeeds only if the file was really replaced.
    EXPECT_TRUE(Decoded(Decoder::Djpeg, Path("shot.jpg")));
}

// A save that fails says so and leaves the old file as it was.
struct FailingSave {
    std::string name;
};
// Inherits the window and the folders from the command's fixture and adds the file name as the
// parameter.
class SaveImageAsFailure : public SaveImageAsCommand, public testing::WithParamInterface<FailingSave> {};

TEST_P(SaveImageAsFailure, OntoAReadOnlyFile) {
    // refused for root too, who could write it anyway
    const std::string path = Path(GetParam().name);
    std::ofstream(path) << "the old file";
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::vector<gdi::COLORREF> shown = ViewPixels();

    std::vector<testsupport::ShownMessage> failures;
    // Each handler arms the next before it presses its button: the dialog leads to the question
    // about replacing, and Yes there leads to the failure message. Armed later, a box could open
    // with nobody to answer it.
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        comdlgtest::WhenMessageBoxOpens([&](QMessageBox& replace) {
            comdlgtest::WhenMessageBoxOpens([&](QMessageBox& failure) {
                // An icon other than the warning is recorded as 0, so the check on the icon below
                // fails for it.
                failures.push_back({failure.text().toStdString(), failure.windowTitle().toStdString(),
                                    failure.icon() == QMessageBox::Warning ? runtime::MsgExclamation : 0});
                comdlgtest::Press(failure, QMessageBox::Ok);
            });
            comdlgtest::Press(replace, QMessageBox::Yes);
        });
        dialog.setDirectory(scratch.path());
        comdlgtest::TypeFileName(dialog, QString::fromStdString(GetParam().name));
        comdlgtest::PressSave(dialog);
    });
    Save();
    testsupport::ProcessEvents();
    // Exactly one message: the failure is neither silent nor reported twice.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].text, "Failed to save the picture to the file: '" + path + "'\nThe file is read-only.");
    EXPECT_EQ(failures[0].caption, runtime::App().Title());
    EXPECT_EQ(failures[0].icon, runtime::MsgExclamation);
    EXPECT_EQ(saveastest::FileBytes(path), "the old file");
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{GetParam().name}) << "no temporary file left";
    // A failed save must not disturb what the view shows, in the JPEG case as well.
    EXPECT_EQ(ViewPixels(), shown);
}

TEST_P(SaveImageAsFailure, IntoAFolderThatIsGone) {
    // the folder went away while the dialog was open
    const std::string path = Path("gone/" + GetParam().name);
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({path, 1});
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text,
              "Failed to save the picture to the file: '" + path + "'\nThe folder does not exist.");
    EXPECT_EQ(messages.Messages()[0].icon, runtime::MsgExclamation);
    // The save must not create the missing folder to make the path work.
    EXPECT_TRUE(FilesInFolder().empty());
}

// What the system says goes on a second line; a FIFO is never replaced.
TEST_P(SaveImageAsFailure, GivesTheCauseOnASecondLine) {
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a save
    // that simply opened it could hang.
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0644), 0);
    const std::string name = GetParam().name;
    // The last four characters, dot included: shot.jpg gives .jpg.
    const std::string extension = name.substr(name.size() - 4);
    struct Case {
        std::string path;
        std::string cause;
    } cases[] = {
        {Path("pipe" + extension), "That is not a regular file."},
        {Path("shot.bmp.d/" + name), "The folder does not exist."},
    };
    // The target is relative to the link's own folder. The link gives the FIFO a name with a real
    // ending, so the save gets past the choice of format and has to look at what the name leads
    // to.
    ASSERT_EQ(::symlink("pipe", Path("pipe" + extension).c_str()), 0);
    for (const Case& c : cases) {
        const comdlg::ScopedSaveDialogStandIn answer(
            [&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
                return std::optional<comdlg::SaveDialogChoice>({c.path, 1});
            });
        testsupport::MessageBoxAnswerer messages;
        Save();
        ASSERT_EQ(messages.Messages().size(), 1u) << c.path;
        EXPECT_EQ(messages.Messages()[0].text, "Failed to save the picture to the file: '" + c.path + "'\n" + c.cause);
        EXPECT_EQ(messages.Messages()[0].icon, runtime::MsgExclamation);
    }
    struct stat status {};
    // Looks at the FIFO itself, not at the link, to see that no regular file took its place.
    ASSERT_EQ(::stat(Path("pipe").c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO is left as it was";
    EXPECT_EQ(FilesInFolder().size(), 2u) << "the FIFO and the link to it, nothing more";
}

// A link stays a link; the file it leads to gets the picture.
TEST_P(SaveImageAsFailure, SavingOntoALinkWritesThroughToItsTarget) {
    const std::string name = GetParam().name;
    ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
    std::ofstream(Path("real/" + name)) << "the old file";
    // A relative target again, resolved from the folder that holds the link.
    ASSERT_EQ(::symlink(("real/" + name).c_str(), Path(name).c_str()), 0);
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({Path(name), 1});
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_TRUE(messages.Messages().empty());
    struct stat status {};
    // lstat describes the link; stat would follow it and report the file behind it.
    ASSERT_EQ(::lstat(Path(name).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link is still a link";
    const auto decoded = Decoded(Decoder::ImageMagick, Path("real/" + name));
    // The old text is no picture, so a successful decode shows that the target was rewritten.
    ASSERT_TRUE(decoded) << "the link's target holds no picture";
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    std::vector<std::string> names = FilesInFolder();
    // The directory's order is unspecified; sorted, real comes before shot. Comparing the whole
    // list also rules out a temporary file left beside the link.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"real", name}));
}

INSTANTIATE_TEST_SUITE_P(BothFormats, SaveImageAsFailure, testing::Values(FailingSave{"shot.jpg"}, FailingSave{"shot.bmp"}),
                         [](const testing::TestParamInfo<FailingSave>& info) {
                             // Test names may hold letters, digits and underscores but no dot, so
                             // only the last three letters are used: shot.jpg becomes jpg.
                             return info.param.name.substr(info.param.name.size() - 3);
                         });

TEST_F(SaveImageAsCommand, AnEmptyViewSaysThereIsNothingToSaveWithoutAsking) {
    // as Clear leaves it
    pictureView.SetPicture(ole::PictureRef());
    // One twip is far less than a pixel, so together with the removed picture the view has nothing
    // to save.
    pictureView.SetWidth(1);
    pictureView.SetHeight(1);
    pictureView.SetLeft(-10);
    pictureView.SetVisible(false);
    bool asked = false;
    // Would answer with a path that can be written, so a command that did ask would leave a file
    // as well as set the flag.
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        asked = true;
        return std::optional<comdlg::SaveDialogChoice>({Path("empty.bmp"), 1});
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "There is no picture to save yet. Grab the screen or an area first.");
    EXPECT_EQ(messages.Messages()[0].icon, runtime::MsgExclamation);
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SaveImageAsCommand, AViewStretchedToNoPixelsKeepsItsPictureWhenTheJpegFails) {
    // 2 * 15 = 30 twips are the two border columns, which leaves a client 0 pixels wide although
    // the view still has a picture.
    pictureView.SetWidth(2 * kTwips);  // the border alone
    ASSERT_EQ(pictureView.ClientWidthPixels(), 0);
    const ole::PictureRef pictureBefore = pictureView.Picture();
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({Path("thin.jpg"), 2});
    });
    testsupport::MessageBoxAnswerer messages;
    Save();
    ASSERT_EQ(messages.Messages().size(), 1u);
    // No second line here: this failure comes without a cause from the system.
    EXPECT_EQ(messages.Messages()[0].text, "Failed to save the picture to the file: '" + Path("thin.jpg") + "'");
    // The picture is replaced only by a JPEG save that works; after a failure the view must still
    // hold the very same object.
    EXPECT_EQ(pictureView.Picture().get(), pictureBefore.get());
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SaveImageAsCommand, ReleasesWhatTheSaveMadeWhateverTheOutcome) {
    // One name that can be written and one in a missing folder for each format, so success and
    // failure are both counted.
    for (const std::string name : {"a.jpg", "gone/b.jpg", "c.bmp", "gone/d.bmp"}) {
        // the view's picture is replaced by the JPEG branch: count after a first save
        const comdlg::ScopedSaveDialogStandIn answer(
            [&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
                return std::optional<comdlg::SaveDialogChoice>({Path(name), 1});
            });
        // Also answers the failure messages of the gone names, which would otherwise wait for a
        // user.
        testsupport::MessageBoxAnswerer messages;
        Save();
        const int32_t objects = gdi::CountLiveObjects().Total();
        const int32_t pictures = ole::CountLivePictures();
        // The same save again starts from the state the first one left, so an object or picture it
        // forgets to release raises the totals.
        Save();
        EXPECT_EQ(gdi::CountLiveObjects().Total(), objects) << name;
        EXPECT_EQ(ole::CountLivePictures(), pictures) << name;
    }
}

}  // namespace
