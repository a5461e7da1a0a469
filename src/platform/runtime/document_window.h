#pragma once
// A window that shows an HTML document of our own (the manual) with its
// pictures. Links inside the document's folder open in the window; links to
// the web go to the desktop's opener (xdg-open), and when that cannot be
// started the window says so.

#include <memory>
#include <string>

namespace runtime {

class DocumentWindow {
public:
    DocumentWindow();
    ~DocumentWindow();
    DocumentWindow(const DocumentWindow&) = delete;
    DocumentWindow& operator=(const DocumentWindow&) = delete;

    // Shows the document with the given window title; false when the file
    // cannot be read. Needs the Application.
    bool Open(const std::string& htmlPath, const std::string& title);
    // Runs the event loop until the user closes the window.
    void RunUntilClosed();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace runtime
