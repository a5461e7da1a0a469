#pragma once
// The messages the session expects, and reading what the message boxes showed.

#include <string>
#include <vector>

#include "support/gui_test.h"

namespace soaktest {

inline const std::string kTooLarge = "The image cannot be made that large.";

// "Failed to save the picture to the file: '<path>'", and the cause on a second line.
inline bool IsFailedSaveFor(const std::string& text, const std::string& path, const std::vector<std::string>& causes) {
    const std::string first = "Failed to save the picture to the file: '" + path + "'\n";
    for (const std::string& cause : causes)
        if (text == first + cause) return true;
    return false;
}

inline const std::string kFailedPrint =
    "An unexpected error occurred. The printer may be out of paper or the default printer may not be available";
inline const std::string kNothingToPrint = "There is no picture to print yet.";

// "Print" of a picture larger than the page: what was cut, then the way to fit it.
inline bool IsBeyondPageEdge(const std::string& text) {
    const std::string fitsIt = "\nPrint (page size) fits the whole picture on the page.";
    for (const char* cut : {"The picture is wider than the page: the part beyond the page's right edge was not printed.",
                            "The picture is taller than the page: the part beyond the page's bottom edge was not printed.",
                            "The picture is larger than the page: the parts beyond the page's right and bottom edges "
                            "were not printed."})
        if (text == cut + fitsIt) return true;
    return false;
}

// "Failed print", the cause on a second line when one is known.
inline bool IsFailedPrint(const std::string& text) {
    return text == kFailedPrint || text.rfind(kFailedPrint + "\n", 0) == 0;
}

inline std::vector<std::string> Texts(const testsupport::MessageBoxAnswerer& answerer) {
    std::vector<std::string> texts;
    for (const testsupport::ShownMessage& message : answerer.Messages()) texts.push_back(message.text);
    return texts;
}

}  // namespace soaktest
