#pragma once
// Steps the scaled and multi-output tests share: the program installed where
// the session's user can run it, a command-line grab read back by netpbm, a
// frame grab read back from the clipboard by xclip, and grim's own picture of
// a logical area at a scale, the judge.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sway_session.h"

namespace waylandtest {

// The watermark's rows (its smoothed glyphs are not one colour) may differ.
constexpr int32_t kStampRows = 24;

// Copies the built program into folder; empty when it cannot.
std::string InstallProgram(const std::string& folder);

// The file the program writes for arguments (--output added), as pixels.
bool CommandLineGrab(const SwaySession& session, const std::string& program, const std::string& folder,
                     const std::vector<std::string>& arguments, Screenshot& out);

// grim's picture of the whole layout, and of the logical area (x, y, width,
// height) at scale, as PNG: where grim scales an output up, its pixels are
// part transparent, and grim's PPM darkens them; the PNG keeps the colours the
// screen shows, as the portal's file does.
bool GrimWhole(const SwaySession& session, const std::string& folder, Screenshot& out);
bool GrimArea(const SwaySession& session, const std::string& folder, int32_t x, int32_t y, int32_t width,
              int32_t height, const std::string& scale, Screenshot& out);

// How many rows of the width x height block at (ax, ay) of a and (bx, by) of b differ.
int32_t DifferingRows(const Screenshot& a, int32_t ax, int32_t ay, const Screenshot& b, int32_t bx, int32_t by,
                      int32_t width, int32_t height);

// The program with its main window placed and its grab frame open.
class FrameGrabber {
public:
    FrameGrabber(const SwaySession& session, const std::string& program, const std::string& folder);
    // Shows the main window at (x, y) of the layout and opens the frame; false with the reason in Problem().
    bool Open(int32_t x, int32_t y);
    // Moves the frame to (x, y) of the layout, clicks Grab and reads the view back from the clipboard;
    // markedOut is the marked rectangle in the layout, as xdotool places the frame. Each grab must differ
    // from the one before, which is how its copy is told from the earlier one.
    bool GrabAt(int32_t x, int32_t y, Geometry& markedOut, Screenshot& copied);
    const std::string& Problem() const { return problem_; }

private:
    const SwaySession& session_;
    std::string program_, folder_, mainWindow_, frame_, problem_;
    std::string lastCopy_;  // the clipboard's PNG of the grab before
    std::unique_ptr<UserProgram> running_;
};

}  // namespace waylandtest
