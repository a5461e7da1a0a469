// One Screenshot request to a portal that answers in each of the ways a real
// one may, and a few a broken or hostile one may: at once or once the user
// answers, before its reply to the call or after it, twice, refusing,
// failing, without a picture, not at all; naming a file that is no picture,
// or not the portal's own. The event loop runs while we wait; the portal's
// own picture file is read and removed, anything else is left as it was.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_portal_process.h"
#include "outside_programs.h"
#include "portal/screenshot.h"
#include "private_bus.h"

namespace {

namespace fs = std::filesystem;
using portaltest::FakePortalProcess;
using portaltest::PrivateBus;

// The pictures the portal hands over, made by an outside tool: 3 x 2, one
// odd pixel at (1, 0); and a plain one of the same size.
class Pictures : public ::testing::Environment {
public:
    static fs::path First() { return PrivateBus::Folder() / "picture.png"; }
    static fs::path Second() { return PrivateBus::Folder() / "second.png"; }
    void SetUp() override {
        ASSERT_EQ(e2etest::RunProgram({"convert", "-size", "3x2", "xc:#102030", "-fill", "#a0b0c0", "-draw",
                                       "point 1,0", "png24:" + First().string()})
                      .status,
                  0);
        ASSERT_EQ(e2etest::RunProgram({"convert", "-size", "3x2", "xc:#405060", "png24:" + Second().string()}).status,
                  0);
    }
};

// Registered in this order, so the pictures are made once the folder exists.
const ::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);
const ::testing::Environment* const kPictures = ::testing::AddGlobalTestEnvironment(new Pictures);

std::vector<int> Pixel(const portal::Screenshot& shot, int32_t x, int32_t y) {
    const uint8_t* pixel = &shot.pixels[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
    return {pixel[0], pixel[1], pixel[2]};
}

// The first picture, as B,G,R bytes.
void ExpectFirstPicture(const portal::ScreenshotOutcome& outcome) {
    ASSERT_TRUE(outcome.taken) << outcome.reason;
    ASSERT_EQ(outcome.shot.width, 3);
    ASSERT_EQ(outcome.shot.height, 2);
    ASSERT_EQ(outcome.shot.pixels.size(), 3u * 2u * 4u);
    EXPECT_EQ(Pixel(outcome.shot, 1, 0), (std::vector<int>{0xc0, 0xb0, 0xa0})) << "B,G,R";
    EXPECT_EQ(Pixel(outcome.shot, 0, 0), (std::vector<int>{0x30, 0x20, 0x10}));
    EXPECT_EQ(Pixel(outcome.shot, 2, 1), (std::vector<int>{0x30, 0x20, 0x10}));
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

// Ticks on the GUI thread while a request waits, each tick letting a held
// step of the portal go on: a held step happens only while the thread runs.
class Ticker {
public:
    explicit Ticker(std::function<void()> onTick = nullptr) {
        QObject::connect(&timer_, &QTimer::timeout, [this, onTick] {
            ++ticks;
            if (onTick) onTick();
            FakePortalProcess::Release();
        });
        timer_.start(20);
    }
    int ticks = 0;

private:
    QTimer timer_;
};

class PortalTest : public ::testing::Test {
protected:
    void TearDown() override {
        portal.reset();
        std::error_code ignored;
        for (const fs::path& file : FilesIn(PrivateBus::PortalFolder())) fs::remove(file, ignored);
        for (const fs::path& file : FilesIn(PrivateBus::Elsewhere())) fs::remove(file, ignored);
        fs::remove(closedMarker, ignored);
    }
    void StartPortal(const std::string& script, const fs::path& picture = Pictures::First(), int delayMs = 0) {
        portal = std::make_unique<FakePortalProcess>(script, picture, Pictures::Second(), delayMs, closedMarker);
        ASSERT_TRUE(portal->Up()) << "the fake portal did not come up";
    }

    const fs::path closedMarker = PrivateBus::Folder() / "closed";
    std::unique_ptr<FakePortalProcess> portal;
};

// The portal's answers in every order; its files the portal folder holds after.
struct Answer {
    const char* name;
    const char* script;  // as fake_portal.cpp reads it
    int timeoutMs;
    bool taken;
    const char* reason;  // part of it, when not taken
    bool secondLeft;     // the second answer's picture stays where the portal put it
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

class PortalRequest : public PortalTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(PortalRequest, GivesTheFirstPictureOrTheReasonAndRemovesOnlyThePortalsFile) {
    const Answer& answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartPortal(answer.script, Pictures::First(), 600));
    Ticker ticker;
    const portal::ScreenshotOutcome outcome = portal::TakeScreenshot(answer.timeoutMs);

    if (answer.taken) {
        ExpectFirstPicture(outcome);
    } else {
        EXPECT_FALSE(outcome.taken);
        EXPECT_NE(outcome.reason.find(answer.reason), std::string::npos) << outcome.reason;
    }
    // What is left where the portal writes, once it has done all it was
    // asked: nothing, or the later answer's picture, untouched.
    ASSERT_TRUE(portal->Ping());
    const std::vector<fs::path> left = FilesIn(PrivateBus::PortalFolder());
    if (answer.secondLeft) {
        ASSERT_EQ(left.size(), 1u) << "the first answer's file was left, or the second's removed";
        EXPECT_EQ(e2etest::FileBytes(left.front().string()), e2etest::FileBytes(Pictures::Second().string()));
    } else {
        EXPECT_TRUE(left.empty()) << left.front() << " was left";
    }
    if (std::string(answer.script).find("hold") != std::string::npos) {
        EXPECT_GE(ticker.ticks, 1) << "the portal went on without the GUI thread";
    }
    if (std::string(answer.script) == "reply") {
        // The request (and a dialog it may show) is closed when we give up.
        EXPECT_TRUE(fs::exists(closedMarker)) << "the request was not closed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Portals, PortalRequest,
    ::testing::Values(
        Answer{"AtOnce", "reply,answer", 10000, true, nullptr, false},
        Answer{"AfterAPause", "reply,pause,answer", 10000, true, nullptr, false},
        Answer{"AfterTheUserAnswers", "reply,hold,answer", 10000, true, nullptr, false},
        Answer{"BeforeItsReply", "answer,reply", 10000, true, nullptr, false},
        // The reply comes only when the GUI thread runs after the answer;
        // the answer is enough.
        Answer{"BeforeAReplyThatWaitsForUs", "hold,answer,hold,reply", 10000, true, nullptr, false},
        Answer{"WithNoReplyEver", "hold,answer", 10000, true, nullptr, false},
        Answer{"TwiceAfterItsReply", "reply,answer,second", 10000, true, nullptr, true},
        Answer{"TwiceBeforeItsReply", "answer,second,reply", 10000, true, nullptr, true},
        Answer{"TwiceOnceTheUserAnswers", "reply,hold,answer,second", 10000, true, nullptr, true},
        Answer{"Refused", "reply,refuse", 10000, false, "refused or cancelled", false},
        Answer{"Failed", "reply,fail", 10000, false, "could not take a picture", false},
        Answer{"WithoutAPicture", "reply,nouri", 10000, false, "without a picture", false},
        Answer{"NeverAnswers", "reply", 1500, false, "did not answer within 1 seconds", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A portal that names a file of its choosing: the picture is used when it is
// one, and the file is left exactly as it was, since it is not plainly the
// portal's own for this request.
struct NamedFile {
    const char* name;
    // Makes the file at path; false when it cannot be made here.
    bool (*make)(const fs::path& path);
    bool inPortalFolder;
    bool taken;
};

bool MakePicture(const fs::path& path) {
    std::error_code error;
    return fs::copy_file(Pictures::First(), path, error);
}
bool MakeText(const fs::path& path) {
    std::ofstream(path) << "Not a picture: the notes of someone's day.\n";
    return fs::exists(path);
}
bool MakeOthersPicture(const fs::path& path) {
    // Only root can give a file away.
    return geteuid() == 0 && MakePicture(path) && chown(path.c_str(), 65534, 65534) == 0;
}
bool MakeOldPicture(const fs::path& path) {
    if (!MakePicture(path)) return false;
    std::error_code error;
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1), error);
    return !error;
}
bool MakeLinkToPicture(const fs::path& path) {
    const fs::path target = PrivateBus::Elsewhere() / "linked.png";
    std::error_code error;
    fs::copy_file(Pictures::First(), target, error);
    if (error) return false;
    fs::create_symlink(target, path, error);
    return !error;
}
bool MakePipe(const fs::path& path) { return mkfifo(path.c_str(), 0600) == 0; }

// The kind of the file and its bytes, not following a link; a link's target.
std::string Describe(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status)) return "missing";
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string() + ": " + Describe(fs::read_symlink(path));
    if (fs::is_fifo(status)) return "pipe";
    struct stat info {};
    lstat(path.c_str(), &info);
    return "file of " + std::to_string(info.st_uid) + ": " + e2etest::FileBytes(path.string());
}

void PrintTo(const NamedFile& named, std::ostream* out) { *out << named.name; }

class PortalNamesAFile : public PortalTest, public ::testing::WithParamInterface<NamedFile> {};

TEST_P(PortalNamesAFile, UsesThePictureAndLeavesTheFileAlone) {
    const NamedFile& named = GetParam();
    const fs::path path = (named.inPortalFolder ? PrivateBus::PortalFolder() : PrivateBus::Elsewhere()) / "named.png";
    if (!named.make(path)) GTEST_SKIP() << "such a file cannot be made here (it needs root)";
    const std::string before = Describe(path);
    ASSERT_NO_FATAL_FAILURE(StartPortal("reply,named", path));
    const portal::ScreenshotOutcome outcome = portal::TakeScreenshot(10000);

    if (named.taken) {
        ExpectFirstPicture(outcome);
    } else {
        EXPECT_FALSE(outcome.taken);
        EXPECT_NE(outcome.reason.find("picture could not be read (" + path.string() + ")"), std::string::npos)
            << outcome.reason;
    }
    EXPECT_EQ(Describe(path), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PortalNamesAFile,
    ::testing::Values(NamedFile{"TextFileInThePortalsFolder", MakeText, true, false},
                      NamedFile{"PictureOfAnotherUser", MakeOthersPicture, true, true},
                      NamedFile{"PictureOutsideThePortalsFolder", MakePicture, false, true},
                      NamedFile{"PictureOlderThanTheRequest", MakeOldPicture, true, true},
                      NamedFile{"LinkToAPicture", MakeLinkToPicture, true, true},
                      NamedFile{"PipeThatNobodyWrites", MakePipe, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Something run while we wait (a paint, a timer) throws: the exception goes
// to the caller, the request is closed and the next request is taken.
TEST_F(PortalTest, AThrowWhileWaitingLeavesTheNextRequestFree) {
    ASSERT_NO_FATAL_FAILURE(StartPortal("hold,reply,hold,answer"));
    {
        QTimer failing;
        QObject::connect(&failing, &QTimer::timeout, [] { throw std::runtime_error("a paint failed"); });
        failing.start(0);
        EXPECT_THROW(portal::TakeScreenshot(10000), std::runtime_error);
    }
    ASSERT_TRUE(portal->Ping());
    EXPECT_TRUE(fs::exists(closedMarker)) << "the request was left open";

    Ticker ticker;
    ExpectFirstPicture(portal::TakeScreenshot(10000));
}

TEST(PortalRequestWithoutPortal, SaysNoPortalIsRunning) {
    const portal::ScreenshotOutcome outcome = portal::TakeScreenshot(5000);
    EXPECT_FALSE(outcome.taken);
    EXPECT_NE(outcome.reason.find("No desktop portal is running"), std::string::npos) << outcome.reason;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
