#pragma once
// Writing what the view shows to a file in the format its name ends in; used
// by Save As and by the command line.

#include <string>

#include "runtime/picture_box.h"

namespace tarnvel {

// No grab yet, or cleared: there is nothing a file could hold.
bool ViewIsEmpty(const runtime::PictureBox& pictureView);

enum class FileFormat { Unknown, Bmp, Jpeg, Png };

// By the name's ending, in any case: "BMP", "JPG" or "JPEG", "PNG".
FileFormat FormatOfName(const std::string& fileName);

// Writes pictureView's image to fileName: a 24-bit BMP, a JPEG at quality 90, or a PNG.
// JPEG and PNG first make the view's surface its picture. Every failure
// raises (platform::RuntimeError or another std::exception); the old file,
// if any, is then left as it was.
void SavePictureFile(runtime::PictureBox& pictureView, const std::string& fileName, FileFormat format);

}  // namespace tarnvel
