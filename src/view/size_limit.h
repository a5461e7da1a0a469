#pragma once
// How large the view's image can be, the message when a zoom or a stretch
// asks for more, and putting the view back when a resize fails half-way.

#include <cstdint>
#include <string>

#include "ole/picture.h"
#include "runtime/picture_box.h"
#include "view/image_view.h"

namespace tarnvel {

// The largest side, in pixels, that a picture box's surface can have.
constexpr int32_t kLargestImageSide = 16384;

// The runtime's error numbers the view tells apart.
constexpr int32_t kErrorOutOfMemory = 7;
constexpr int32_t kErrorInvalidPropertyValue = 380;

inline const std::string kTooLargeMessage = "The image cannot be made that large.";

// The border's pixels on each side of a box: none, or one for a single border.
int32_t BorderPixels(const runtime::PictureBox& box);

// Whether pictureView, given this outer size in twips, has a client area within kLargestImageSide.
bool ViewCanHold(const runtime::PictureBox& pictureView, double widthTwips, double heightTwips);

// An outer size in whole twips whose client area is at least one pixel each way.
struct OuterSize {
    int32_t width = 0;
    int32_t height = 0;
};
OuterSize AtLeastOnePixel(const runtime::PictureBox& pictureView, int32_t width, int32_t height);

// A short exclamation box captioned with the application's title.
void ShowTooLargeMessage();

// pictureView's picture and size and sizeMaster's picture as they are now.
class ViewSnapshot {
public:
    explicit ViewSnapshot(ImageView& view);
    // Gives the boxes their pictures back; pictureView takes its size again
    // (through AutoSize, or as it was when AutoSize is off).
    void Restore();

private:
    ImageView& view_;
    float width_;
    float height_;
    ole::PictureRef picture_;
    ole::PictureRef master_;
};

}  // namespace tarnvel
