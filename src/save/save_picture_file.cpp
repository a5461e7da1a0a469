#include "save/save_picture_file.h"

#include <string>
#include <utility>

#include "numbers/runtime_error.h"
#include "runtime/bmp/save_picture.h"
#include "save/dib_section.h"
#include "save/save_jpeg.h"
#include "save/save_png.h"

namespace tarnvel {
namespace {

constexpr int32_t kJpegQuality = 90;

// The ending of the name's last part, from its last dot on; none for a
// part that has no dot but its first.
std::string Ending(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t partStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || dot <= partStart) return {};
    std::string ending = fileName.substr(dot);
    for (char& c : ending) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return ending;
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
    const std::string ending = Ending(fileName);
    if (ending == ".BMP") return FileFormat::Bmp;
    if (ending == ".JPG" || ending == ".JPEG") return FileFormat::Jpeg;
    if (ending == ".PNG") return FileFormat::Png;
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
