#pragma once
// An error raised by the runtime or by the program: a number, a source and a
// description, as the runtime's error object carries them. Handlers that trap
// failures catch this type; nothing else is thrown between the program's
// subsystems.

#include <cstdint>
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
};

}  // namespace platform
