#pragma once
// A long random session on the main window: grabs (whole screen and through
// the grab frame), drags, stretches, zooms both ways up to the size limit and
// down to one pixel, flips, turns of any size, Reset, Clear, saves to good
// and bad places (read-only, missing, full, a link, a FIFO) and prints, also
// while the queue refuses jobs, chosen by a seeded generator, driven through
// the menus, the toolbar and the mouse the way a user reaches them. Every
// file a save writes is read back by an outside decoder at once and removed;
// every failure must end in a message, with the earlier file untouched.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "saved_file_check.h"
#include "shell/main_window.h"
#include "small_file_systems.h"

namespace soaktest {

struct SessionCounts {
    int64_t commands = 0;
    std::map<std::string, int64_t> byKind;
    std::map<std::string, double> secondsByKind;  // the steps' time, by the kind of their first command
    int64_t filesChecked = 0;    // files written, decoded by an outside decoder and compared
    int64_t prints = 0;          // print commands that the queue took with a picture in the view
    int64_t refusedPrints = 0;   // prints while the queue refused jobs
    int64_t failedPrints = 0;    // "Failed print" messages seen
    int64_t failedSaves = 0;     // "Failed to save…" messages seen for bad places
    int64_t tooLarge = 0;        // zooms and stretches refused at the size limit
    int64_t onePixel = 0;        // zooms that ended at one pixel
    int64_t unexpected = 0;      // messages the session did not expect (listed in problems)
};

// Where the session runs: whether a printer takes jobs, and which queue it
// may stop and start (cupsreject, cupsaccept) to see a refused job.
struct SessionPlace {
    bool printerExpected = false;
    std::optional<std::string> printerQueue;
};

class RandomSession {
public:
    RandomSession(tarnvel::MainWindow& form, uint32_t seed, std::filesystem::path scratch, SessionPlace place);
    ~RandomSession();

    // Runs one random command; all events it causes are handled before it returns.
    void Step();

    // Fixed commands, also used to bring the session to a known state.
    void WholeScreenGrab();
    void Clear();
    void CloseGrabFrame();
    void SaveGood();
    void Print();
    // Zooms by 100 % until the size limit refuses, then turns the view.
    void ZoomToTheLimitAndTurn();

    const SessionCounts& Counts() const { return counts_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    // Steps run (a replay of that many reaches the same point), the commands
    // they made, and the kind of the last one.
    int64_t StepNumber() const { return step_; }
    int64_t CommandNumber() const { return counts_.commands; }
    const std::string& CommandKind() const { return kind_; }
    // Checks once more every earlier file a failed save aimed at.
    void CheckGuardedFiles();
    // Whether the session could mount its small file systems.
    bool FileSystemsMounted() const { return fileSystems_->FullIsMounted(); }

private:
    void StepOnce();
    void Count(const std::string& kind);
    void Problem(const std::string& text);
    int32_t Uniform(int32_t low, int32_t high);  // both ends included
    bool ViewHasPicture() const;
    struct ViewPixels {
        int32_t width, height;
    };
    ViewPixels ViewClientPixels() const;

    void OpenGrabFrame();
    void MoveGrabFrame();
    void ResizeGrabFrame();
    void GrabThroughFrame();
    void DragImage();
    void Stretch();
    void PressOnBackground();
    void Zoom();
    void ZoomToAnEdge();
    void ZoomToAnEdge(bool up);
    void ZoomOnce(runtime::MenuItem& item);
    void Flip();
    void Turn();
    void Reset();
    void ToggleBorder();

    void SaveOntoReadOnlyFile();
    void SaveIntoMissingFolder();
    void SaveWithOtherName();
    void SaveOntoFullDisk();
    void SaveOntoReadOnlyFileSystem();
    void SaveOntoLink();
    void SaveOntoFifo();
    void SaveFromMenuOrToolbar();
    // The view as a save must write it.
    ExpectedPicture ExpectedFromView(bool jpeg);
    // Answers the dialog with the path and "Yes" to the question about
    // replacing it; returns the texts of the failure messages that followed,
    // when one is expected (any other message box fails the test).
    std::vector<std::string> SaveOverExisting(const std::filesystem::path& path, bool& asked, bool failureExpected);
    // One "Failed to save…" message for the path, with one of the causes on its second line.
    void ExpectOneFailedSave(const std::vector<std::string>& texts, const std::filesystem::path& path,
                             const std::string& what, const std::vector<std::string>& causes);
    void Guard(const std::filesystem::path& path, const std::string& bytes);
    void CheckFile(const std::filesystem::path& path, const ExpectedPicture& expected);

    void PrintWhileRefused();
    bool SetQueueAccepting(bool accepting);

    void NoteMessages(const std::vector<std::string>& texts, const std::string& during);

    tarnvel::MainWindow& form_;
    std::mt19937 random_;
    std::filesystem::path scratch_;
    SessionPlace place_;
    std::unique_ptr<SmallFileSystems> fileSystems_;
    int64_t fileNumber_ = 0;
    int64_t step_ = 0;
    std::string kind_;
    // The last few earlier files failed saves aimed at, with their bytes; older ones are checked and removed.
    std::deque<std::pair<std::filesystem::path, std::string>> guarded_;
    SessionCounts counts_;
    std::vector<std::string> problems_;
};

}  // namespace soaktest
