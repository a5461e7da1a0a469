#pragma once
// The messages the session expects, and reading what the message boxes showed.

#include <string>
#include <vector>

#include "support/gui_test.h"

namespace soaktest {

inline const std::string kTooLarge = "The image cannot be made that large.";

// "Failed to save the picture to the file: '<path>'", the cause on a second line or none.
inline bool IsFailedSaveFor(const std::string& text, const std::string& path) {
    const std::string first = "Failed to save the picture to the file: '" + path + "'";
    return text == first || text.rfind(first + "\n", 0) == 0;
}

// "Failed print", its words spelled either way, the cause after them or none.
inline bool IsFailedPrint(const std::string& text) {
    return text.rfind("An unexpected error ocurred. The printer may be out of paper", 0) == 0 ||
           text.rfind("An unexpected error occurred. The printer may be out of paper", 0) == 0;
}

inline std::vector<std::string> Texts(const testsupport::MessageBoxAnswerer& answerer) {
    std::vector<std::string> texts;
    for (const testsupport::ShownMessage& message : answerer.Messages()) texts.push_back(message.text);
    return texts;
}

}  // namespace soaktest
