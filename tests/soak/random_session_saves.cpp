// The session's saves: to good places, checked by outside decoders at once,
// and to places where the save must fail with a message and lose nothing.

#include <sys/stat.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <fstream>
#include <memory>
#include <iterator>

#include "comdlg/save_dialog_stand_in.h"
#include "dialog_driver.h"
#include "random_session.h"
#include "random_session_messages.h"

namespace soaktest {

namespace fs = std::filesystem;

namespace {

// How many earlier files the session keeps checking after the failed save that aimed at them.
constexpr size_t kGuardedKept = 16;

// A file that cannot be opened reads as an empty string and raises no error. The bytes the failed
// saves here write beforehand are not empty, so a lost file still compares as changed.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Draws one number per character from the session's own generator, so a replay with the same seed
// gives the same spelling: "jpg" takes three draws and may come back as "JpG".
std::string WithRandomCase(std::string text, std::mt19937& random) {
    for (char& character : text) {
        // toupper is undefined for negative values, and a plain char may be negative, hence the
        // step through unsigned char.
        if (random() % 2) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return text;
}

// A folder that cannot be opened gives an empty list, because the error lands in the error code
// and the iterator starts at its end. The order of the names is unspecified, so callers compare
// how many there are.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

// Callers arrange the answer to the dialog before calling this, because the click or menu choice
// is what makes it open.
void RandomSession::SaveFromMenuOrToolbar() {
    if (random_() % 2)
        testsupport::Click(form_.saveIcon);
    else
        testsupport::ChooseMenu(form_.saveAsItem);
}

// Must be called before the save, so that the file is compared with the view as it was then. It
// keeps the size and up to 24 random pixels instead of the whole picture.
ExpectedPicture RandomSession::ExpectedFromView(bool jpeg) {
    ExpectedPicture expected;
    expected.jpeg = jpeg;
    const ole::PictureRef shown = form_.pictureView.Image();
    const testsupport::PixelSize size = testsupport::PictureSize(shown);
    expected.width = size.width;
    expected.height = size.height;
    // The size test keeps Uniform from being asked for the range 0 to -1 on an empty picture,
    // which then gets no samples.
    for (int sample = 0; sample < 24 && size.width > 0 && size.height > 0; ++sample) {
        // Uniform includes both ends, so a width of 800 needs 0 to 799. The two declarators are
        // evaluated in order, x before y, which keeps the draws the same in a replay.
        const int32_t x = Uniform(0, size.width - 1), y = Uniform(0, size.height - 1);
        expected.samples.push_back({x, y, testsupport::PicturePixel(shown, x, y)});
    }
    return expected;
}

// An empty result from SavedFileProblem means the file matched, and just such files are added to
// filesChecked.
void RandomSession::CheckFile(const fs::path& path, const ExpectedPicture& expected) {
    if (const std::optional<std::string> problem = SavedFileProblem(path, expected, scratch_ / "decoded"))
        Problem(*problem);
    else
        ++counts_.filesChecked;
}

// With an empty view the step grabs the screen instead and is not counted as a save.
void RandomSession::SaveGood() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save");
    const bool jpeg = random_() % 2;
    // a folder of its own, so the dialog's name completion never offers an earlier file
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const std::string name = "shot." + WithRandomCase(jpeg ? "jpg" : "bmp", random_);
    const fs::path path = folder / name;
    // what the file must hold: the view as it shows now
    const ExpectedPicture expected = ExpectedFromView(jpeg);
    // The answer is set up before the command runs, so that it is waiting when the dialog opens.
    comdlgtest::WhenSaveDialogOpensSaveAs(QString::fromStdString(folder.string()), QString::fromStdString(name));
    testsupport::MessageBoxAnswerer answerer;
    SaveFromMenuOrToolbar();
    NoteMessages(Texts(answerer), "save to " + path.string());
    if (!fs::exists(path))
        Problem("a save to " + path.string() + " wrote nothing");
    else
        CheckFile(path, expected);
    // One entry is the saved file itself, so a second one is something the save left behind. No
    // entry at all was already reported by the check above.
    if (Entries(folder).size() > 1) Problem("a save left more than the file in " + folder.string());

    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The answers are nested in the order the boxes appear: the dialog's handler sets up the one for
// the replace question, which sets up the one for the failure message. Each is in place before the
// button that leads to the next box is pressed.
std::vector<std::string> RandomSession::SaveOverExisting(const fs::path& path, bool& asked, bool failureExpected) {
    // Shared with the answers, which may come too late when the program
    // showed fewer messages than expected: once the save is over they leave
    // any box they find to its own answer.
    struct Answers {
        bool over = false;
        bool asked = false;
        std::vector<std::string> shown;
    };
    // Each handler holds its own copy of this pointer, so the record outlives the function for a
    // handler that runs late. References to locals would dangle by then.
    const auto answers = std::make_shared<Answers>();
    comdlgtest::WhenSaveDialogOpens([answers, path, failureExpected](QFileDialog& dialog) {
        comdlgtest::WhenMessageBoxOpens([answers, failureExpected](QMessageBox& replace) {
            if (answers->over) return;
            answers->asked = true;
            // Without this handler no failure text is collected, so a save that should succeed
            // returns an empty list.
            if (failureExpected) {
                comdlgtest::WhenMessageBoxOpens([answers](QMessageBox& failure) {
                    if (answers->over) return;
                    // The text is read before the press, because the press closes the box.
                    answers->shown.push_back(failure.text().toStdString());
                    comdlgtest::Press(failure, QMessageBox::Ok);
                });
            }
            comdlgtest::Press(replace, QMessageBox::Yes);
        });
        dialog.setDirectory(QString::fromStdString(path.parent_path().string()));
        comdlgtest::TypeFileName(dialog, QString::fromStdString(path.filename().string()));
        comdlgtest::PressSave(dialog);
    });
    SaveFromMenuOrToolbar();
    // Lets boxes that are still pending open and be answered before the handlers are told that the
    // save is over.
    testsupport::ProcessEvents();
    answers->over = true;
    asked = answers->asked;
    return answers->shown;
}

// Passes for exactly one message that names this path and one of the causes. No message, two
// messages or another cause is a problem, and failedSaves stays as it was.
void RandomSession::ExpectOneFailedSave(const std::vector<std::string>& texts, const fs::path& path,
                                        const std::string& what, const std::vector<std::string>& causes) {
    if (texts.size() == 1 && IsFailedSaveFor(texts[0], path.string(), causes)) {
        ++counts_.failedSaves;
        return;
    }
    std::string shown;
    for (const std::string& text : texts) shown += " \"" + text + "\"";
    Problem("a save " + what + " " + path.string() + " did not end in one failure message (shown:" +
            (shown.empty() ? std::string(" none") : shown) + ")");
}

// Each guarded file needs a folder of its own, because letting it go removes the whole parent
// folder. With 16 kept, adding a 17th pushes out the first.
void RandomSession::Guard(const fs::path& path, const std::string& bytes) {
    guarded_.emplace_back(path, bytes);
    if (guarded_.size() <= kGuardedKept) return;
    // the oldest, checked a last time and let go
    const auto [oldest, kept] = guarded_.front();
    // The two names above are bound to a copy of the pair, so they stay valid after this removes
    // the entry.
    guarded_.pop_front();
    if (!fs::exists(oldest) || FileBytes(oldest) != kept) Problem("a failed save changed " + oldest.string());
    std::error_code ignored;
    // Removing an entry needs write permission on its folder, so the owner's rights are added back
    // before the removal.
    fs::permissions(oldest.parent_path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(oldest, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(oldest.parent_path(), ignored);
}

// Existence is tested first because FileBytes gives an empty string for a missing file, which
// would otherwise be reported as changed, not removed.
void RandomSession::CheckGuardedFiles() {
    for (const auto& [path, bytes] : guarded_) {
        if (!fs::exists(path))
            Problem("a failed save removed " + path.string());
        else if (FileBytes(path) != bytes)
            Problem("a failed save changed " + path.string());
    }
}

void RandomSession::SaveOntoReadOnlyFile() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a read-only file");
    const std::string name = random_() % 2 ? "kept.jpg" : "kept.bmp";
    const fs::path folder = scratch_ / "guarded" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    // The number makes the contents differ from file to file, so bytes that ended up in the wrong
    // guarded file would be noticed.
    const std::string bytes = "an earlier file the save must leave alone, number " + std::to_string(fileNumber_);
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the file is made read-only.
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), 0444);
    // Guarded before the save, so the CheckGuardedFiles call at the end covers this file along
    // with the earlier ones.
    Guard(path, bytes);
    bool asked = false;
    const std::vector<std::string> shown = SaveOverExisting(path, asked, true);
    if (!asked) Problem("no question before replacing " + path.string());
    ExpectOneFailedSave(shown, path, "onto the read-only", {"The file is read-only."});
    CheckGuardedFiles();
}

void RandomSession::SaveIntoMissingFolder() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save into a missing folder");
    // the folder went away while the dialog was open
    const fs::path folder = scratch_ / ("gone" + std::to_string(++fileNumber_));
    const fs::path path = folder / (random_() % 2 ? "shot.jpg" : "shot.bmp");
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        return std::optional<comdlg::SaveDialogChoice>({path.string(), 1});
    });
    testsupport::MessageBoxAnswerer answerer;
    SaveFromMenuOrToolbar();
    ExpectOneFailedSave(Texts(answerer), path, "into the missing folder of", {"The folder does not exist."});
    // The save must report the missing folder, not create it to make the path work.
    if (fs::exists(folder)) Problem("a failed save made the folder " + folder.string());
    CheckGuardedFiles();
}

void RandomSession::SaveWithOtherName() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save with another extension");
    const std::string name = random_() % 2 ? "other.gif" : "other.tiff";
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    comdlgtest::WhenSaveDialogOpensSaveAs(QString::fromStdString(path.parent_path().string()),
                                          QString::fromStdString(name));
    testsupport::MessageBoxAnswerer answerer;  // whether it says so or not, nothing may be written
    SaveFromMenuOrToolbar();
    // The folder was created empty for this step, so this catches a leftover under another name as
    // well as the file itself.
    if (!fs::is_empty(folder)) Problem("a name of another type was written: " + path.string());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    CheckGuardedFiles();
}

// Onto a file system with no byte left (or, where none can be mounted, under
// a file-size limit smaller than the picture): one message, the earlier file
// intact, nothing left beside it.
void RandomSession::SaveOntoFullDisk() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a full disk");
    const fs::path folder = fileSystems_->FullFolder();
    const bool jpeg = random_() % 2;
    const fs::path path = folder / (jpeg ? "kept.jpg" : "kept.bmp");
    const std::string bytes = "an earlier picture on a full disk";
    // The folder is reused by later steps, so each of the two names is written just when it is not
    // there yet.
    if (!fs::exists(path)) {
        // room for it first, then full again
        std::error_code ignored;
        // The order matters: the filler goes first to free some room, the small file is written
        // and closed, and then FillUp takes the space again.
        fs::remove(folder / "filler", ignored);
        std::ofstream(path, std::ios::binary) << bytes;
        fileSystems_->FillUp();
    }
    // Listed after the setup, so the kept file and whatever fills the disk are already counted and
    // just the save can change the number.
    const std::vector<std::string> before = Entries(folder);
    bool asked = false;
    std::vector<std::string> shown;
    {
        // Declared inside the block so that the limit covers the save alone and is gone before the
        // checks below run.
        std::optional<FileSizeLimit> limit;
        // Below the smallest picture file (a one-pixel bitmap is 58 bytes):
        // a larger limit lets a small view's file through, and it is saved.
        if (!fileSystems_->FullIsMounted()) limit.emplace(32);
        shown = SaveOverExisting(path, asked, true);
    }
    if (!asked) Problem("no question before replacing " + path.string());
    ExpectOneFailedSave(shown, path, "onto the full disk at",
                        {fileSystems_->FullIsMounted() ? "The disk is full."
                                                       : "The file would be larger than the system allows."});
    // A file that has vanished is caught here too, since it reads as empty.
    if (FileBytes(path) != bytes) Problem("a failed save onto a full disk changed " + path.string());
    if (Entries(folder).size() != before.size()) Problem("a failed save onto a full disk left a file in " + folder.string());
}

void RandomSession::SaveOntoReadOnlyFileSystem() {
    const std::optional<fs::path> folder = fileSystems_->ReadOnlyFolder();
    // Without such a file system the step becomes a full-disk save, which does its own check for a
    // picture and its own counting.
    if (!folder) return SaveOntoFullDisk();
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a read-only file system");
    const fs::path path = *folder / "kept.bmp";
    bool asked = false;
    const std::vector<std::string> shown = SaveOverExisting(path, asked, true);
    if (!asked) Problem("no question before replacing " + path.string());
    ExpectOneFailedSave(shown, path, "onto the read-only file system at", {"The disk is read-only."});
    // Compared at once with the bytes SmallFileSystems reports for this file, so it does not go
    // through Guard.
    if (FileBytes(path) != fileSystems_->ReadOnlyKeptBytes()) Problem("a failed save changed " + path.string());
}

// A link to a picture: the save writes the picture the link names, and the link stays a link.
void RandomSession::SaveOntoLink() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a link");
    const bool jpeg = random_() % 2;
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder / "pictures");
    const fs::path target = folder / "pictures" / (jpeg ? "real.jpg" : "real.bmp");
    const fs::path link = folder / (jpeg ? "link.jpg" : "link.bmp");
    std::ofstream(target, std::ios::binary) << "an earlier picture the link names";
    // A relative link target is resolved from the folder that holds the link, not from the working
    // directory, so "pictures/real.jpg" leads to the file just written.
    fs::create_symlink(fs::path("pictures") / target.filename(), link);
    const ExpectedPicture expected = ExpectedFromView(jpeg);
    bool asked = false;
    const std::vector<std::string> shown = SaveOverExisting(link, asked, false);
    if (!asked) Problem("no question before replacing " + link.string());
    // is_symlink looks at the link itself without following it. The decoder then reads the target,
    // which shows that the picture went through the link.
    if (!fs::is_symlink(link))
        Problem("a save onto the link " + link.string() + " replaced the link with a file");
    else
        CheckFile(target, expected);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// A FIFO is no picture file: the save says so and leaves it a FIFO.
void RandomSession::SaveOntoFifo() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a FIFO");
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const fs::path path = folder / (random_() % 2 ? "pipe.jpg" : "pipe.bmp");
    // Where no FIFO can be made there is nothing to test, and the step ends without a problem.
    if (::mkfifo(path.c_str(), 0644) != 0) return;
    bool asked = false;
    const std::vector<std::string> shown = SaveOverExisting(path, asked, true);
    ExpectOneFailedSave(shown, path, "onto the FIFO", {"That is not a regular file."});
    // Just the file type is checked. Reading the path with FileBytes would block, because opening
    // a FIFO for reading waits for a writer.
    if (!fs::is_fifo(path)) Problem("a save onto the FIFO " + path.string() + " replaced it");
    // The one entry expected is the FIFO, so any other count means that something was added or
    // lost.
    if (Entries(folder).size() != 1) Problem("a save onto a FIFO left a file in " + folder.string());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace soaktest
