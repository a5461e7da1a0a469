#pragma once
// Calling a program's event handler with every escaping failure reported.

#include <exception>


namespace runtime::detail {

template <class Handler, class... Arguments>
void RaiseEvent(const Handler& handler, Arguments... arguments) {
    if (!handler) return;
    // A copy: the handler may replace itself (or its control's handlers) while it runs.
    const Handler running = handler;
    try {
        running(arguments...);
    } catch (const std::exception& error) {
        ReportEscapedError(error);
    }
}

}  // namespace runtime::detail
