#include "save/save_image_as.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "numbers/runtime_error.h"
#include "runtime/bmp/save_picture.h"
#include "runtime/message_box.h"
#include "save/c_dib_section.h"
#include "save/m_common_dialog.h"
#include "save/save_jpeg.h"

namespace tarnvel {
namespace {

const std::string kSaveFilter = "BMP Files (*.BMP)|*.BMP|JPEG Files (*.JPG)|*.JPG";
const std::string kDefaultExtension = "JPG";
constexpr int32_t kJpegQuality = 90;

// The sentence, then why on a line of its own when the system said.
void ShowFailedToSave(const std::string& sFile, const std::string& cause) {
    std::string text = "Failed to save the picture to the file: '" + sFile + "'";
    if (!cause.empty()) text += "\n" + cause;
    runtime::MsgBox(text, runtime::MsgExclamation);
}

std::string CauseOf(const std::exception& error) {
    if (const auto* raised = dynamic_cast<const platform::RuntimeError*>(&error)) return raised->Cause();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "There is not enough memory.";
    return {};
}

// No grab yet, or cleared: there is nothing a file could hold.
bool ViewIsEmpty(const runtime::PictureBox& pic1) {
    return !pic1.Picture() && pic1.ClientWidthPixels() <= 1 && pic1.ClientHeightPixels() <= 1;
}

std::string FormatKey(const std::string& sFile) {
    std::string key = sFile.substr(sFile.size() < 3 ? 0 : sFile.size() - 3);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    return key;
}

void SaveAsBmp(runtime::PictureBox& pic1, const std::string& sFile) {
    try {
        runtime::SavePicture(pic1.Image(), sFile);
    } catch (const std::exception& error) {
        ShowFailedToSave(sFile, CauseOf(error));
    }
}

void SaveAsJpeg(runtime::PictureBox& pic1, const std::string& sFile) {
    cDIBSection cDib;  // released on every way out
    bool saved = false;
    std::string cause;
    try {
        // A client with no pixels gives no image; the view keeps its picture then.
        ole::PictureRef shown = pic1.Image();
        if (!shown) throw platform::RuntimeError::InvalidPropertyValue();
        pic1.SetPicture(std::move(shown));
        cDib.CreateFromPicture(pic1.Picture());
        saved = SaveJpeg(cDib, sFile, kJpegQuality);
    } catch (const std::exception& error) {
        saved = false;
        cause = CauseOf(error);
    }
    if (!saved) ShowFailedToSave(sFile, cause);
    cDib.ClearUp();
}

}  // namespace

void SaveImageAs(runtime::PictureBox& pic1, display::HWND hWndOwner) {
    if (ViewIsEmpty(pic1)) {
        runtime::MsgBox("There is no picture to save yet. Grab the screen or an area first.",
                        runtime::MsgExclamation);
        return;
    }

    std::string sFile;
    std::string sFileTitle;
    std::string sFilter = kSaveFilter;
    int32_t iFilterIndex = 1;
    int32_t lFlags = 0;
    if (!ShowSaveDialog(sFile, sFileTitle, true, sFilter, iFilterIndex, std::nullopt, std::nullopt,
                        kDefaultExtension, hWndOwner, lFlags))
        return;

    const std::string key = FormatKey(sFile);
    if (key == "BMP") {
        SaveAsBmp(pic1, sFile);
    } else if (key == "JPG") {
        SaveAsJpeg(pic1, sFile);
    } else {
        // Writing nothing without a word would leave the user thinking it was saved.
        runtime::MsgBox("Only BMP and JPG files can be saved. Nothing was written to '" + sFile + "'.",
                        runtime::MsgExclamation);
    }
}

}  // namespace tarnvel
