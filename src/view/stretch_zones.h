#pragma once
// The invisible handles along pictureView's right edge, bottom edge and corner on
// the main window's background: which one the pointer is over. The pointer
// shape it gives doubles as the stretch mode.

#include <cstdint>
#include <string>

namespace tarnvel {

// Stretch modes, as the window's MousePointer codes.
constexpr int16_t kStretchNone = 0;
constexpr int16_t kStretchVertical = 7;
constexpr int16_t kStretchProportional = 8;
constexpr int16_t kStretchHorizontal = 9;

inline const std::string kTipHorizontal = "Stretch/Size Horizontal";
inline const std::string kTipVertical = "Stretch/Size vertical";
inline const std::string kTipProportional = "Size Proportional";

// Twips.
constexpr int32_t kBandDepth = 150;
constexpr int32_t kBandOverhang = 100;
constexpr int32_t kCornerDepth = 200;

// pictureView's outer rectangle as read at the moment, twips.
struct ImageBounds {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

struct StretchZone {
    int16_t pointer = kStretchNone;
    const std::string* tip = nullptr;  // null: no zone, the tips panel goes away
};

// The zone under the pointer (x, y on the window's background, twips).
// Raises platform::RuntimeError 6 for an image edge past the 32-bit range.
StretchZone HoverZone(const ImageBounds& image, float x, float y);

}  // namespace tarnvel
