#include "capture/stamp_watermark.h"

#include "capture/product_address.h"
#include "runtime/format.h"
#include "runtime/random.h"

namespace tarnvel {

std::string StampText() { return "  " + ProductWebAddressWithoutScheme(); }

double StampHeightFraction(float r) {
    const std::string text = runtime::FormatSingle(r);
    const char digit = text.empty() ? '0' : text.back();
    if (digit < '0' || digit > '9') return 0.0;  // the writer always ends in a digit; stay at the top if not
    return (digit - '0') / 10.0;
}

void StampWatermark(ImageView& view) {
    runtime::PictureBox& pictureView = view.pictureView;
    pictureView.SetCurrentX(0);

    runtime::Randomize();
    const float r = runtime::Rnd();
    const double fraction = StampHeightFraction(r);
    pictureView.SetCurrentY(static_cast<float>(pictureView.Height() * fraction));

    pictureView.SetForeColor(kStampColour);
    pictureView.Print(StampText());

    pictureView.SetPicture(pictureView.Image());
    view.originalGrab.SetPicture(pictureView.Image());
    view.sizeMaster.SetPicture(pictureView.Image());
}

}  // namespace tarnvel
