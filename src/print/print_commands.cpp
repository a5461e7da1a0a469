/*
 * Runs the two print commands: each turns away an empty view, then prints inside FailureNotedIn,
 * so that an exception comes back as a flag and a cause for ShowFailedPrint.
 */
#include "print/print_commands.h"

#include <string>

#include "print/beyond_page_edge.h"
#include "print/print_failure.h"
#include "print/print_picture_at_origin.h"
#include "print/print_picture_to_fit_page.h"
#include "runtime/printer.h"

namespace tarnvel {

void PrintNormal(runtime::PictureBox& pictureView) {
    if (NothingToPrint(pictureView)) return ShowNothingToPrint();
    std::string cause;
    BeyondPageEdge beyond;
    // beyond is filled only when the printing returns; after a failure it is still all false, and
    // the return below comes before it is read.
    const bool failed = FailureNotedIn(
        [&pictureView, &beyond] { beyond = PrintPictureAtOrigin(runtime::Printer(), pictureView.Image()); }, &cause);
    if (failed) return ShowFailedPrint(cause);
    // Said after the page is out, so it speaks of a page that was printed.
    if (beyond.Any()) ShowBeyondPageEdge(beyond);
}

void PrintToFit(runtime::PictureBox& pictureView) {
    if (NothingToPrint(pictureView)) return ShowNothingToPrint();
    std::string cause;
    const bool failed = FailureNotedIn(
        [&pictureView] { PrintPictureToFitPage(runtime::Printer(), pictureView.Image()); },
        &cause);
    if (failed) ShowFailedPrint(cause);
}

}  // namespace tarnvel
