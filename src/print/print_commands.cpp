#include "print/print_commands.h"

#include <string>

#include "print/print_failure.h"
#include "print/print_picture_at_origin.h"
#include "print/print_picture_to_fit_page.h"
#include "runtime/printer.h"

namespace tarnvel {

void PrintNormal(runtime::PictureBox& pic1) {
    if (NothingToPrint(pic1)) return ShowNothingToPrint();
    std::string cause;
    const bool failed =
        FailureNotedIn([&pic1] { PrintPictureAtOrigin(runtime::Printer(), pic1.Image()); }, &cause);
    if (failed) ShowFailedPrint(cause);
}

void PrintToFit(runtime::PictureBox& pic1) {
    if (NothingToPrint(pic1)) return ShowNothingToPrint();
    std::string cause;
    const bool failed = FailureNotedIn(
        [&pic1] {
            PrintPictureToFitPage(runtime::Printer(), pic1.Image());
            runtime::Printer().EndDoc();
        },
        &cause);
    if (failed) ShowFailedPrint(cause);
}

}  // namespace tarnvel
