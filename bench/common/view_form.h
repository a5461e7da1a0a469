#pragma once
// The main window's four boxes in their design settings, and a grab loaded
// into them as the grab command leaves it.

#include <utility>

#include "ole/picture.h"
#include "runtime/runtime.h"
#include "view/image_view.h"

namespace tarnvel::bench {

class ViewForm : public runtime::Form {
public:
    // bordered: pictureView and sizeMaster with their single-line borders.
    explicit ViewForm(bool bordered) : Form("ViewForm") {
        for (runtime::PictureBox* box : {&pictureView, &sizeMaster, &turnScratch, &originalGrab}) {
            box->SetBackColor(0x00FFFFFF);
            box->SetAutoRedraw(true);
        }
        if (bordered) pictureView.SetBorderStyle(1);
        pictureView.SetAutoSize(true);
        if (bordered) sizeMaster.SetBorderStyle(1);
        sizeMaster.SetAutoSize(true);
        sizeMaster.SetVisible(false);
        turnScratch.SetScaleMode(runtime::ScalePixels);
        turnScratch.SetVisible(false);
        originalGrab.SetAutoSize(true);
        originalGrab.SetVisible(false);
    }
    // pictureView shows the grab; originalGrab and sizeMaster share its image.
    void LoadGrab(ole::PictureRef picture) {
        pictureView.SetPicture(std::move(picture));
        originalGrab.SetPicture(pictureView.Image());
        sizeMaster.SetPicture(pictureView.Image());
    }
    runtime::PictureBox& pictureView = Add<runtime::PictureBox>("pictureView");
    runtime::PictureBox& sizeMaster = Add<runtime::PictureBox>("sizeMaster");
    runtime::PictureBox& turnScratch = Add<runtime::PictureBox>("turnScratch");
    runtime::PictureBox& originalGrab = Add<runtime::PictureBox>("originalGrab");
    tarnvel::ImageView view{pictureView, sizeMaster, originalGrab, turnScratch};
};

}  // namespace tarnvel::bench
