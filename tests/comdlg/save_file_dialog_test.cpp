// GetSaveFileNameA on the real dialog: what it shows, the extension it
// appends, the overwrite prompt and what comes back in the record.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QListView>
#include <QPixmap>
#include <QTreeView>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comdlg/comdlg.h"
#include "dialog_driver.h"
#include "runtime/form.h"
#include "support/gui_test.h"

namespace {

using namespace std::string_literals;

// A caller's record on the command's filter list, buffers lent for its life.
struct SaveCall {
    std::string filter = "BMP Files (*.BMP)\0*.BMP\0JPEG Files (*.JPG)\0*.JPG\0\0"s;
    std::string file = std::string(260, '\0');
    std::string title = std::string(260, '\0');
    std::string defaultExtension = "JPG";
    // Left without a value, this or the caption gives the record a null address, so the dialog
    // falls back on its own choice.
    std::optional<std::string> initialDir;
    std::optional<std::string> caption;
    comdlg::OPENFILENAME ofn{};

    // Sets only the plain numbers. The addresses are filled in by Run, so a test may still change
    // the strings, the caption or the filter index after construction.
    SaveCall(const std::string& folder, uint32_t flags) : initialDir(folder) {
        ofn.lStructSize = 76;
        ofn.nFilterIndex = 1;
        ofn.nMaxFile = 260;
        ofn.nMaxFileTitle = 260;
        ofn.Flags = flags;
    }

    // Lends the buffers for this one call. The addresses left in ofn are dead once it returns,
    // while the offsets, flags and filter index can still be read. The locals must stay alive
    // until GetSaveFileNameA has written its result.
    int32_t Run() {
        const auto lentFilter = comdlg::LentBuffer::ReadOnly(filter);
        const auto lentFile = comdlg::LentBuffer::Writable(file);
        const auto lentTitle = comdlg::LentBuffer::Writable(title);
        const auto lentExtension = comdlg::LentBuffer::ReadOnly(defaultExtension);
        const auto lentFolder = comdlg::LentBuffer::ReadOnly(initialDir);
        const auto lentCaption = comdlg::LentBuffer::ReadOnly(caption);
        ofn.lpstrFilter = lentFilter.Address();
        ofn.lpstrFile = lentFile.Address();
        ofn.lpstrFileTitle = lentTitle.Address();
        ofn.lpstrDefExt = lentExtension.Address();
        ofn.lpstrInitialDir = lentFolder.Address();
        ofn.lpstrTitle = lentCaption.Address();
        return comdlg::GetSaveFileNameA(&ofn);
    }
    // Cuts the NUL padding off; a buffer that was never written gives an empty string.
    std::string File() const { return file.substr(0, file.find('\0')); }
    std::string Title() const { return title.substr(0, title.find('\0')); }
};

class SaveFileDialog : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        // Three spellings of the bitmap extension, one jpg and one file that neither filter shows:
        // the tests count on 3 and 1 listed names. Each temporary stream closes at the end of its
        // statement, so the files are complete before a dialog opens.
        for (const char* name : {"a.bmp", "B.BMP", "c.Bmp", "d.jpg", "e.txt"}) std::ofstream(Path(name)) << "x";
    }
    std::string Folder() const { return scratch.path().toStdString(); }
    std::string Path(const std::string& name) const { return Folder() + "/" + name; }

    QTemporaryDir scratch;
};

// The names the dialog lists in its folder, once the listing has come in.
std::set<std::string> ListedNames(QFileDialog& dialog, std::size_t expected) {
    // The files model fills its listing in the background, so the row count has to be waited for
    // before the names are read.
    auto* list = dialog.findChild<QListView*>("listView");
    std::set<std::string> names;
    if (!list) return names;
    (void)QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == int(expected); }, 3000);
    // Reads whatever is there even if the wait ran out, so the caller's comparison shows the names
    // that did arrive.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names.insert(list->model()->index(row, 0, list->rootIndex()).data().toString().toStdString());
    return names;
}

TEST_F(SaveFileDialog, ShowsTheFilterListAndMatchesNamesInAnyCase) {
    SaveCall call(Folder(), comdlg::OFN_OVERWRITEPROMPT | comdlg::OFN_HIDEREADONLY);
    // The answer runs during call.Run() below, which is why it may capture the test's locals by
    // reference.
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save As");
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), Folder());
        EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty()) << "no read-only box";
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        // A failed ASSERT leaves only this lambda, with the dialog still open; the driver's time
        // limit then closes it and Run can return.
        ASSERT_TRUE(types);
        ASSERT_EQ(types->count(), 2);
        EXPECT_EQ(types->itemText(0), "BMP Files (*.BMP)");
        EXPECT_EQ(types->itemText(1), "JPEG Files (*.JPG)");
        EXPECT_EQ(types->currentIndex(), 0);
        EXPECT_EQ(ListedNames(dialog, 3), (std::set<std::string>{"a.bmp", "B.BMP", "c.Bmp"}));
        // Entry 1 is the second in the list; the driver counts from 0 while nFilterIndex counts
        // from 1.
        comdlgtest::ChooseFileType(dialog, 1);
        EXPECT_EQ(ListedNames(dialog, 1), (std::set<std::string>{"d.jpg"}));
        comdlgtest::PressCancel(dialog);
    });
    EXPECT_EQ(call.Run(), 0);
    EXPECT_EQ(call.file, std::string(260, '\0'));
}

TEST_F(SaveFileDialog, AppendsTheChosenEntrysExtensionToANameWithoutOne) {
    struct Case {
        int entry;  // 0-based in the list the user picks from
        QString typed;
        std::string saved;
        uint32_t filterIndex;
    };
    // The chosen entry wins over the default extension: entry 0 gives BMP although the record's
    // default is JPG. Any extension typed by the user stays, even one outside the filter, and a
    // trailing dot alone is enough to keep a name as typed.
    const Case cases[] = {
        {0, "shot", "shot.BMP", 1},
        {1, "shot", "shot.JPG", 2},
        {1, "shot.jpeg", "shot.jpeg", 2},
        {0, "Shot.Png", "Shot.Png", 1},
        {1, "shot.", "shot.", 2},
    };
    for (const Case& c : cases) {
        SaveCall call(Folder(), comdlg::OFN_OVERWRITEPROMPT | comdlg::OFN_HIDEREADONLY);
        comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
            comdlgtest::ChooseFileType(dialog, c.entry);
            comdlgtest::TypeFileName(dialog, c.typed);
            comdlgtest::PressSave(dialog);
        });
        ASSERT_EQ(call.Run(), 1) << c.typed.toStdString();
        EXPECT_EQ(call.File(), Path(c.saved));
        EXPECT_EQ(call.Title(), c.saved);
        // The index comes back counted from 1, so picking entry 0 returns 1, the value the record
        // started with, and picking entry 1 returns 2.
        EXPECT_EQ(call.ofn.nFilterIndex, c.filterIndex);
        EXPECT_EQ(call.ofn.Flags, 6u);
        // The folder is followed by one slash, so the name starts one byte after it: a 10-byte
        // folder has its slash at 10 and the name at 11.
        EXPECT_EQ(call.ofn.nFileOffset, Folder().size() + 1);
    }
}

TEST_F(SaveFileDialog, StartsOnTheGivenEntryWithTheGivenCaption) {
    SaveCall call(Folder(), comdlg::OFN_HIDEREADONLY);
    // Replaces the 1 set by the constructor, so the dialog must open on the JPEG entry without
    // anyone choosing it.
    call.ofn.nFilterIndex = 2;
    call.caption = "Keep the grab";
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Keep the grab");
        comdlgtest::TypeFileName(dialog, "x");
        comdlgtest::PressSave(dialog);
    });
    ASSERT_EQ(call.Run(), 1);
    EXPECT_EQ(call.File(), Path("x.JPG"));
    EXPECT_EQ(call.ofn.nFilterIndex, 2u);
}

TEST_F(SaveFileDialog, AsksBeforeReplacingUnderTheFullName) {
    // "a" becomes "a.BMP"; the folder holds "a.bmp" only, so no question: names differ in case
    std::ofstream(Path("shot.BMP")) << "old";
    // Both rounds need the file to exist. They can share it because the call only returns a name
    // and doesn't touch the file.
    for (const bool replace : {false, true}) {
        SaveCall call(Folder(), comdlg::OFN_OVERWRITEPROMPT | comdlg::OFN_HIDEREADONLY);
        bool asked = false;
        comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
            // Armed before Save is pressed, because that press doesn't return until the message
            // box has been answered. The poll for it passes over the save dialog, which is modal
            // but of another type.
            comdlgtest::WhenMessageBoxOpens([&](QMessageBox& box) {
                asked = true;
                // The question names shot.BMP although only shot was typed, so the extension must
                // be added before the check for an existing file.
                EXPECT_TRUE(box.text().contains("shot.BMP already exists")) << box.text().toStdString();
                comdlgtest::Press(box, replace ? QMessageBox::Yes : QMessageBox::No);
            });
            comdlgtest::TypeFileName(dialog, "shot");
            comdlgtest::PressSave(dialog);
            // Reached once the box is closed. After a No the dialog is still waiting, and without
            // this cancel Run would go on blocking until the driver's time limit.
            if (!replace) {
                EXPECT_TRUE(dialog.isVisible()) << "a No keeps the dialog open";
                comdlgtest::PressCancel(dialog);
            }
        });
        EXPECT_EQ(call.Run(), replace ? 1 : 0);
        EXPECT_TRUE(asked);
        // After the cancel the buffer must be as empty as before the call; the refused name must
        // not show up in it.
        EXPECT_EQ(call.File(), replace ? Path("shot.BMP") : "");
    }
}

TEST_F(SaveFileDialog, ReplacesWithoutAskingWhenNotAskedTo) {
    // d.jpg exists from SetUp but the overwrite flag is missing. No answer is armed for a message
    // box, so a question would find nobody to press its button.
    SaveCall call(Folder(), comdlg::OFN_HIDEREADONLY);
    comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), "d.jpg");
    ASSERT_EQ(call.Run(), 1);
    EXPECT_EQ(call.File(), Path("d.jpg"));
}

TEST_F(SaveFileDialog, RefusesANameTooLongForTheBufferWhileTheUserCanShortenIt) {
    // 259 bytes and the NUL fill the buffer; each name on its own is short enough
    const std::string deep = Path(std::string(200, 'd'));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    // Pads the full path to exactly 259 bytes: the folder, a slash, the n's and four bytes of
    // extension. A folder of 220 bytes gets 34 of them. The subtraction is unsigned, so deep may
    // be at most 254 bytes long, which leaves 53 for the scratch folder's path.
    const std::string fits = std::string(259 - deep.size() - 1 - 4, 'n') + ".jpg";
    SaveCall call(deep, comdlg::OFN_HIDEREADONLY);
    bool warned = false;
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        comdlgtest::WhenMessageBoxOpens([&](QMessageBox& box) {
            warned = true;
            EXPECT_TRUE(box.text().contains("too long")) << box.text().toStdString();
            comdlgtest::Press(box, QMessageBox::Ok);
        });
        // One more n makes 260 bytes, which leaves no room for the NUL.
        comdlgtest::TypeFileName(dialog, QString::fromStdString("n" + fits));
        comdlgtest::PressSave(dialog);
        // Save returns after the warning has been dismissed, and the dialog must still be open for
        // the second try. Typing again replaces the long name, as TypeFileName empties the box
        // first.
        ASSERT_TRUE(dialog.isVisible());
        comdlgtest::TypeFileName(dialog, QString::fromStdString(fits));
        comdlgtest::PressSave(dialog);
    });
    ASSERT_EQ(call.Run(), 1);
    EXPECT_TRUE(warned);
    EXPECT_EQ(call.File(), deep + "/" + fits);
    EXPECT_EQ(call.File().size(), 259u);
}

TEST_F(SaveFileDialog, OpensWithoutAFolderOfItsOwnWhereTheLastNameWasChosen) {
    const std::string other = Path("other");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(other)));
    // The remembered folder outlives a single call, so the test makes a first choice of its own
    // instead of depending on what earlier tests chose.
    SaveCall first(other, comdlg::OFN_HIDEREADONLY);
    comdlgtest::WhenSaveDialogOpensSaveAs(QString::fromStdString(other), "first.jpg");
    ASSERT_EQ(first.Run(), 1);

    SaveCall second(Folder(), comdlg::OFN_HIDEREADONLY);
    // The constructor always sets a folder; dropping it leaves lpstrInitialDir null, so the dialog
    // has to fall back on the folder of the first call and not on the scratch folder.
    second.initialDir.reset();
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), other);
        comdlgtest::TypeFileName(dialog, "second.jpg");
        comdlgtest::PressSave(dialog);
    });
    ASSERT_EQ(second.Run(), 1);
    EXPECT_EQ(second.File(), other + "/second.jpg");
}

TEST_F(SaveFileDialog, IsModalToTheOwnerForm) {
    runtime::Form owner("Owner");
    owner.SetCaption("Owner window");
    owner.Show();
    SaveCall call(Folder(), comdlg::OFN_HIDEREADONLY);
    call.ofn.hwndOwner = owner.hWnd();
    comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.isModal());
        ASSERT_TRUE(dialog.parentWidget());
        // The parent may be a widget inside the form, so window() climbs to the top-level window
        // before the captions are compared.
        EXPECT_EQ(dialog.parentWidget()->window()->windowTitle(), "Owner window");
        comdlgtest::PressCancel(dialog);
    });
    EXPECT_EQ(call.Run(), 0);
    owner.Unload();
}

TEST_F(SaveFileDialog, PathsComeBackAsTheFileSystemsBytes) {
    SaveCall call(Folder(), comdlg::OFN_HIDEREADONLY);
    // The name has 7 characters but 9 bytes, since each accented letter takes two in UTF-8. The
    // same bytes must come back, not one byte per letter.
    comdlgtest::WhenSaveDialogOpensSaveAs(scratch.path(), QString::fromUtf8("\xc3\xa9t\xc3\xa9.jpg"));
    ASSERT_EQ(call.Run(), 1);
    EXPECT_EQ(call.File(), Path("\xc3\xa9t\xc3\xa9.jpg"));
}

// The list's header is painted with the files model's column picture; a new
// picture at every paint, or in every dialog, would take a new entry in the
// toolkit's picture cache each time (a long session filled it with thousands).
TEST_F(SaveFileDialog, PaintsItsListHeaderWithOnePictureInEveryDialog) {
    // Taken from a model outside any dialog, this shows that there is a picture to paint at all
    // and gives the size to ask for below; otherwise the test could pass on empty pictures.
    const QImage modelPicture =
        qvariant_cast<QImage>(QFileSystemModel().headerData(0, Qt::Horizontal, Qt::DecorationRole));
    ASSERT_FALSE(modelPicture.isNull()) << "the files model gives its first column a picture";
    // Gathered over both dialogs, so that a picture made once per dialog is caught as well as one
    // made at each paint.
    std::vector<qint64> painted;
    for (int dialogs = 0; dialogs < 2; ++dialogs) {
        SaveCall call(Folder(), comdlg::OFN_HIDEREADONLY);
        comdlgtest::WhenSaveDialogOpens([&](QFileDialog& dialog) {
            auto* details = dialog.findChild<QTreeView*>("treeView");
            ASSERT_TRUE(details);
            // Asks the model the header really shows, which needn't be the files model itself.
            QAbstractItemModel* shown = details->header()->model();
            // as the header turns what the model gives into the picture it paints
            for (int paint = 0; paint < 3; ++paint) {
                const QVariant data = shown->headerData(0, Qt::Horizontal, Qt::DecorationRole);
                QIcon icon = qvariant_cast<QIcon>(data);
                if (icon.isNull()) icon = QIcon(qvariant_cast<QPixmap>(data));
                const QPixmap picture = icon.pixmap(modelPicture.size());
                EXPECT_EQ(picture.size(), modelPicture.size());
                // The cache key tells pictures apart by identity: two pixmaps that look alike but
                // were made separately have different keys, while copies of one pixmap share
                // theirs.
                painted.push_back(picture.cacheKey());
            }
            comdlgtest::PressCancel(dialog);
        });
        EXPECT_EQ(call.Run(), 0);
    }
    // Two dialogs with three paints each. This also catches an answer that stopped early, which
    // would leave fewer keys to compare. Index 4 stands for paint 1 in dialog 1, both counted from
    // 0.
    ASSERT_EQ(painted.size(), 6u);
    for (size_t paint = 1; paint < painted.size(); ++paint)
        EXPECT_EQ(painted[paint], painted[0]) << "paint " << paint % 3 << " in dialog " << paint / 3;
}

}  // namespace
