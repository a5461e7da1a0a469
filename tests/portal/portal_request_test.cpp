// One Screenshot request to a portal that answers in each of the ways a real
// one may: at once or after a while (a desktop asking the user), before its
// reply to the call, refusing, failing, without a picture, or not at all. The
// event loop runs while we wait; the picture file is read and removed.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "outside_programs.h"
#include "portal/screenshot.h"

namespace {

namespace fs = std::filesystem;
using e2etest::BackgroundProgram;

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");

// A private session bus for the whole program, with nothing that starts on demand.
class PrivateBus : public ::testing::Environment {
public:
    static fs::path& Folder() {
        static fs::path folder;
        return folder;
    }
    void SetUp() override {
        char name[] = "/tmp/tarnvel-portal-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder() = name;
        const std::string socket = (Folder() / "bus").string();
        std::ofstream(Folder() / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << socket
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        daemon_ = std::make_unique<BackgroundProgram>(std::vector<std::string>{
            "dbus-daemon", "--nofork", "--config-file=" + (Folder() / "bus.conf").string()});
        for (int waited = 0; waited < 5000 && !fs::exists(socket); waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(fs::exists(socket)) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).c_str(), 1);
        // The picture the portal hands over, made by an outside tool: 3 x 2,
        // one odd pixel at (1, 0).
        ASSERT_EQ(e2etest::RunProgram({"convert", "-size", "3x2", "xc:#102030", "-fill", "#a0b0c0", "-draw",
                                       "point 1,0", "png24:" + (Folder() / "picture.png").string()})
                      .status,
                  0);
    }
    void TearDown() override {
        daemon_.reset();
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }

private:
    std::unique_ptr<BackgroundProgram> daemon_;
};

const ::testing::Environment* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

struct Answer {
    const char* name;
    const char* mode;
    int delayMs;
    int timeoutMs;
    bool taken;
    const char* reason;  // part of it, when not taken
};

class PortalRequest : public ::testing::TestWithParam<Answer> {
protected:
    void SetUp() override {
        const std::string build = std::getenv("TARNVEL_BUILD_DIR") ? std::getenv("TARNVEL_BUILD_DIR") : ".";
        closedMarker = PrivateBus::Folder() / (std::string(GetParam().name) + ".closed");
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        ASSERT_NE(bus, nullptr) << "not on the private bus";
        portal = std::make_unique<BackgroundProgram>(std::vector<std::string>{
            build + "/tests/portal/fake_portal", GetParam().mode, (PrivateBus::Folder() / "picture.png").string(),
            std::to_string(GetParam().delayMs), closedMarker.string()});
        bool registered = false;
        for (int waited = 0; waited < 5000 && !registered; waited += 20) {
            registered = bus->isServiceRegistered(kPortal);
            if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(registered) << "the fake portal did not come up";
    }
    void TearDown() override {
        portal.reset();
        // The next case's portal must not meet this one's name.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (int waited = 0; waited < 5000 && bus->isServiceRegistered(kPortal); waited += 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path closedMarker;
    std::unique_ptr<BackgroundProgram> portal;
};

TEST_P(PortalRequest, GivesThePictureOrTheReason) {
    const Answer& answer = GetParam();
    // Ticks while we wait: the loop goes on for everything but the user's input.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    const portal::ScreenshotOutcome outcome = portal::TakeScreenshot(answer.timeoutMs);
    ticker.stop();

    ASSERT_EQ(outcome.taken, answer.taken) << outcome.reason;
    if (answer.taken) {
        ASSERT_EQ(outcome.shot.width, 3);
        ASSERT_EQ(outcome.shot.height, 2);
        ASSERT_EQ(outcome.shot.pixels.size(), 3u * 2u * 4u);
        const uint8_t* odd = &outcome.shot.pixels[1 * 4];
        const uint8_t* plain = &outcome.shot.pixels[(1 * 3 + 2) * 4];
        EXPECT_EQ((std::vector<int>{odd[0], odd[1], odd[2]}), (std::vector<int>{0xc0, 0xb0, 0xa0})) << "B,G,R";
        EXPECT_EQ((std::vector<int>{plain[0], plain[1], plain[2]}), (std::vector<int>{0x30, 0x20, 0x10}));
        // The portal's file was for this request alone.
        for (const auto& entry : fs::directory_iterator(PrivateBus::Folder())) {
            EXPECT_EQ(entry.path().string().find(".shot-"), std::string::npos) << entry.path() << " was left";
        }
    } else {
        EXPECT_NE(outcome.reason.find(answer.reason), std::string::npos) << outcome.reason;
    }
    if (answer.delayMs >= 200) {
        EXPECT_GE(ticks, 1) << "the event loop stood still while we waited";
    }
    if (std::string(answer.mode) == "silent") {
        // The request (and a dialog it may show) is closed when we give up.
        bool closed = false;
        for (int i = 0; i < 250 && !closed; ++i) {
            QCoreApplication::processEvents();
            closed = fs::exists(closedMarker);
            if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(closed) << "the request was not closed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Portals, PortalRequest,
    ::testing::Values(Answer{"AtOnce", "ok", 0, 10000, true, nullptr},
                      Answer{"AfterTheUserAnswers", "ok", 600, 10000, true, nullptr},
                      Answer{"BeforeItsReply", "early", 0, 10000, true, nullptr},
                      Answer{"Refused", "refuse", 0, 10000, false, "refused or cancelled"},
                      Answer{"Failed", "fail", 0, 10000, false, "could not take a picture"},
                      Answer{"WithoutAPicture", "nouri", 0, 10000, false, "without a picture"},
                      Answer{"NeverAnswers", "silent", 0, 1500, false, "did not answer within 1 seconds"}),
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
