#pragma once
// Qt's own file dialog in save mode, modal to the owner window. Internal to
// the dialog calls.

#include <optional>

#include "comdlg/save_dialog_request.h"

namespace comdlg::detail {

std::optional<SaveDialogChoice> RunSaveFileDialog(const SaveDialogRequest& request);

}  // namespace comdlg::detail
