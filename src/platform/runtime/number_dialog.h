#pragma once
// A small modal dialog asking for whole numbers, one field a line in the
// order given (the tab order too). Return or OK gives them, Escape or Cancel
// gives none.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

struct NumberField {
    std::string label;    // with '&' before its access key
    int32_t value = 0;    // shown at first
    int32_t minimum = 0;  // the field takes nothing outside these
    int32_t maximum = 0;
};

// The numbers as entered, in the fields' order; none when the user cancelled.
std::optional<std::vector<int32_t>> AskNumbers(const std::string& caption, const std::vector<NumberField>& fields);

}  // namespace runtime
