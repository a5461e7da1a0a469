#include "print/print_commands.h"

#include "print/print_failure.h"
#include "print/print_picture_at_origin.h"
#include "print/print_picture_to_fit_page.h"
#include "runtime/printer.h"

namespace tarnvel {

void PrintNormal(runtime::PictureBox& pic1) {
    const bool failed = FailureNotedIn([&pic1] { PrintPictureAtOrigin(runtime::Printer(), pic1.Image()); });
    if (failed) ShowFailedPrint();
}

void PrintToFit(runtime::PictureBox& pic1) {
    const bool failed = FailureNotedIn([&pic1] {
        PrintPictureToFitPage(runtime::Printer(), pic1.Image());
        runtime::Printer().EndDoc();
    });
    if (failed) ShowFailedPrint();
}

}  // namespace tarnvel
