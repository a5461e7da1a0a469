#pragma once
// The Clipboard object: a picture put on the desktop's clipboard, offered as
// image/png and image/bmp. On X11 it stays there after the program ends when
// a clipboard manager runs (the manager takes a copy as the program exits).

#include "ole/picture.h"

namespace runtime {

class ClipboardObject {
public:
    // False, and the clipboard unchanged, when the picture has no pixels or
    // cannot be encoded.
    bool SetData(const ole::PictureRef& picture);
    void Clear();
};

// The one Clipboard object. Needs the Application.
ClipboardObject& Clipboard();

}  // namespace runtime
