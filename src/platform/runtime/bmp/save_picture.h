#pragma once
// The runtime's SavePicture: a picture written as a standard 24-bit
// uncompressed BMP, bottom row first, rows padded to 4 bytes.
//
// The file is written beside the target and put in its place in one rename,
// so a failure never leaves a half-written file where an old one was. A
// read-only target is refused, whoever runs us; an old file's permission bits
// are kept. Every failure raises platform::RuntimeError.

#include <string>

#include "ole/picture.h"

namespace runtime {

void SavePicture(const ole::PictureRef& picture, const std::string& path);
void SavePicture(ole::IPictureDisp* picture, const std::string& path);

}  // namespace runtime
