/*
 * Turns file-type filters from their packed form into what a save dialog needs. ReadFilterPairs
 * cuts NUL-separated bytes into entries; ExtensionToAppend and CaseBlindPatterns then work on an
 * entry's pattern text. The functions keep no state.
 */
#include "comdlg/save_dialog_request.h"


namespace comdlg {
namespace {

std::string_view NextField(std::string_view& bytes) {
    const std::size_t end = bytes.find('\0');
    const std::string_view field = bytes.substr(0, end);
    // With no NUL left the rest is the field and the view becomes empty, which ends the caller's
    // loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    return field;
}

std::string Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::vector<FilterEntry> ReadFilterPairs(std::string_view bytes) {
    std::vector<FilterEntry> entries;
    while (!bytes.empty()) {
        const std::string_view description = NextField(bytes);
        // Tested before the pattern is read: an empty description is the end mark, whereas an
        // empty pattern is kept as part of its entry.
        if (description.empty()) break;
        const std::string_view pattern = NextField(bytes);
        entries.push_back(FilterEntry{std::string(description), std::string(pattern)});
    }
    return entries;
}

std::string ExtensionToAppend(const FilterEntry* entry, const std::string& defaultExtension) {
    if (entry) {
        // For "*.JPG;*.JPEG" the cut at ';' leaves "*.JPG", and the text after its dot is "JPG".
        // "*.tar.gz" falls to the default, since "*.tar" stands before its last dot, and so does
        // "*.*", whose extension is a wildcard.
        const std::string first = Trimmed(std::string_view(entry->pattern).substr(0, entry->pattern.find(';')));
        const std::size_t dot = first.rfind('.');
        if (dot != std::string::npos && first.substr(0, dot) == "*") {
            const std::string extension = first.substr(dot + 1);
            if (!extension.empty() && extension.find_first_of("*?[") == std::string::npos) return extension;
        }
    }
    return defaultExtension;
}

std::string CaseBlindPatterns(const std::string& pattern) {
    std::string result;
    std::string_view rest(pattern);
    while (true) {
        const std::size_t end = rest.find(';');
        const std::string one = Trimmed(rest.substr(0, end));
        if (!one.empty()) {
            // The space goes in only between patterns that hold text, so "*.a;;*.b" gives "*.[Aa]
            // *.[Bb]" without a double space.
            if (!result.empty()) result += ' ';
            for (const char c : one) {
                // ASCII letters only: other bytes may be part of a UTF-8 character.
                const bool upper = c >= 'A' && c <= 'Z';
                const bool lower = c >= 'a' && c <= 'z';
                if (upper || lower) {
                    result += '[';
                    result += upper ? c : static_cast<char>(c - 'a' + 'A');
                    result += lower ? c : static_cast<char>(c - 'A' + 'a');
                    result += ']';
                } else {
                    result += c;
                }
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return result;
}

}  // namespace comdlg
