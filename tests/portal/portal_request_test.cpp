// One Screenshot request to a portal that answers in each of the ways a real
// one may: at once, after a while or once the user answers, before its reply
// to the call, refusing, failing, without a picture, or not at all. The event
// loop runs while we wait; the picture file is read and removed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>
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

// The portal's answers; its file is gone from the portal folder after.
struct Answer {
    const char* name;
    const char* script;  // as fake_portal.cpp reads it
    int timeoutMs;
    bool taken;
    const char* reason;  // part of it, when not taken
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }

class PortalRequest : public PortalTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(PortalRequest, GivesThePictureOrTheReason) {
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
    // Nothing is left where the portal writes, once it has done all it was asked.
    ASSERT_TRUE(portal->Ping());
    const std::vector<fs::path> left = FilesIn(PrivateBus::PortalFolder());
    EXPECT_TRUE(left.empty()) << left.front() << " was left";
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
        Answer{"AtOnce", "reply,answer", 10000, true, nullptr},
        Answer{"AfterAPause", "reply,pause,answer", 10000, true, nullptr},
        Answer{"AfterTheUserAnswers", "reply,hold,answer", 10000, true, nullptr},
        Answer{"BeforeItsReply", "answer,reply", 10000, true, nullptr},
        Answer{"Refused", "reply,refuse", 10000, false, "refused or cancelled"},
        Answer{"Failed", "reply,fail", 10000, false, "could not take a picture"},
        Answer{"WithoutAPicture", "reply,nouri", 10000, false, "without a picture"},
        Answer{"NeverAnswers", "reply", 1500, false, "did not answer within 1 seconds"}),
    [](const auto& info) { return std::string(info.param.name); });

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
