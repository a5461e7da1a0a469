#pragma once
// Writing a picture, or what the view shows, to a file in the format its
// name ends in; used by Save As and by the command line.

#include <string>

#include "ole/picture.h"
#include "runtime/picture_box.h"

namespace tarnvel {

// No grab yet, or cleared: there is nothing a file could hold.
bool ViewIsEmpty(const runtime::PictureBox& pictureView);

enum class FileFormat { Unknown, Bmp, Jpeg, Png };

// By the ending of the name's last part, in any case: ".bmp", ".jpg" or
// ".jpeg", ".png". A name that only starts with a dot (".png", a hidden
// file), one without a dot, or one ending in a folder separator has none.
FileFormat FormatOfName(const std::string& fileName);

// Writes the picture to fileName: a 24-bit BMP, a JPEG at quality 90, or a
// PNG. Every failure raises (platform::RuntimeError or another
// std::exception); the old file, if any, is then left as it was.
void SavePictureFile(const ole::PictureRef& picture, const std::string& fileName, FileFormat format);

// The same for pictureView's image; JPEG and PNG first make the view's
// surface its picture.
void SavePictureFile(runtime::PictureBox& pictureView, const std::string& fileName, FileFormat format);

}  // namespace tarnvel
