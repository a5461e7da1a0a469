#include "random_session.h"

#include <sys/stat.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "comdlg/save_dialog_stand_in.h"
#include "dialog_driver.h"
#include "grabframe/form2.h"
#include "runtime/form.h"
#include "support/gui_test.h"

namespace soaktest {

namespace fs = std::filesystem;

namespace {

constexpr float kTwipsPerPixel = 15;
// The part of the main window's client area that shows its background: below
// the toolbar strip (520 high from -80) and above the bottom strip (255).
constexpr float kBelowToolbar = 470;
constexpr float kAboveBottomStrip = 280;
// Past this many pixels the view is large: zooms shrink it, turns wait.
constexpr double kLargePixels = 1800.0 * 1800.0;

const std::string kFailedSave = "Failed to save the picture to the file: '";
const std::string kFailedPrint =
    "An unexpected error occurred. The printer may be out of paper or the default printer may not be available";
const std::string kTooLarge = "The image cannot be made that large.";

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Texts(const testsupport::MessageBoxAnswerer& answerer) {
    std::vector<std::string> texts;
    for (const testsupport::ShownMessage& message : answerer.Messages()) texts.push_back(message.text);
    return texts;
}

tarnvel::Form2* LoadedGrabFrame() {
    for (runtime::Form* form : runtime::LoadedForms()) {
        if (auto* frame = dynamic_cast<tarnvel::Form2*>(form)) return frame;
    }
    return nullptr;
}

std::string WithRandomCase(std::string text, std::mt19937& random) {
    for (char& character : text) {
        if (random() % 2) character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return text;
}

}  // namespace

RandomSession::RandomSession(tarnvel::Form1& form, uint32_t seed, fs::path scratch, bool printerExpected)
    : form_(form), random_(seed), scratch_(std::move(scratch)), printerExpected_(printerExpected) {
    fs::create_directories(scratch_ / "saved");
    fs::create_directories(scratch_ / "guarded");
}

void RandomSession::Count(const std::string& kind) {
    ++counts_.commands;
    ++counts_.byKind[kind];
}

int32_t RandomSession::Uniform(int32_t low, int32_t high) {
    if (high <= low) return low;
    return std::uniform_int_distribution<int32_t>(low, high)(random_);
}

bool RandomSession::ViewHasPicture() const { return static_cast<bool>(form_.pic1.Picture()); }

bool RandomSession::ViewIsLarge() const {
    const double width = form_.pic1.Width() / kTwipsPerPixel, height = form_.pic1.Height() / kTwipsPerPixel;
    return width * height > kLargePixels || width > 4000 || height > 4000;
}

// A message the command may show is expected; any other is a finding.
void RandomSession::NoteMessages(const std::vector<std::string>& texts, const std::string& during) {
    for (const std::string& text : texts) {
        if (text.rfind(kFailedPrint, 0) == 0) {
            ++counts_.failedPrints;
            if (printerExpected_) problems_.push_back("\"Failed print\" with the test printer up, during " + during);
        } else if (text == kTooLarge && (during == "zoom" || during == "stretch")) {
            // refused, and said so: the view stays as it was
        } else {
            ++counts_.unexpected;
            problems_.push_back("unexpected message during " + during + ": " + text);
        }
    }
}

void RandomSession::Step() {
    enum Kind {
        kWholeScreen, kOpenFrame, kMoveFrame, kResizeFrame, kFrameGrab, kCloseFrame, kDrag, kStretch,
        kBackground, kZoom, kFlip, kTurn, kReset, kClear, kBorder, kSaveGood, kSaveReadOnly, kSaveMissing,
        kSaveOther, kPrint, kKinds
    };
    static const std::vector<double> weights = {
        5, 2, 3, 3, 4, 1, 10, 12, 3, 15, 8, 6, 6, 3, 2, 2, 1, 1, 1, 1.5,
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
        case kFlip: Flip(); break;
        case kTurn: Turn(); break;
        case kReset: Reset(); break;
        case kClear: Clear(); break;
        case kBorder: ToggleBorder(); break;
        case kSaveGood: SaveGood(); break;
        case kSaveReadOnly: SaveOntoReadOnlyFile(); break;
        case kSaveMissing: SaveIntoMissingFolder(); break;
        case kSaveOther: SaveWithOtherName(); break;
        case kPrint: Print(); break;
        case kKinds: break;
    }
}

// ---- grabs ----

void RandomSession::WholeScreenGrab() {
    Count("whole-screen grab");
    testsupport::MessageBoxAnswerer answerer;
    if (random_() % 2)
        testsupport::Click(form_.Label17);
    else
        testsupport::ChooseMenu(form_.mnuWholeScreen);
    NoteMessages(Texts(answerer), "whole-screen grab");
}

void RandomSession::OpenGrabFrame() {
    Count("open grab frame");
    testsupport::MessageBoxAnswerer answerer;
    if (random_() % 2)
        testsupport::Click(form_.Label16);
    else
        testsupport::ChooseMenu(form_.mnuSelectArea);
    if (!LoadedGrabFrame()) problems_.push_back("opening the grab frame left no frame loaded");
    NoteMessages(Texts(answerer), "open grab frame");
}

void RandomSession::MoveGrabFrame() {
    tarnvel::Form2* frame = LoadedGrabFrame();
    if (!frame) return OpenGrabFrame();
    Count("move grab frame");
    // by its strip, as far as the screen and a little past its edges
    const float x = static_cast<float>(Uniform(700, 1900)), y = static_cast<float>(Uniform(40, 200));
    const float left = frame->Left(), top = frame->Top();
    const float dx = static_cast<float>(Uniform(-2000, 14000)) - left;
    const float dy = static_cast<float>(Uniform(-1500, 10000)) - top;
    testsupport::Press(frame->Label2, x, y);
    testsupport::Move(frame->Label2, x + dx, y + dy);
    testsupport::Release(frame->Label2, x + dx, y + dy);
}

void RandomSession::ResizeGrabFrame() {
    tarnvel::Form2* frame = LoadedGrabFrame();
    if (!frame) return OpenGrabFrame();
    Count("resize grab frame");
    frame->Move(frame->Left(), frame->Top(), static_cast<float>(Uniform(200, 9000)),
                static_cast<float>(Uniform(300, 7500)));
    testsupport::ProcessEvents();
}

void RandomSession::GrabThroughFrame() {
    tarnvel::Form2* frame = LoadedGrabFrame();
    if (!frame) return OpenGrabFrame();
    Count("area grab");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(frame->Label1);
    NoteMessages(Texts(answerer), "area grab");
}

void RandomSession::CloseGrabFrame() {
    tarnvel::Form2* frame = LoadedGrabFrame();
    if (!frame) return;
    Count("close grab frame");
    testsupport::Click(frame->xButton);
    if (LoadedGrabFrame()) problems_.push_back("\"X\" left the grab frame loaded");
}

// ---- the view ----

void RandomSession::DragImage() {
    if (!form_.pic1.Visible()) return WholeScreenGrab();
    // a point of the image that the window shows
    const testsupport::PointTwips origin = testsupport::ControlOriginOnForm(form_.pic1);
    const float clientWidth = form_.pic1.Width() - 2 * (origin.x - form_.pic1.Left());
    const float clientHeight = form_.pic1.Height() - 2 * (origin.y - form_.pic1.Top());
    const float left = std::max(origin.x, 60.f), top = std::max(origin.y, kBelowToolbar);
    const float right = std::min(origin.x + clientWidth, form_.ScaleWidth() - 60);
    const float bottom = std::min(origin.y + clientHeight, form_.ScaleHeight() - kAboveBottomStrip);
    if (right - left < 60 || bottom - top < 60) return WholeScreenGrab();  // out of reach: a new grab
    Count("drag image");
    const float x = static_cast<float>(Uniform(static_cast<int32_t>(left) + 15, static_cast<int32_t>(right) - 15));
    const float y = static_cast<float>(Uniform(static_cast<int32_t>(top) + 15, static_cast<int32_t>(bottom) - 15));
    const int button = std::array<int, 3>{1, 2, 4}[random_() % 3];
    const float dx = static_cast<float>(Uniform(-2500, 2500)), dy = static_cast<float>(Uniform(-2000, 2000));
    testsupport::Press(form_.pic1, x - origin.x, y - origin.y, button);
    testsupport::Move(form_.pic1, x - origin.x + dx / 2, y - origin.y + dy / 2);
    testsupport::Move(form_.pic1, x - origin.x + dx, y - origin.y + dy);
    testsupport::Release(form_.pic1, x - origin.x + dx, y - origin.y + dy, button);
}

void RandomSession::Stretch() {
    if (!form_.pic1.Visible() || ViewIsLarge()) return Zoom();
    const float left = form_.pic1.Left(), top = form_.pic1.Top();
    const float width = form_.pic1.Width(), height = form_.pic1.Height();
    const float right = std::nearbyint(left + width), bottom = std::nearbyint(top + height);
    const float maxX = form_.ScaleWidth() - 30, maxY = form_.ScaleHeight() - kAboveBottomStrip;
    float x = 0, y = 0;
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
    if (x < 30 || x > maxX || y < kBelowToolbar || y > maxY) {
        // the edge is out of the window's reach: a user shrinks the image first
        Count("zoom");
        testsupport::MessageBoxAnswerer answerer;
        testsupport::ChooseMenu(form_.mnuMinus50);
        NoteMessages(Texts(answerer), "zoom");
        return;
    }
    Count("stretch");
    testsupport::MessageBoxAnswerer answerer;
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
    NoteMessages(Texts(answerer), "stretch");
}

void RandomSession::Zoom() {
    Count("zoom");
    std::vector<runtime::MenuItem*> items = {&form_.mnuMinus50, &form_.mnuMinus25};
    const bool tiny = form_.pic1.Width() < 600 || form_.pic1.Height() < 600;
    if (!ViewIsLarge()) items.insert(items.end(), {&form_.mnuZoom25, &form_.mnuZoom50, &form_.mnuZoom100});
    if (tiny) items.erase(items.begin(), items.begin() + 2);
    if (items.empty()) items.push_back(&form_.mnuZoom25);
    // the disabled "Custom" now and then: it must do nothing
    runtime::MenuItem* item = random_() % 40 == 0 ? &form_.mnuZoomCustom : items[random_() % items.size()];
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(*item);
    NoteMessages(Texts(answerer), "zoom");
}

void RandomSession::Flip() {
    Count("flip");
    runtime::MenuItem* items[] = {&form_.mnuFlipHorizontal, &form_.mnuFlipVertical, &form_.mnuRotate180};
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(*items[random_() % 3]);
    NoteMessages(Texts(answerer), "flip");
}

void RandomSession::Turn() {
    if (ViewIsLarge()) return Zoom();
    Count("quarter turn");
    testsupport::MessageBoxAnswerer answerer;
    switch (random_() % 3) {
        case 0: testsupport::Click(form_.Image7); break;
        case 1: testsupport::ChooseMenu(form_.mnuRotate90); break;
        default: testsupport::ChooseMenu(form_.mnuRotate270); break;
    }
    NoteMessages(Texts(answerer), "quarter turn");
}

void RandomSession::Reset() {
    Count("reset");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(form_.mnuZoomNormal);
    NoteMessages(Texts(answerer), "reset");
}

void RandomSession::Clear() {
    Count("clear");
    testsupport::MessageBoxAnswerer answerer;
    testsupport::Click(form_.Image4);
    NoteMessages(Texts(answerer), "clear");
    if (form_.pic1.Visible() || form_.pic1.Picture())
        problems_.push_back("Clear left the view showing a picture");
}

void RandomSession::ToggleBorder() {
    Count("border");
    testsupport::ChooseMenu(form_.mnuBorder);
}

// ---- saving ----

void RandomSession::SaveFromMenuOrToolbar() {
    if (random_() % 2)
        testsupport::Click(form_.Image2);
    else
        testsupport::ChooseMenu(form_.mnuSaveAs);
}

void RandomSession::SaveGood() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save");
    const bool jpeg = random_() % 2;
    // a folder of its own, so the dialog's name completion never offers an earlier file
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const std::string name = "shot." + WithRandomCase(jpeg ? "jpg" : "bmp", random_);
    // what the file must hold: the view as it shows now
    SavedFile expected;
    expected.path = folder / name;
    expected.jpeg = jpeg;
    const ole::PictureRef shown = form_.pic1.Image();
    const testsupport::PixelSize size = testsupport::PictureSize(shown);
    expected.width = size.width;
    expected.height = size.height;
    for (int sample = 0; sample < 24 && size.width > 0 && size.height > 0; ++sample) {
        const int32_t x = Uniform(0, size.width - 1), y = Uniform(0, size.height - 1);
        expected.samples.push_back({x, y, testsupport::PicturePixel(shown, x, y)});
    }
    comdlgtest::WhenSaveDialogOpensSaveAs(QString::fromStdString(folder.string()), QString::fromStdString(name));
    testsupport::MessageBoxAnswerer answerer;
    SaveFromMenuOrToolbar();
    NoteMessages(Texts(answerer), "save to " + expected.path.string());
    if (!fs::exists(expected.path)) {
        problems_.push_back("a save to " + expected.path.string() + " wrote nothing");
        return;
    }
    saved_.push_back(std::move(expected));
}

void RandomSession::SaveOntoReadOnlyFile() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save onto a read-only file");
    const std::string name = random_() % 2 ? "kept.jpg" : "kept.bmp";
    const fs::path folder = scratch_ / "guarded" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    const std::string bytes = "an earlier file the save must leave alone, number " + std::to_string(fileNumber_);
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), 0444);
    guarded_[path] = bytes;

    std::vector<std::string> shown;
    bool asked = false;
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        comdlgtest::WhenMessageBoxOpens([&](QMessageBox& replace) {
            asked = true;
            comdlgtest::WhenMessageBoxOpens([&](QMessageBox& failure) {
                shown.push_back(failure.text().toStdString());
                comdlgtest::Press(failure, QMessageBox::Ok);
            });
            comdlgtest::Press(replace, QMessageBox::Yes);
        });
        dialog.setDirectory(QString::fromStdString(path.parent_path().string()));
        comdlgtest::TypeFileName(dialog, QString::fromStdString(name));
        comdlgtest::PressSave(dialog);
    });
    SaveFromMenuOrToolbar();
    testsupport::ProcessEvents();
    if (!asked) problems_.push_back("no question before replacing " + path.string());
    if (shown.size() == 1 && shown[0] == kFailedSave + path.string() + "'\nThe file is read-only.")
        ++counts_.failedSaves;
    else
        problems_.push_back("a save onto the read-only " + path.string() + " did not end in one failure message");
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
    const std::vector<std::string> texts = Texts(answerer);
    if (texts.size() == 1 && texts[0] == kFailedSave + path.string() + "'\nThe folder does not exist.")
        ++counts_.failedSaves;
    else
        problems_.push_back("a save into the missing folder " + folder.string() + " did not end in one failure message");
    if (fs::exists(folder)) problems_.push_back("a failed save made the folder " + folder.string());
    CheckGuardedFiles();
}

void RandomSession::SaveWithOtherName() {
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("save with another extension");
    const std::string name = random_() % 2 ? "other.png" : "other.jpeg";
    const fs::path folder = scratch_ / "saved" / std::to_string(++fileNumber_);
    fs::create_directories(folder);
    const fs::path path = folder / name;
    comdlgtest::WhenSaveDialogOpensSaveAs(QString::fromStdString(path.parent_path().string()),
                                          QString::fromStdString(name));
    testsupport::MessageBoxAnswerer answerer;  // whether it says so or not, nothing may be written
    SaveFromMenuOrToolbar();
    if (!fs::is_empty(folder)) problems_.push_back("a name of another type was written: " + path.string());
    CheckGuardedFiles();
}

void RandomSession::CheckGuardedFiles() {
    for (const auto& [path, bytes] : guarded_) {
        if (!fs::exists(path))
            problems_.push_back("a failed save removed " + path.string());
        else if (FileBytes(path) != bytes)
            problems_.push_back("a failed save changed " + path.string());
    }
}

// ---- printing ----

void RandomSession::Print() {
    Count("print");
    const bool fitted = random_() % 2;
    if (ViewHasPicture()) ++counts_.prints;
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(fitted ? form_.mnuPrintToFit : form_.mnuPrintNormal);
    std::vector<std::string> texts = Texts(answerer);
    if (!ViewHasPicture()) {
        // an empty view has nothing to print: it says so, and no page
        if (texts.size() == 1 && texts[0] == "There is no picture to print yet.") texts.clear();
    }
    NoteMessages(texts, fitted ? "print (page size)" : "print");
    if (!printerExpected_ && !fitted && ViewHasPicture() && texts.size() != 1)
        problems_.push_back("\"Print\" without a printer did not show one \"Failed print\"");
}

}  // namespace soaktest
