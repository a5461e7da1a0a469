#pragma once
// The stretch handles on the main window's background: hovering sets the
// pointer (which is also the mode) and the tip; pressing and dragging sizes
// pictureView; releasing renders the image at the new size.

#include "runtime/form.h"
#include "view/image_view.h"
#include "view/tips_panel.h"

namespace tarnvel {

class StretchHandles {
public:
    // Events of the window's background; x, y in its client area, twips.
    void Press();
    void Move(runtime::Form& form, ImageView& view, TipsPanel& tips, float x, float y);
    void Release(ImageView& view);

    bool StretchPressed = false;

private:
    void HoverStep(runtime::Form& form, const runtime::PictureBox& pictureView, TipsPanel& tips, float x, float y);
    void DragStep(int16_t mode, ImageView& view, float x, float y);
    void StretchWidth(runtime::PictureBox& pictureView, float x);
    void StretchHeight(runtime::PictureBox& pictureView, float y);
    void StretchProportional(ImageView& view, float x);

    enum class Side { Width, Height };
    // What became of a size asked of the view: taken, invalid (a negative
    // size), or refused for another reason (no memory, no surface that large).
    enum class SizeOutcome { Taken, Invalid, Refused };
    SizeOutcome SetSide(runtime::PictureBox& pictureView, Side side, double twips);

    // A drag step asked for a size the view cannot hold; the release puts
    // the image back as it was before the drag and says so.
    bool tooLarge_ = false;
};

}  // namespace tarnvel
