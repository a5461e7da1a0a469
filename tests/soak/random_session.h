#pragma once
// A long random session on the main window: grabs (whole screen and through
// the grab frame), drags, stretches, zooms both ways, flips, turns, Reset,
// Clear, saves to good and bad paths and prints, chosen by a seeded
// generator, driven through the menus, the toolbar and the mouse the way a
// user reaches them. It keeps what is needed to check the session afterwards:
// the files written with what they should hold, and the files a failed save
// must not have touched.

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "shell/form1.h"

namespace soaktest {

// A file a save wrote, with its pixel size and a few of its pixels as the
// view showed them at the moment of the save (0x00BBGGRR).
struct SavedFile {
    std::filesystem::path path;
    bool jpeg = false;
    int32_t width = 0;
    int32_t height = 0;
    struct Sample {
        int32_t x, y;
        uint32_t colour;
    };
    std::vector<Sample> samples;
};

struct SessionCounts {
    int64_t commands = 0;
    std::map<std::string, int64_t> byKind;
    int64_t prints = 0;          // print commands that ran with a picture in the view
    int64_t failedPrints = 0;    // "Failed print" messages seen
    int64_t failedSaves = 0;     // "Failed to save…" messages seen for bad paths
    int64_t unexpected = 0;      // messages the session did not expect (listed in problems)
};

class RandomSession {
public:
    RandomSession(tarnvel::Form1& form, uint32_t seed, std::filesystem::path scratch, bool printerExpected);

    // Runs one random command; all events it causes are handled before it returns.
    void Step();

    // Fixed commands, also used to bring the session to a known state.
    void WholeScreenGrab();
    void Clear();
    void CloseGrabFrame();
    void SaveGood();
    void Print();

    const std::vector<SavedFile>& Saved() const { return saved_; }
    const SessionCounts& Counts() const { return counts_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    // Files that failed saves aimed at: their bytes before, which must stay.
    const std::map<std::filesystem::path, std::string>& Guarded() const { return guarded_; }

private:
    void Count(const std::string& kind);
    int32_t Uniform(int32_t low, int32_t high);  // both ends included
    bool ViewHasPicture() const;
    bool ViewIsLarge() const;

    void OpenGrabFrame();
    void MoveGrabFrame();
    void ResizeGrabFrame();
    void GrabThroughFrame();
    void DragImage();
    void Stretch();
    void PressOnBackground();
    void Zoom();
    void Flip();
    void Turn();
    void Reset();
    void ToggleBorder();
    void SaveOntoReadOnlyFile();
    void SaveIntoMissingFolder();
    void SaveWithOtherName();
    void SaveFromMenuOrToolbar();
    void CheckGuardedFiles();
    void NoteMessages(const std::vector<std::string>& texts, const std::string& during);

    tarnvel::Form1& form_;
    std::mt19937 random_;
    std::filesystem::path scratch_;
    bool printerExpected_;
    int64_t fileNumber_ = 0;
    std::vector<SavedFile> saved_;
    std::map<std::filesystem::path, std::string> guarded_;
    SessionCounts counts_;
    std::vector<std::string> problems_;
};

}  // namespace soaktest
