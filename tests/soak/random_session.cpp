/*
 * Drives the main window with a stream of user commands drawn from a seed and records what goes
 * wrong as text. Step picks a command by weight and times it. The command's method calls Count so
 * that findings carry its name, acts through the test input helpers, and usually hands the
 * messages shown to NoteMessages before checking the result. A command with nothing to act on
 * often becomes another one, such as a new grab when no image can be dragged. Findings gather in
 * problems_ and totals in counts_, and a finding does not stop the session.
 */
#include "random_session.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <sstream>

#include "grabframe/grab_frame.h"
#include "random_session_messages.h"
#include "runtime/form.h"
#include "support/gui_test.h"

namespace soaktest {

namespace fs = std::filesystem;

namespace {

// The part of the main window's client area that shows its background: below
// the toolbar strip (520 high from -80) and above the bottom strip (255).
constexpr float kBelowToolbar = 470;
constexpr float kAboveBottomStrip = 280;
// The size limit of the view's image, a side in pixels.
constexpr int32_t kLargestSide = 16384;

// Where "X" lies on the frame, for a finding about it.
std::string CloseButtonPlace(const tarnvel::GrabFrame& frame) {
    std::ostringstream out;
    out << "\"X\" at " << frame.closeButton.Left() << ", width " << frame.closeButton.Width() << " on a client area "
        << frame.ScaleWidth() << " x " << frame.ScaleHeight() << " twips (inset measured at load "
        << frame.CloseButtonInset << ")";
    return out.str();
}

// Null means that no frame is open. Commands look the frame up afresh instead of keeping the
// pointer, because an earlier command may have closed it.
tarnvel::GrabFrame* LoadedGrabFrame() {
    for (runtime::Form* form : runtime::LoadedForms()) {
        if (auto* frame = dynamic_cast<tarnvel::GrabFrame*>(form)) return frame;
    }
    return nullptr;
}

}  // namespace

RandomSession::RandomSession(tarnvel::MainWindow& form, uint32_t seed, fs::path scratch, SessionPlace place)
    : form_(form), random_(seed), scratch_(std::move(scratch)), place_(std::move(place)) {
    // The path has been moved into scratch_, so the body uses the member and not the parameter,
    // which is left in an unspecified state. The folders are made before SmallFileSystems is built
    // on the same path.
    fs::create_directories(scratch_ / "saved");
    fs::create_directories(scratch_ / "guarded");
    fs::create_directories(scratch_ / "decoded");
    fileSystems_ = std::make_unique<SmallFileSystems>(scratch_);
}

RandomSession::~RandomSession() {
    // Turns the print queue back on, so that a session ending while the queue refuses jobs does
    // not leave it that way.
    if (place_.printerQueue) SetQueueAccepting(true);
}

void RandomSession::Count(const std::string& kind) {
    ++counts_.commands;
    ++counts_.byKind[kind];
    // Problem and Step both read kind_, so a command has to call Count before anything that can
    // report a finding.
    kind_ = kind;
}

void RandomSession::Problem(const std::string& text) {
    problems_.push_back("step " + std::to_string(step_) + " (command " + std::to_string(counts_.commands) + ", " +
                        kind_ + "): " + text);
}

// Both ends are included. Callers compute ranges from window and image sizes, which can turn out
// inverted; the distribution requires low <= high, so such a range yields low, and no random
// number is used up.
int32_t RandomSession::Uniform(int32_t low, int32_t high) {
    if (high <= low) return low;
    return std::uniform_int_distribution<int32_t>(low, high)(random_);
}

bool RandomSession::ViewHasPicture() const { return static_cast<bool>(form_.pictureView.Picture()); }

RandomSession::ViewPixels RandomSession::ViewClientPixels() const {
    const runtime::PictureBox& pictureView = form_.pictureView;
    const int16_t unit = pictureView.ScaleMode();
    // Converts the client area from the box's current scale mode to mode 3, pixels, so that sizes
    // can be compared whatever unit the box is set to.
    return {static_cast<int32_t>(std::lround(pictureView.ScaleX(pictureView.ScaleWidth(), unit, 3))),
            static_cast<int32_t>(std::lround(pictureView.ScaleY(pictureView.ScaleHeight(), unit, 3)))};
}

// A message the command may show is expected; any other is a finding.
void RandomSession::NoteMessages(const std::vector<std::string>& texts, const std::string& during) {
    for (const std::string& text : texts) {
        if (IsFailedPrint(text)) {
            ++counts_.failedPrints;
            if (place_.printerExpected) Problem("\"Failed print\" with the test printer up: " + text);
        } else if (IsBeyondPageEdge(text) && during == "print" && place_.printerExpected) {
            // printed what fits, and said what did not
        } else if (text == kTooLarge && (during == "zoom" || during == "stretch")) {
            // ZoomOnce and ZoomToAnEdge watch this counter to learn that a zoom was refused.
            ++counts_.tooLarge;  // refused, and said so: the view stays as it was
        } else {
            ++counts_.unexpected;
            Problem("unexpected message during " + during + ": " + text);
        }
    }
}

void RandomSession::Step() {
    ++step_;
    const int64_t commandsBefore = counts_.commands;
    const auto started = std::chrono::steady_clock::now();
    StepOnce();
    // A step that counted no command, such as closing a frame when none is open, is not timed.
    // Otherwise the whole duration goes to the last kind counted, so a run of zooms to an edge is
    // booked in one sum under "zoom".
    if (counts_.commands > commandsBefore)
        counts_.secondsByKind[kind_] += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

void RandomSession::StepOnce() {
    enum Kind {
        kWholeScreen, kOpenFrame, kMoveFrame, kResizeFrame, kFrameGrab, kCloseFrame, kDrag, kStretch,
        kBackground, kZoom, kZoomEdge, kFlip, kTurn, kReset, kClear, kBorder, kSaveGood, kSaveReadOnly,
        kSaveMissing, kSaveOther, kSaveFull, kSaveReadOnlyFileSystem, kSaveLink, kSaveFifo, kPrint, kPrintRefused,
        kKinds
    };
    // The weights match the enumerators by position, 26 of each, so a new kind needs its weight at
    // the same place. They add up to 92.3: a plain zoom, at 15, comes up in about 16 % of steps,
    // and a zoom to an edge, at 0.3, about once in 300.
    static const std::vector<double> weights = {
        5, 2, 3, 3, 4, 1, 10, 12, 3, 15, 0.3, 8, 6, 6, 3, 2, 2, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 1.5, 0.5,
    };
    std::discrete_distribution<int> choose(weights.begin(), weights.end());
    switch (static_cast<Kind>(choose(random_))) {
        case kWholeScreen: WholeScreenGrab(); break;
        case kOpenFrame: OpenGrabFrame(); break;
        case kMoveFrame: MoveGrabFrame(); break;
        case kResizeFrame: ResizeGrabFrame(); break;
        case kFrameGrab: GrabThroughFrame(); break;
        case kCloseFrame: CloseGrabFrame(); break;
        case kDrag: DragImage(); break;
        case kStretch: Stretch(); break;
        case kBackground: PressOnBackground(); break;
        case kZoom: Zoom(); break;
        case kZoomEdge: ZoomToAnEdge(); break;
        case kFlip: Flip(); break;
        case kTurn: Turn(); break;
        case kReset: Reset(); break;
        case kClear: Clear(); break;
        case kBorder: ToggleBorder(); break;
        case kSaveGood: SaveGood(); break;
        case kSaveReadOnly: SaveOntoReadOnlyFile(); break;
        case kSaveMissing: SaveIntoMissingFolder(); break;
        case kSaveOther: SaveWithOtherName(); break;
        case kSaveFull: SaveOntoFullDisk(); break;
        case kSaveReadOnlyFileSystem: SaveOntoReadOnlyFileSystem(); break;
        case kSaveLink: SaveOntoLink(); break;
        case kSaveFifo: SaveOntoFifo(); break;
        case kPrint: Print(); break;
        case kPrintRefused: PrintWhileRefused(); break;
        // kKinds is the number of kinds and has no weight, so it is never drawn; the case
        // completes the switch over the enum.
        case kKinds: break;
    }
}

// ---- grabs ----

void RandomSession::WholeScreenGrab() {
    Count("whole-screen grab");
    // The answerer is created before the command and read after it, so it covers the messages the
    // command raises.
    testsupport::MessageBoxAnswerer answerer;
    if (random_() % 2)
        testsupport::Click(form_.wholeScreenButton);
    else
        testsupport::ChooseMenu(form_.wholeScreenItem);
    NoteMessages(Texts(answerer), "whole-screen grab");
}

void RandomSession::OpenGrabFrame() {
    Count("open grab frame");
    testsupport::MessageBoxAnswerer answerer;
    if (random_() % 2)
        testsupport::Click(form_.areaGrabButton);
    else
        testsupport::ChooseMenu(form_.selectAreaItem);
    if (!LoadedGrabFrame()) Problem("opening the grab frame left no frame loaded");
    NoteMessages(Texts(answerer), "open grab frame");
}

void RandomSession::MoveGrabFrame() {
    tarnvel::GrabFrame* frame = LoadedGrabFrame();
    // Without a frame the step opens one instead and is counted as that, because Count has not
    // been called yet.
    if (!frame) return OpenGrabFrame();
    Count("move grab frame");
    // by its strip, as far as the screen and a little past its edges
    const float x = static_cast<float>(Uniform(700, 1900)), y = static_cast<float>(Uniform(40, 200));
    const float left = frame->Left(), top = frame->Top();
    // The random number is the wanted position and dx the way there: from a left of 3000, a target
    // of 8000 gives a drag of 5000 twips.
    const float dx = static_cast<float>(Uniform(-2000, 14000)) - left;
    const float dy = static_cast<float>(Uniform(-1500, 10000)) - top;
    testsupport::Press(frame->dragStrip, x, y);
    testsupport::Move(frame->dragStrip, x + dx, y + dy);
    testsupport::Release(frame->dragStrip, x + dx, y + dy);
}

void RandomSession::ResizeGrabFrame() {
    tarnvel::GrabFrame* frame = LoadedGrabFrame();
    if (!frame) return OpenGrabFrame();
    Count("resize grab frame");
    frame->Move(frame->Left(), frame->Top(), static_cast<float>(Uniform(200, 9000)),
                static_cast<float>(Uniform(300, 7500)));
    testsupport::ProcessEvents();
}

void RandomSession::GrabThroughFrame() {
    tarnvel::GrabFrame* frame = LoadedGrabFrame();
    if (!frame) return OpenGrabFrame();
    Count("area grab");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(frame->grabButton);
    NoteMessages(Texts(answerer), "area grab");
}

void RandomSession::CloseGrabFrame() {
    tarnvel::GrabFrame* frame = LoadedGrabFrame();
    if (!frame) return;
    Count("close grab frame");
    testsupport::Click(frame->closeButton);
    // The frame is dereferenced only when one is still loaded. After a close that worked, the
    // pointer may no longer be valid.
    if (LoadedGrabFrame()) Problem("\"X\" left the grab frame loaded: " + CloseButtonPlace(*frame));
}

// ---- the view ----

void RandomSession::DragImage() {
    if (!form_.pictureView.Visible()) return WholeScreenGrab();
    // a point of the image that the window shows
    const testsupport::PointTwips origin = testsupport::ControlOriginOnForm(form_.pictureView);
    // The distance from the box's left edge to its client origin is the border's thickness, taken
    // off once for each side. With Left at 240 and the origin at 255, the client area is 30 twips
    // narrower than the box.
    const float clientWidth = form_.pictureView.Width() - 2 * (origin.x - form_.pictureView.Left());
    const float clientHeight = form_.pictureView.Height() - 2 * (origin.y - form_.pictureView.Top());
    const float left = std::max(origin.x, 60.f), top = std::max(origin.y, kBelowToolbar);
    const float right = std::min(origin.x + clientWidth, form_.ScaleWidth() - 60);
    const float bottom = std::min(origin.y + clientHeight, form_.ScaleHeight() - kAboveBottomStrip);
    // At least 60 twips must be visible each way, so that the 15 twip margins used below still
    // leave a range to pick from.
    if (right - left < 60 || bottom - top < 60) return WholeScreenGrab();  // out of reach: a new grab
    Count("drag image");
    const float x = static_cast<float>(Uniform(static_cast<int32_t>(left) + 15, static_cast<int32_t>(right) - 15));
    const float y = static_cast<float>(Uniform(static_cast<int32_t>(top) + 15, static_cast<int32_t>(bottom) - 15));
    const int button = std::array<int, 3>{1, 2, 4}[random_() % 3];
    const float dx = static_cast<float>(Uniform(-2500, 2500)), dy = static_cast<float>(Uniform(-2000, 2000));
    testsupport::Press(form_.pictureView, x - origin.x, y - origin.y, button);
    // Goes by way of the halfway point, so the drag is handled as several movements and not as one
    // jump.
    testsupport::Move(form_.pictureView, x - origin.x + dx / 2, y - origin.y + dy / 2);
    testsupport::Move(form_.pictureView, x - origin.x + dx, y - origin.y + dy);
    testsupport::Release(form_.pictureView, x - origin.x + dx, y - origin.y + dy, button);
}

void RandomSession::Stretch() {
    if (!form_.pictureView.Visible()) return Zoom();
    const float left = form_.pictureView.Left(), top = form_.pictureView.Top();
    const float width = form_.pictureView.Width(), height = form_.pictureView.Height();
    const float right = std::nearbyint(left + width), bottom = std::nearbyint(top + height);
    const float maxX = form_.ScaleWidth() - 30, maxY = form_.ScaleHeight() - kAboveBottomStrip;
    float x = 0, y = 0;
    // Picks a press point just outside the image: up to 149 twips past the right or bottom edge,
    // or up to 99 past both at the corner. Such points lie on the form and not on the picture box,
    // so the presses below are sent to the form.
    switch (random_() % 3) {
        case 0:  // right band
            x = right + static_cast<float>(Uniform(0, 149));
            y = static_cast<float>(Uniform(static_cast<int32_t>(std::max(top + 1, kBelowToolbar)),
                                           static_cast<int32_t>(std::min(top + height + 99, maxY))));
            break;
        case 1:  // bottom band
            x = static_cast<float>(Uniform(static_cast<int32_t>(std::max(left + 1, 30.f)),
                                           static_cast<int32_t>(std::min(left + width + 99, maxX))));
            y = bottom + static_cast<float>(Uniform(0, 149));
            break;
        default:  // the corner
            x = right + static_cast<float>(Uniform(0, 99));
            y = bottom + static_cast<float>(Uniform(0, 99));
            break;
    }
    // Covers points under the toolbar or the bottom strip, or outside the window. The zoom out
    // that replaces the stretch is counted and labelled as a zoom.
    if (x < 30 || x > maxX || y < kBelowToolbar || y > maxY) {
        // the edge is out of the window's reach: a user shrinks the image first
        Count("zoom");
        testsupport::MessageBoxAnswerer answerer;
        testsupport::ChooseMenu(form_.zoomMinus50Item);
        NoteMessages(Texts(answerer), "zoom");
        return;
    }
    Count("stretch");
    testsupport::MessageBoxAnswerer answerer;
    // The target runs from 1500 twips before the image's left edge to twice its width past it,
    // capped at 24000. A width of 15360 would allow 30720 and is held to 24000. Targets to the
    // left of the edge try a stretch dragged past nothing.
    const float targetX = left + static_cast<float>(Uniform(-1500, static_cast<int32_t>(std::min(2 * width, 24000.f))));
    const float targetY = top + static_cast<float>(Uniform(-1500, static_cast<int32_t>(std::min(2 * height, 24000.f))));
    testsupport::PressOnForm(form_, x, y);
    testsupport::MoveOnForm(form_, (x + targetX) / 2, (y + targetY) / 2);
    testsupport::MoveOnForm(form_, targetX, targetY);
    testsupport::ReleaseOnForm(form_, targetX, targetY);
    NoteMessages(Texts(answerer), "stretch");
}

void RandomSession::PressOnBackground() {
    Count("press on background");
    testsupport::MessageBoxAnswerer answerer;
    const float x = static_cast<float>(Uniform(30, static_cast<int32_t>(form_.ScaleWidth()) - 30));
    const float y = static_cast<float>(Uniform(static_cast<int32_t>(kBelowToolbar),
                                               static_cast<int32_t>(form_.ScaleHeight() - kAboveBottomStrip)));
    testsupport::ClickOnForm(form_, x, y);
    // Labelled "stretch" although it is counted as a background press: the random point may fall
    // in a band that stretches the image, and under this label a size refusal is accepted.
    NoteMessages(Texts(answerer), "stretch");
}

void RandomSession::Zoom() {
    Count("zoom");
    // any step at any size; now and then "Custom" at a share from 1 % to the dialog's largest
    const std::array<runtime::MenuItem*, 5> items = {&form_.zoomMinus50Item, &form_.zoomMinus25Item, &form_.zoom25Item,
                                                     &form_.zoom50Item, &form_.zoom100Item};
    if (random_() % 40 == 0) {
        // The number dialog's answer must be ready before ZoomOnce chooses the item. ZoomOnce adds
        // its own answerer for message boxes, so both are in place during the command.
        testsupport::NumberDialogAnswerer answerer({std::to_string(Uniform(1, 3000))});
        ZoomOnce(form_.zoomCustomItem);
        return;
    }
    ZoomOnce(*items[random_() % items.size()]);
}

void RandomSession::ZoomToTheLimitAndTurn() {
    // Without a picture this call makes a whole-screen grab instead, and the turn then works on an
    // image of ordinary size.
    ZoomToAnEdge(true);
    Turn();
}

// Zooms in by 100 % until the size limit refuses, or out by 50 % down to one pixel.
void RandomSession::ZoomToAnEdge() { ZoomToAnEdge(random_() % 2); }

void RandomSession::ZoomToAnEdge(bool up) {
    if (!ViewHasPicture()) return WholeScreenGrab();
    // Sixteen steps suffice for exact doubling: one pixel becomes 16384 after fourteen, and the
    // fifteenth goes over the limit. Halving 16384 fourteen times leads back to one pixel.
    for (int step = 0; step < 16 && ViewHasPicture(); ++step) {
        Count("zoom");
        const int64_t refusedBefore = counts_.tooLarge;
        ZoomOnce(up ? form_.zoom100Item : form_.zoomMinus50Item);
        const ViewPixels now = ViewClientPixels();
        // Going up ends at the first refusal, which shows as a rise in the counter. Going down
        // ends when both sides have reached one pixel, so a long thin image goes on until its
        // longer side is there too.
        if (up ? counts_.tooLarge > refusedBefore : now.width <= 1 && now.height <= 1) return;
    }
    if (up) Problem("sixteen zooms by 100 % never reached the size limit");
}

// Compares the view before and after one zoom. Whether it was refused is known only from the
// message, so NoteMessages has to run before the counter is compared.
void RandomSession::ZoomOnce(runtime::MenuItem& item) {
    const ViewPixels before = ViewClientPixels();
    const int64_t refusedBefore = counts_.tooLarge;
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(item);
    NoteMessages(Texts(answerer), "zoom");
    // With no picture in the view there is no image size to judge.
    if (!ViewHasPicture()) return;
    const ViewPixels after = ViewClientPixels();
    if (counts_.tooLarge > refusedBefore) {
        if (after.width != before.width || after.height != before.height)
            Problem("a zoom refused at the size limit changed the view from " + std::to_string(before.width) + " x " +
                    std::to_string(before.height) + " to " + std::to_string(after.width) + " x " +
                    std::to_string(after.height));
        // A refusal is a finding if the doubled size would have fitted with 8 pixels to spare. A
        // side of 8188 gives 16384 and should have been allowed; 8189 gives 16386 and may be
        // refused. The check is limited to the 100 % item, the one whose factor is two.
        if (before.width * 2 + 8 <= kLargestSide && before.height * 2 + 8 <= kLargestSide && &item == &form_.zoom100Item)
            Problem("a zoom by 100 % of a " + std::to_string(before.width) + " x " + std::to_string(before.height) +
                    " view was refused as too large");
        return;
    }
    if (after.width < 1 || after.height < 1 || after.width > kLargestSide || after.height > kLargestSide)
        Problem("a zoom left the view at " + std::to_string(after.width) + " x " + std::to_string(after.height));
    // Counts how often the session reached an image one pixel thin, the smallest size the check
    // above accepts.
    if (after.width == 1 || after.height == 1) ++counts_.onePixel;
}

void RandomSession::Flip() {
    Count("flip");
    runtime::MenuItem* items[] = {&form_.flipHorizontalItem, &form_.flipVerticalItem, &form_.rotate180Item};
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(*items[random_() % 3]);
    NoteMessages(Texts(answerer), "flip");
}

void RandomSession::Turn() {
    Count("quarter turn");
    testsupport::MessageBoxAnswerer answerer;
    // The icon and the menu items are separate ways to turn the image, so all three are drawn with
    // equal chance.
    switch (random_() % 3) {
        case 0: testsupport::Click(form_.rotateIcon); break;
        case 1: testsupport::ChooseMenu(form_.rotate90Item); break;
        default: testsupport::ChooseMenu(form_.rotate270Item); break;
    }
    NoteMessages(Texts(answerer), "quarter turn");
}

void RandomSession::Reset() {
    Count("reset");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(form_.resetItem);
    NoteMessages(Texts(answerer), "reset");
}

void RandomSession::Clear() {
    Count("clear");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(form_.clearIcon);
    NoteMessages(Texts(answerer), "clear");
    // The box must be both hidden and empty; a hidden box that kept its picture is a finding too.
    if (form_.pictureView.Visible() || form_.pictureView.Picture())
        Problem("Clear left the view showing a picture");
}

// The border goes round the picture: the picture keeps its pixels and its size.
void RandomSession::ToggleBorder() {
    Count("border");
    // Read before the toggle. With nothing on show the item is still toggled, which affects later
    // steps, but there is no size to compare.
    const bool shown = ViewHasPicture() && form_.pictureView.Visible();
    const ViewPixels before = ViewClientPixels();
    testsupport::ChooseMenu(form_.showBorderItem);
    if (!shown) return;
    const ViewPixels after = ViewClientPixels();
    // The sizes are those of the client area, which leaves the border out, so they must match
    // exactly whichever way the border was switched.
    if (after.width < 1 || after.height < 1 || after.width != before.width || after.height != before.height)
        Problem("the border toggle turned a " + std::to_string(before.width) + " x " + std::to_string(before.height) +
                " picture on show into " + std::to_string(after.width) + " x " + std::to_string(after.height));
}

}  // namespace soaktest
