#include "saved_file.h"

#include <cstdio>

#include "comdlg/save_dialog_stand_in.h"
#include "printed_pages.h"
#include "support/gui_test.h"

namespace viewtest {

bool SaveAsFromTheMenu(tarnvel::MainWindow& form, const std::string& path) {
    bool asked = false;
    // Has to exist before the menu item is chosen. asked stays false when the command ends without
    // opening the dialog.
    const comdlg::ScopedSaveDialogStandIn answer([&](const comdlg::OPENFILENAME&, const comdlg::SaveDialogRequest&) {
        asked = true;
        return std::optional<comdlg::SaveDialogChoice>({path, 3});
    });
    testsupport::ChooseMenu(form.saveAsItem);
    return asked;
}

std::optional<FileSize> IdentifiedSize(const std::string& path) {
    const printtest::ProgramOutput identified = printtest::RunProgram({"identify", "-format", "%w %h", path});
    FileSize size;
    // A non-zero exit, or text without two numbers, gives no size.
    if (identified.status != 0 ||
        std::sscanf(identified.text.c_str(), "%d %d", &size.width, &size.height) != 2)
        return std::nullopt;
    return size;
}

}  // namespace viewtest
