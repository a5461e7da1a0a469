// The session's prints: to the test printer, to none, and while the queue
// refuses jobs, when does every failure end in "Failed print".

#include "e2e/outside_programs.h"
#include "random_session.h"
#include "random_session_messages.h"

namespace soaktest {

void RandomSession::Print() {
    Count("print");
    const bool fitted = random_() % 2;
    if (ViewHasPicture()) ++counts_.prints;
    testsupport::MessageBoxAnswerer answerer;
    testsupport::ChooseMenu(fitted ? form_.printToFitItem : form_.printItem);
    std::vector<std::string> texts = Texts(answerer);
    if (!ViewHasPicture()) {
        // an empty view has nothing to print: it says so, and no page
        if (texts.size() == 1 && texts[0] == kNothingToPrint) texts.clear();
    }
    NoteMessages(texts, fitted ? "print (page size)" : "print");
    if (!place_.printerExpected && !fitted && ViewHasPicture() && texts.size() != 1)
        Problem("\"Print\" without a printer did not show one \"Failed print\"");
}

bool RandomSession::SetQueueAccepting(bool accepting) {
    if (!place_.printerQueue) return false;
    const e2etest::ProgramResult result =
        e2etest::RunProgram({accepting ? "cupsaccept" : "cupsreject", *place_.printerQueue});
    return result.status == 0;
}

// Both print commands while the queue refuses jobs: "Failed print" with its cause, and no page.
void RandomSession::PrintWhileRefused() {
    if (!place_.printerExpected || !place_.printerQueue) return Print();
    if (!ViewHasPicture()) return WholeScreenGrab();
    Count("print while the queue refuses jobs");
    if (!SetQueueAccepting(false)) {
        Problem("cupsreject " + *place_.printerQueue + " failed");
        return;
    }
    const bool fitted = random_() % 2;
    ++counts_.refusedPrints;
    std::vector<std::string> texts;
    {
        testsupport::MessageBoxAnswerer answerer;
        testsupport::ChooseMenu(fitted ? form_.printToFitItem : form_.printItem);
        texts = Texts(answerer);
    }
    if (!SetQueueAccepting(true)) Problem("cupsaccept " + *place_.printerQueue + " failed");
    if (texts.size() == 1 && texts[0] == kFailedPrint + "\nThe printer " + *place_.printerQueue + " is not accepting jobs.") {
        ++counts_.failedPrints;
        return;
    }
    std::string shown;
    for (const std::string& text : texts) shown += " \"" + text + "\"";
    Problem(std::string(fitted ? "\"Print (page size)\"" : "\"Print\"") +
            " while the queue refused jobs did not end in one \"Failed print\" (shown:" +
            (shown.empty() ? std::string(" none") : shown) + ")");
}

}  // namespace soaktest
