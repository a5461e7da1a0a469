// The program with the view's commands and mouse handling wired into the
// main window, the way the command table and Form1 bind them. The end-to-end
// test runs this for as long as the program itself is not wired yet; rows
// the main window already binds are left as they are.

#include <cstdio>
#include <functional>
#include <memory>

#include "display/display.h"
#include "runtime/application.h"
#include "runtime/form.h"
#include "shell/form1.h"
#include "view/border_toggle.h"
#include "view/clear_view.h"
#include "view/reset_view.h"
#include "view/view_mouse.h"
#include "view/zoom.h"

namespace {

void BindIfFree(std::function<void()>& slot, std::function<void()> command) {
    if (!slot) slot = std::move(command);
}

}  // namespace

int main(int argc, char** argv) {
    if (display::Backend() == nullptr) {
        std::fprintf(stderr, "view_driver: %s\n", display::BackendError().c_str());
        return 1;
    }
    runtime::Application application(argc, argv);
    auto form1 = std::make_unique<tarnvel::Form1>();
    tarnvel::Form1* main = form1.get();
    tarnvel::ImageView& view = main->View();
    BindIfFree(main->Image4.OnClick, [&view] { tarnvel::ClearView(view); });
    BindIfFree(main->mnuBorder.OnClick, [main, &view] { tarnvel::ToggleBorder(view, main->mnuBorder); });
    BindIfFree(main->mnuZoomNormal.OnClick, [&view] { tarnvel::ResetView(view); });
    BindIfFree(main->mnuMinus50.OnClick, [&view] { tarnvel::ZoomMinus50(view); });
    BindIfFree(main->mnuMinus25.OnClick, [&view] { tarnvel::ZoomMinus25(view); });
    BindIfFree(main->mnuZoom25.OnClick, [&view] { tarnvel::Zoom25(view); });
    BindIfFree(main->mnuZoom50.OnClick, [&view] { tarnvel::Zoom50(view); });
    BindIfFree(main->mnuZoom100.OnClick, [&view] { tarnvel::Zoom100(view); });
    std::unique_ptr<tarnvel::ViewMouse> mouse;
    if (!main->pic1.OnMouseDown) {
        mouse = std::make_unique<tarnvel::ViewMouse>(*main, view, tarnvel::TipsPanel{main->frmTips, main->lblTips});
        mouse->Connect();
    }
    form1->OnUnloaded = [&form1] { runtime::DisposeLater(form1); };
    form1->Load();
    form1->Show();
    const int status = application.Run();
    mouse.reset();
    return status;
}
