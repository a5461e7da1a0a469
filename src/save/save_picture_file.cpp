#include "save/save_picture_file.h"

#include <utility>

#include "numbers/runtime_error.h"
#include "runtime/bmp/save_picture.h"
#include "save/c_dib_section.h"
#include "save/save_jpeg.h"
#include "save/save_png.h"

namespace tarnvel {
namespace {

constexpr int32_t kJpegQuality = 90;

bool EndsWith(const std::string& sFile, const std::string& upperEnding) {
    if (sFile.size() < upperEnding.size()) return false;
    const std::size_t start = sFile.size() - upperEnding.size();
    for (std::size_t i = 0; i < upperEnding.size(); ++i) {
        char c = sFile[start + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upperEnding[i]) return false;
    }
    return true;
}

// The surface at its current size becomes the picture, then a 24-bit copy of it.
void WriteThroughDibSection(runtime::PictureBox& pictureView, const std::string& sFile, FileFormat format) {
    cDIBSection cDib;  // released on every way out
    // A client with no pixels gives no image; the view keeps its picture then.
    ole::PictureRef shown = pictureView.Image();
    if (!shown) throw platform::RuntimeError::InvalidPropertyValue();
    pictureView.SetPicture(std::move(shown));
    cDib.CreateFromPicture(pictureView.Picture());
    const bool saved = format == FileFormat::Png ? SavePng(cDib, sFile) : SaveJpeg(cDib, sFile, kJpegQuality);
    cDib.ClearUp();
    if (!saved) throw platform::RuntimeError::PathFileAccessError();
}

}  // namespace

bool ViewIsEmpty(const runtime::PictureBox& pictureView) {
    return !pictureView.Picture() && pictureView.ClientWidthPixels() <= 1 && pictureView.ClientHeightPixels() <= 1;
}

FileFormat FormatOfName(const std::string& sFile) {
    if (EndsWith(sFile, "BMP")) return FileFormat::Bmp;
    if (EndsWith(sFile, "JPG") || EndsWith(sFile, "JPEG")) return FileFormat::Jpeg;
    if (EndsWith(sFile, "PNG")) return FileFormat::Png;
    return FileFormat::Unknown;
}

void SavePictureFile(runtime::PictureBox& pictureView, const std::string& sFile, FileFormat format) {
    switch (format) {
        case FileFormat::Bmp: runtime::SavePicture(pictureView.Image(), sFile); return;
        case FileFormat::Jpeg:
        case FileFormat::Png: WriteThroughDibSection(pictureView, sFile, format); return;
        case FileFormat::Unknown: break;
    }
    throw platform::RuntimeError::InvalidProcedureCall();
}

}  // namespace tarnvel
