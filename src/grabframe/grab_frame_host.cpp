#include "grabframe/grab_frame_host.h"

#include "runtime/message_box.h"

namespace tarnvel {

const char kOpaqueFrameMessage[] =
    "This desktop cannot show the grab frame see-through, so its inside shows red instead of the screen beneath it.";

GrabFrameHost::GrabFrameHost(GrabFrameTarget target) : target_(target) {}

GrabFrameHost::~GrabFrameHost() {
    if (!form_) return;
    // The main window may be going too: touch nothing of it on the way out.
    form_->OnUnload = nullptr;
    form_->OnUnloaded = nullptr;
    form_.reset();
}

void GrabFrameHost::ShowGrabFrame() {
    if (!form_) {
        form_ = std::make_unique<GrabFrame>(target_);
        // Unloading discards the window with its place and size; the next show starts afresh.
        form_->OnUnloaded = [this] { runtime::DisposeLater(form_); };
    }
    form_->Show();
    // Once for the main window's life: every frame after the first would only repeat it.
    if (form_->IsLoaded() && !form_->SeeThrough() && !toldOpaque_) {
        toldOpaque_ = true;
        runtime::MsgBox(kOpaqueFrameMessage, runtime::MsgExclamation);
    }
}

void GrabFrameHost::UnloadGrabFrame() {
    if (form_) form_->Unload();
}

GrabFrame* GrabFrameHost::Frame() const { return form_ && form_->IsLoaded() ? form_.get() : nullptr; }

}  // namespace tarnvel
