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
    // bordered: pic1 and pSize with their single-line borders.
    explicit ViewForm(bool bordered) : Form("ViewForm") {
        for (runtime::PictureBox* box : {&pic1, &pSize, &picImageEffect, &pb}) {
            box->SetBackColor(0x00FFFFFF);
            box->SetAutoRedraw(true);
        }
        if (bordered) pic1.SetBorderStyle(1);
        pic1.SetAutoSize(true);
        if (bordered) pSize.SetBorderStyle(1);
        pSize.SetAutoSize(true);
        pSize.SetVisible(false);
        picImageEffect.SetScaleMode(runtime::ScalePixels);
        picImageEffect.SetVisible(false);
        pb.SetAutoSize(true);
        pb.SetVisible(false);
    }
    // pic1 shows the grab; pb and pSize share its image.
    void LoadGrab(ole::PictureRef picture) {
        pic1.SetPicture(std::move(picture));
        pb.SetPicture(pic1.Image());
        pSize.SetPicture(pic1.Image());
    }
    runtime::PictureBox& pic1 = Add<runtime::PictureBox>("pic1");
    runtime::PictureBox& pSize = Add<runtime::PictureBox>("pSize");
    runtime::PictureBox& picImageEffect = Add<runtime::PictureBox>("picImageEffect");
    runtime::PictureBox& pb = Add<runtime::PictureBox>("pb");
    tarnvel::ImageView view{pic1, pSize, pb, picImageEffect};
};

}  // namespace tarnvel::bench
