#include "save/save_image_as.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "kernel/path_checks.h"
#include "numbers/runtime_error.h"
#include "runtime/message_box.h"
#include "runtime/settings.h"
#include "save/save_dialog.h"
#include "save/save_picture_file.h"

namespace tarnvel {
namespace {

const std::string kSaveFilter = "BMP Files (*.BMP)|*.BMP|JPEG Files (*.JPG)|*.JPG|PNG Files (*.PNG)|*.PNG";
const std::string kDefaultExtension = "JPG";

// The dialog opens in the folder of the last save, kept between runs.
constexpr char kSettingsApp[] = "Tarnvel";
constexpr char kSaveSection[] = "Save As";
constexpr char kFolderKey[] = "Folder";

std::optional<std::string> LastSaveFolder() {
    std::string folder = runtime::GetSetting(kSettingsApp, kSaveSection, kFolderKey);
    if (folder.empty()) return std::nullopt;
    return folder;
}

void KeepSaveFolder(const std::string& fileName) {
    // The dialog gives whole paths; a bare name has no folder worth keeping.
    if (fileName.find('/') == std::string::npos) return;
    runtime::SaveSetting(kSettingsApp, kSaveSection, kFolderKey, kernel::FolderOf(fileName));
}

// The sentence, then why on a line of its own when the system said.
void ShowFailedToSave(const std::string& fileName, const std::string& cause) {
    std::string text = "Failed to save the picture to the file: '" + fileName + "'";
    if (!cause.empty()) text += "\n" + cause;
    runtime::MsgBox(text, runtime::MsgExclamation);
}

// A name whose last part has no dot at all ("shot", not ".png" or "shot.").
bool HasNoDot(const std::string& fileName) {
    const std::size_t slash = fileName.find_last_of('/');
    return fileName.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
}

// The format of the file type chosen in the dialog, by its pattern ("*.BMP").
FileFormat ChosenFormat(const std::string& chosenEntry) {
    const std::size_t separator = chosenEntry.find('\0');
    return separator == std::string::npos ? FileFormat::Unknown : FormatOfName(chosenEntry.substr(separator + 1));
}

std::string CauseOf(const std::exception& error) {
    if (const auto* raised = dynamic_cast<const platform::RuntimeError*>(&error)) return raised->Cause();
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "There is not enough memory.";
    return {};
}

}  // namespace

void SaveImageAs(runtime::PictureBox& pictureView, display::HWND owner) {
    if (ViewIsEmpty(pictureView)) {
        runtime::MsgBox("There is no picture to save yet. Grab the screen or an area first.",
                        runtime::MsgExclamation);
        return;
    }

    std::string fileName;
    std::string fileTitle;
    std::string filters = kSaveFilter;
    int32_t filterIndex = 1;
    int32_t dialogFlags = 0;
    if (!ShowSaveDialog(fileName, fileTitle, true, filters, filterIndex, LastSaveFolder(), std::nullopt,
                        kDefaultExtension, owner, dialogFlags))
        return;
    KeepSaveFolder(fileName);

    FileFormat format = FormatOfName(fileName);
    // The dialog gives a name typed without an ending the chosen type's;
    // where it did not, the chosen type still decides.
    if (format == FileFormat::Unknown && HasNoDot(fileName)) format = ChosenFormat(filters);
    if (format == FileFormat::Unknown) {
        // Writing nothing without a word would leave the user thinking it was saved.
        runtime::MsgBox("Only BMP, JPG and PNG files can be saved. Nothing was written to '" + fileName + "'.",
                        runtime::MsgExclamation);
        return;
    }
    try {
        SavePictureFile(pictureView, fileName, format);
    } catch (const std::exception& error) {
        ShowFailedToSave(fileName, CauseOf(error));
    }
}

}  // namespace tarnvel
