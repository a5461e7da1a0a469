#pragma once
// An error raised by the runtime or by the program: a number, a source and a
// description, as the runtime's error object carries them. Handlers that trap
// failures catch this type; nothing else is thrown between the program's
// subsystems.
//
// What a user reads of one is a sentence and its cause (TellFailure). The
// number and the runtime's own descriptions ("Invalid property value") are for
// the program that tells errors apart, never for a user.

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int32_t number, std::string source, std::string description)
        : std::runtime_error(description), number_(number), source_(std::move(source)),
          description_(std::move(description)) {}

    int32_t Number() const { return number_; }
    const std::string& Source() const { return source_; }
    const std::string& Description() const { return description_; }
    // Why it happened, in plain words for a message (empty when not known).
    const std::string& Cause() const { return cause_; }
    RuntimeError&& WithCause(std::string cause) && {
        cause_ = std::move(cause);
        return std::move(*this);
    }

    // An error the program raises to tell a user: the sentence says what failed.
    static RuntimeError Telling(int32_t number, std::string sentence) {
        RuntimeError error(number, "Tarnvel", std::move(sentence));
        error.telling_ = true;
        return error;
    }
    // The sentence for a user where the program gave one; empty for the runtime's own errors.
    std::string Sentence() const { return telling_ ? description_ : std::string(); }

    // The runtime's own numbered errors.
    static RuntimeError InvalidProcedureCall() { return {5, "Tarnvel", "Invalid procedure call or argument"}; }
    static RuntimeError Overflow() { return {6, "Tarnvel", "Overflow"}; }
    static RuntimeError OutOfMemory() { return {7, "Tarnvel", "Out of memory"}; }
    static RuntimeError DivisionByZero() { return {11, "Tarnvel", "Division by zero"}; }
    static RuntimeError FileNotFound() { return {53, "Tarnvel", "File not found"}; }
    static RuntimeError PermissionDenied() { return {70, "Tarnvel", "Permission denied"}; }
    static RuntimeError PathFileAccessError() { return {75, "Tarnvel", "Path/File access error"}; }
    static RuntimeError InvalidPropertyValue() { return {380, "Tarnvel", "Invalid property value"}; }

private:
    int32_t number_;
    std::string source_;
    std::string description_;
    std::string cause_;
    bool telling_ = false;
};

// What a user is told of a failure that ended an attempt: one sentence, and
// why on a line of its own where that is known.
struct FailureText {
    std::string sentence;
    std::string cause;

    std::string Lines() const { return cause.empty() ? sentence : sentence + "\n" + cause; }
    // For standard error: one line, whatever line breaks the cause brought.
    std::string OneLine() const {
        std::string line = cause.empty() ? sentence : sentence + " " + cause;
        for (char& c : line) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        return line;
    }
};

// The error's own sentence where the program gave one, else whatFailed (a
// sentence about what the user tried); the cause where the error has one.
// Other exceptions' texts are for programmers and are left out.
inline FailureText TellFailure(const std::exception& error, std::string whatFailed) {
    constexpr char kNoMemory[] = "There is not enough memory.";
    FailureText told{std::move(whatFailed), {}};
    if (const auto* raised = dynamic_cast<const RuntimeError*>(&error)) {
        if (!raised->Sentence().empty()) told.sentence = raised->Sentence();
        told.cause = raised->Cause();
        if (told.cause.empty() && raised->Number() == RuntimeError::OutOfMemory().Number()) told.cause = kNoMemory;
    } else if (dynamic_cast<const std::bad_alloc*>(&error)) {
        told.cause = kNoMemory;
    }
    return told;
}

}  // namespace platform
