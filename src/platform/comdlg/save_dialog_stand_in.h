#pragma once
// Tests put a stand-in where the user would answer the save-file dialog, for
// answers the real dialog cannot give (a name it would extend). The record is
// read and written back by GetSaveFileNameA exactly as with the real dialog.

#include <functional>
#include <optional>

#include "comdlg/comdlg.h"
#include "comdlg/save_dialog_request.h"

namespace comdlg {

// No answer (nullopt) is a cancel.
using SaveDialogStandIn =
    std::function<std::optional<SaveDialogChoice>(const OPENFILENAME& record, const SaveDialogRequest& request)>;

class ScopedSaveDialogStandIn {
public:
    explicit ScopedSaveDialogStandIn(SaveDialogStandIn standIn);
    ~ScopedSaveDialogStandIn();
    ScopedSaveDialogStandIn(const ScopedSaveDialogStandIn&) = delete;
    ScopedSaveDialogStandIn& operator=(const ScopedSaveDialogStandIn&) = delete;

private:
    SaveDialogStandIn previous_;
};

}  // namespace comdlg
