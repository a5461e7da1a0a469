#include "save/save_picture_file.h"

#include <utility>

#include "numbers/runtime_error.h"
#include "runtime/bmp/save_picture.h"
#include "save/dib_section.h"
#include "save/save_jpeg.h"
#include "save/save_png.h"

namespace tarnvel {
namespace {

constexpr int32_t kJpegQuality = 90;

bool EndsWith(const std::string& fileName, const std::string& upperEnding) {
    if (fileName.size() < upperEnding.size()) return false;
    const std::size_t start = fileName.size() - upperEnding.size();
    for (std::size_t i = 0; i < upperEnding.size(); ++i) {
        char c = fileName[start + i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upperEnding[i]) return false;
    }
    return true;
}

// A 24-bit copy of the picture, written by the JPEG or PNG writer.
void WriteThroughDibSection(const ole::PictureRef& picture, const std::string& fileName, FileFormat format) {
    DibSection section;  // released on every way out
    section.CreateFromPicture(picture);
    const bool saved = format == FileFormat::Png ? SavePng(section, fileName) : SaveJpeg(section, fileName, kJpegQuality);
    section.Release();
    if (!saved) throw platform::RuntimeError::PathFileAccessError();
}

}  // namespace

bool ViewIsEmpty(const runtime::PictureBox& pictureView) {
    return !pictureView.Picture() && pictureView.ClientWidthPixels() <= 1 && pictureView.ClientHeightPixels() <= 1;
}

FileFormat FormatOfName(const std::string& fileName) {
    if (EndsWith(fileName, "BMP")) return FileFormat::Bmp;
    if (EndsWith(fileName, "JPG") || EndsWith(fileName, "JPEG")) return FileFormat::Jpeg;
    if (EndsWith(fileName, "PNG")) return FileFormat::Png;
    return FileFormat::Unknown;
}

void SavePictureFile(const ole::PictureRef& picture, const std::string& fileName, FileFormat format) {
    switch (format) {
        case FileFormat::Bmp: runtime::SavePicture(picture, fileName); return;
        case FileFormat::Jpeg:
        case FileFormat::Png: WriteThroughDibSection(picture, fileName, format); return;
        case FileFormat::Unknown: break;
    }
    throw platform::RuntimeError::InvalidProcedureCall();
}

void SavePictureFile(runtime::PictureBox& pictureView, const std::string& fileName, FileFormat format) {
    if (format == FileFormat::Bmp) {
        SavePictureFile(pictureView.Image(), fileName, format);
        return;
    }
    if (format != FileFormat::Unknown) {
        // The surface at its current size becomes the picture. A client with
        // no pixels gives no image; the view keeps its picture then.
        ole::PictureRef shown = pictureView.Image();
        if (!shown) throw platform::RuntimeError::InvalidPropertyValue();
        pictureView.SetPicture(std::move(shown));
    }
    SavePictureFile(pictureView.Picture(), fileName, format);
}

}  // namespace tarnvel
