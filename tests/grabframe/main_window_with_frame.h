#pragma once
// The main window with the grab frame host wired into it the way the program
// wires it, loaded and shown; and its end, main window first (its Unload
// reaches the host).

#include <memory>

#include "grabframe/grab_frame_host.h"
#include "shell/main_window.h"
#include "support/gui_test.h"

namespace grabframetest {

inline void OpenMainWindowWithGrabFrame(std::unique_ptr<tarnvel::MainWindow>& main,
                                        std::unique_ptr<tarnvel::GrabFrameHost>& host) {
    main = std::make_unique<tarnvel::MainWindow>();
    host = std::make_unique<tarnvel::GrabFrameHost>(tarnvel::GrabFrameTarget{*main, main->View(), main->GrabFrameOpen, {}});
    tarnvel::GrabFrameHost* frame = host.get();
    main->SetGrabFrameHook({[frame] { frame->ShowGrabFrame(); }, [frame] { frame->UnloadGrabFrame(); }});
    main->Load();
    main->Show();
    testsupport::ProcessEvents();
}

inline void CloseMainWindowWithGrabFrame(std::unique_ptr<tarnvel::MainWindow>& main,
                                         std::unique_ptr<tarnvel::GrabFrameHost>& host) {
    if (main) main->Unload();
    testsupport::ProcessEvents();
    host.reset();
    main.reset();
    testsupport::ProcessEvents();
}

}  // namespace grabframetest
