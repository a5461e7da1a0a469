#pragma once
// The application: the toolkit's application object, the display paint pump
// (so our windows finish painting before a screen read), and the event loop.
//
//   int main(int argc, char** argv) {
//       runtime::Application application(argc, argv);
//       auto mainWindow = std::make_unique<MainWindow>();
//       mainWindow->OnUnloaded = [&] { runtime::DisposeLater(mainWindow); };
//       mainWindow->Show();
//       return application.Run();
//   }

#include <memory>

namespace runtime {

class Application {
public:
    // Whether the process shows its windows; a grab straight to a file shows
    // none, and then leaves nothing of the desktop's running behind it.
    enum class Windows { Shown, NeverShown };

    // One per process, made before any form; argc/argv must outlive it.
    Application(int& argc, char** argv, Windows windows = Windows::Shown);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the event loop until no form is loaded; returns the exit code
    // (0 then). Returns 0 at once when no form is loaded.
    int Run();

    // Handles the events waiting now (tests, long loops), user input included.
    static void DoEvents();
    // True while Run is in its loop.
    static bool IsRunning();
    // The one Application, null before it is made.
    static Application* Current();
    // Bits per pixel of the primary screen (0 when there is none).
    static int ScreenBitsPerPixel();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace runtime
