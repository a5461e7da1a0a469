// The commands' edge: a failure that escapes a command is one message, the
// sentence about what was tried and, where known, why; no error number and
// no text meant for a programmer reaches the user.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "numbers/runtime_error.h"
#include "runtime/message_box.h"
#include "shell/command_table.h"
#include "support/gui_test.h"

namespace shelltest {
namespace {

// Failures of several kinds are thrown out of a command run by RunCommand, and the message box
// that results is compared with the expected text. The answerer records each box, so a test can
// count them and read their text and icon. A last test covers the command that succeeds.
constexpr char kWhatFailed[] = "The picture could not be zoomed.";

struct EdgeCase {
    const char* name;
    std::function<void()> command;
    std::string message;
};

// The error numbered 91 carries "Object variable not set", yet just kWhatFailed is expected: a
// cause is shown when given through WithCause, or for lack of memory. An error made by Telling
// puts its own sentence in place of kWhatFailed.
TEST(CommandEdge, AFailureIsOneSentenceAndItsCauseWithoutNumbers) {
    const EdgeCase cases[] = {
        {"the runtime's invalid value", [] { throw platform::RuntimeError::InvalidPropertyValue(); }, kWhatFailed},
        {"the runtime's missing object", [] { throw platform::RuntimeError(91, "Tarnvel", "Object variable not set"); },
         kWhatFailed},
        {"the runtime's error with a cause",
         [] { throw platform::RuntimeError::PathFileAccessError().WithCause("The disk is full."); },
         std::string(kWhatFailed) + "\nThe disk is full."},
        {"the runtime's out of memory", [] { throw platform::RuntimeError::OutOfMemory(); },
         std::string(kWhatFailed) + "\nThere is not enough memory."},
        {"a sentence of the program's own",
         [] { throw platform::RuntimeError::Telling(70, "This desktop does not let Tarnvel read the screen.")
                  .WithCause("The portal said no."); },
         "This desktop does not let Tarnvel read the screen.\nThe portal said no."},
        {"no memory", [] { throw std::bad_alloc(); }, std::string(kWhatFailed) + "\nThere is not enough memory."},
        {"a library's own text", [] { throw std::out_of_range("basic_string::substr: __pos (which is 12)"); },
         kWhatFailed},
    };
    for (const EdgeCase& c : cases) {
        // Made anew for each case and before the command runs, so the count of one belongs to this
        // case alone.
        testsupport::MessageBoxAnswerer answerer;
        tarnvel::RunCommand(kWhatFailed, c.command);
        // Fatal, because the next lines read element 0.
        ASSERT_EQ(answerer.Messages().size(), 1u) << c.name;
        EXPECT_EQ(answerer.Messages()[0].text, c.message) << c.name;
        EXPECT_EQ(answerer.Messages()[0].icon, runtime::MsgCritical) << c.name;
    }
}

TEST(CommandEdge, ACommandThatDoesNotFailShowsNothing) {
    testsupport::MessageBoxAnswerer answerer;
    // Without this flag, a RunCommand that never called the command would pass too.
    bool ran = false;
    tarnvel::RunCommand(kWhatFailed, [&ran] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(answerer.Messages().empty());
}

}  // namespace
}  // namespace shelltest
