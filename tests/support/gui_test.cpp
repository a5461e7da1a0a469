/*
 * Drives a gui from test code and reads back what it shows. Points in a control's twips become
 * form twips, then window pixels, and go as QTest events to the form's native window; pending
 * events are handled before an action returns. A modal dialog blocks the code that opened it, so
 * the two answerers work from timers that fire inside the dialog's own event loop. The rest copies
 * widget pixels, and builds and measures pictures through gdi and ole calls.
 */
#include "support/gui_test.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <stdexcept>

#include "runtime/container.h"
#include "runtime/detail/control_impl.h"
#include "runtime/detail/form_impl.h"
#include "runtime/detail/menu_impl.h"
#include "runtime/detail/qt_support.h"
#include "runtime/message_box.h"
#include "runtime/screen.h"

namespace testsupport {

namespace {

// Any value but 2 and 4 gives the left button, not only 1.
Qt::MouseButton QtButton(int button) {
    switch (button) {
        case 2: return Qt::RightButton;
        case 4: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

// A widget has no QWindow until it becomes native; asking for winId() forces that, so the handle
// is there to dereference even for a form not yet shown.
QWindow& WindowOf(runtime::Form& form) {
    QWidget* window = form.Impl().window;
    if (!window->windowHandle()) window->winId();
    return *window->windowHandle();
}

// A point of the form's client area (twips) in its window's pixels.
QPoint WindowPoint(runtime::Form& form, float xTwips, float yTwips) {
    // Rounded to the nearest pixel: at 15 twips a pixel, 100 twips is 6.67 and gives pixel 7. The
    // result is still relative to the client widget; mapTo then adds the client's offset within
    // the window.
    const QPoint client(static_cast<int>(std::lround(xTwips / runtime::Screen().TwipsPerPixelX())),
                        static_cast<int>(std::lround(yTwips / runtime::Screen().TwipsPerPixelY())));
    return form.Impl().client->mapTo(form.Impl().window, client);
}

// Climbs from parent to parent for as long as the container is itself a control, so a control
// nested in others still finds its top-level form. Throws if the outermost container is something
// else.
runtime::Form& FormOf(const runtime::Control& control) {
    runtime::Container* container = &control.Parent();
    while (auto* inner = dynamic_cast<runtime::Control*>(container)) container = &inner->Parent();
    auto* form = dynamic_cast<runtime::Form*>(container);
    if (!form) throw std::logic_error("control is not on a form");
    return *form;
}

// The widget's middle, measured from the control's client origin. A widget 100 pixels wide with
// its client origin at 2 gives (50 - 2) * 15 = 720 twips at 15 twips a pixel. ControlOriginOnForm
// adds the same origin back, so OnFormAt lands on the true middle.
PointTwips CentreOf(const runtime::Control& control) {
    const QWidget* widget = control.Impl().Widget();
    const double originX = control.Impl().ClientOriginX();
    const double originY = control.Impl().ClientOriginY();
    return {static_cast<float>((widget->width() / 2.0 - originX) * runtime::Screen().TwipsPerPixelX()),
            static_cast<float>((widget->height() / 2.0 - originY) * runtime::Screen().TwipsPerPixelY())};
}

PointTwips OnFormAt(const runtime::Control& control, std::optional<float> x, std::optional<float> y) {
    const PointTwips centre = CentreOf(control);
    const PointTwips origin = ControlOriginOnForm(control);
    // Each coordinate falls back to the centre by itself: giving only x keeps y in the middle.
    return {origin.x + x.value_or(centre.x), origin.y + y.value_or(centre.y)};
}

}  // namespace

void ProcessEvents() {
    // Handling an event may post others or ask for a deletion, so the queue is gone through more
    // than once; a chain longer than three rounds may still be pending afterwards. Deferred
    // deletions are sent explicitly because processEvents() alone can leave them waiting.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void PressOnForm(runtime::Form& form, float xTwips, float yTwips, int button) {
    MoveOnForm(form, xTwips, yTwips);
    QTest::mousePress(&WindowOf(form), QtButton(button), Qt::NoModifier, WindowPoint(form, xTwips, yTwips));
    ProcessEvents();
}

void MoveOnForm(runtime::Form& form, float xTwips, float yTwips) {
    QTest::mouseMove(&WindowOf(form), WindowPoint(form, xTwips, yTwips));
    ProcessEvents();
}

void ReleaseOnForm(runtime::Form& form, float xTwips, float yTwips, int button) {
    QTest::mouseRelease(&WindowOf(form), QtButton(button), Qt::NoModifier, WindowPoint(form, xTwips, yTwips));
    ProcessEvents();
}

void ClickOnForm(runtime::Form& form, float xTwips, float yTwips, int button) {
    PressOnForm(form, xTwips, yTwips, button);
    ReleaseOnForm(form, xTwips, yTwips, button);
}

PointTwips ControlOriginOnForm(const runtime::Control& control) {
    runtime::Form& form = FormOf(control);
    const QWidget* widget = control.Impl().Widget();
    const QPoint topLeft = widget->mapTo(form.Impl().client, QPoint(0, 0));
    return {static_cast<float>((topLeft.x() + control.Impl().ClientOriginX()) * runtime::Screen().TwipsPerPixelX()),
            static_cast<float>((topLeft.y() + control.Impl().ClientOriginY()) * runtime::Screen().TwipsPerPixelY())};
}

void Press(runtime::Control& control, std::optional<float> xTwips, std::optional<float> yTwips, int button) {
    const PointTwips at = OnFormAt(control, xTwips, yTwips);
    PressOnForm(FormOf(control), at.x, at.y, button);
}

void Move(runtime::Control& control, float xTwips, float yTwips) {
    const PointTwips at = OnFormAt(control, xTwips, yTwips);
    MoveOnForm(FormOf(control), at.x, at.y);
}

void Release(runtime::Control& control, std::optional<float> xTwips, std::optional<float> yTwips, int button) {
    const PointTwips at = OnFormAt(control, xTwips, yTwips);
    ReleaseOnForm(FormOf(control), at.x, at.y, button);
}

// Release works out its point anew, so if the press moved the control, the button comes up at its
// new place; ClickOnForm keeps to one point of the form. The control must survive its own press,
// since Release uses it again.
void Click(runtime::Control& control, std::optional<float> xTwips, std::optional<float> yTwips, int button) {
    Press(control, xTwips, yTwips, button);
    Release(control, xTwips, yTwips, button);
}

void ChooseMenu(runtime::MenuItem& item) {
    // trigger() does nothing on a disabled action. An item without an action only has pending
    // events handled.
    if (QAction* action = item.Impl().Action()) action->trigger();
    ProcessEvents();
}

// ---- message boxes ----

struct MessageBoxAnswerer::State {
    QTimer timer;
    std::vector<ShownMessage> messages;
};

namespace {
// Read through AnyAlive() by the timer in gui_test_main.cpp, which fails no test over an open box
// while this is above 0. A plain int, so answerers belong on the gui thread.
int answerersAlive = 0;
}

bool MessageBoxAnswerer::AnyAlive() { return answerersAlive > 0; }

MessageBoxAnswerer::MessageBoxAnswerer() : state_(new State) {
    ++answerersAlive;
    state_->timer.setInterval(10);
    // Captures the state pointer and not this. The timer is part of the state, so deleting the
    // state also ends the ticks, and none can reach freed memory.
    QObject::connect(&state_->timer, &QTimer::timeout, [state = state_] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        ShownMessage shown;
        shown.text = box->text().toStdString();
        shown.caption = box->windowTitle().toStdString();
        switch (box->icon()) {
            case QMessageBox::Critical: shown.icon = runtime::MsgCritical; break;
            case QMessageBox::Question: shown.icon = runtime::MsgQuestion; break;
            case QMessageBox::Warning: shown.icon = runtime::MsgExclamation; break;
            case QMessageBox::Information: shown.icon = runtime::MsgInformation; break;
            default: shown.icon = 0; break;
        }
        // Recorded before the box is answered, because the answer closes it and lets the code
        // waiting on it go on.
        state->messages.push_back(std::move(shown));
        if (QAbstractButton* button = box->defaultButton()) {
            button->click();
        } else {
            box->accept();
        }
    });
    state_->timer.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() {
    --answerersAlive;
    delete state_;
}

// The list grows as boxes are answered, and the reference is valid only while the answerer lives.
const std::vector<ShownMessage>& MessageBoxAnswerer::Messages() const { return state_->messages; }

// ---- number dialogs ----

struct NumberDialogAnswerer::State {
    QTimer timer;
    // Never used up: each dialog that opens gets the same values.
    std::vector<std::string> values;
    std::vector<std::vector<int32_t>> opened;
};

NumberDialogAnswerer::NumberDialogAnswerer(std::vector<std::string> values) : state_(new State) {
    state_->values = std::move(values);
    state_->timer.setInterval(10);
    QObject::connect(&state_->timer, &QTimer::timeout, [state = state_] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Message boxes are left to MessageBoxAnswerer, so both answerers can be alive at once.
        if (!dialog || !dialog->isVisible() || qobject_cast<QMessageBox*>(dialog)) return;
        const QList<QSpinBox*> fields = dialog->findChildren<QSpinBox*>();
        if (fields.isEmpty()) return;
        std::vector<int32_t> shown;
        for (QSpinBox* field : fields) shown.push_back(field->value());
        // Taken before anything is typed, so these are the values the dialog offered.
        state->opened.push_back(std::move(shown));
        if (state->values.empty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // Typed as a user types: each field chosen with Tab, its text replaced.
        for (int i = 0; i < fields.size() && i < static_cast<int>(state->values.size()); ++i) {
            fields[i]->setFocus();
            // With the old text selected, the first key replaces it. Fields beyond the last value
            // keep what they showed, and values beyond the last field are dropped.
            fields[i]->selectAll();
            QTest::keyClicks(fields[i], QString::fromStdString(state->values[static_cast<std::size_t>(i)]));
        }
        // The spin box takes in its typed text on Return and passes the key on to the dialog.
        QTest::keyClick(fields.back(), Qt::Key_Return);
    });
    state_->timer.start();
}

NumberDialogAnswerer::~NumberDialogAnswerer() { delete state_; }

const std::vector<std::vector<int32_t>>& NumberDialogAnswerer::Opened() const { return state_->opened; }

// ---- pixels ----

namespace {

ScreenPixels FromWidget(QWidget& widget) {
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ScreenPixels result;
    result.width = image.width();
    result.height = image.height();
    result.pixels.resize(static_cast<size_t>(result.width) * result.height);
    for (int y = 0; y < image.height(); ++y) {
        // Fetched for each row, since an image's rows may be padded while result.pixels is packed.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            // QRgb holds red in the higher byte and COLORREF in the lowest, so the two ends swap:
            // red 0x12, green 0x34, blue 0x56 becomes 0x00563412.
            result.pixels[static_cast<size_t>(y) * result.width + x] =
                static_cast<uint32_t>(qRed(pixel)) | (static_cast<uint32_t>(qGreen(pixel)) << 8) |
                (static_cast<uint32_t>(qBlue(pixel)) << 16);
        }
    }
    return result;
}

}  // namespace

ScreenPixels GrabOnScreen(const runtime::Control& control) { return FromWidget(*control.Impl().Widget()); }

ScreenPixels GrabOnScreen(const runtime::Form& form) { return FromWidget(*form.Impl().client); }

// ---- pictures ----

ole::PictureRef MakePicture(int32_t width, int32_t height,
                            const std::function<gdi::COLORREF(int32_t x, int32_t y)>& colourAt) {
    const gdi::HBITMAP bitmap = gdi::CreateBitmapOfFormat(gdi::PixelFormat::Bgrx32, width, height);
    if (!bitmap) throw std::runtime_error("no bitmap");
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC());
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, bitmap);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) gdi::SetPixel(dc, x, y, colourAt(x, y));
    }
    // The bitmap must be out of the device context before that is deleted and the picture takes
    // the bitmap over.
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    ole::PICTDESC description;
    description.cbSizeofstruct = sizeof description;
    description.picType = ole::PICTYPE_BITMAP;
    description.hbitmap = bitmap.value;
    void* created = nullptr;
    // The true hands the bitmap to the picture, which frees it from then on; only when creation
    // fails is it still ours to delete.
    if (ole::OleCreatePictureIndirect(&description, ole::IID_IPictureDisp, true, &created) != ole::S_OK) {
        gdi::DeleteObject(bitmap);
        throw std::runtime_error("no picture");
    }
    return ole::PictureRef::Adopt(static_cast<ole::IPictureDisp*>(created));
}

gdi::COLORREF PicturePixel(const ole::PictureRef& picture, int32_t x, int32_t y) {
    // Reads from a copy, because a bitmap can be selected into only one device context at a time
    // and the picture's own may be in use. The copy and the context are released again, so the
    // live counts a test compares stay even.
    const gdi::HBITMAP copy = gdi::DuplicateBitmap(picture.Handle());
    if (!copy) return gdi::CLR_INVALID;
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC());
    const gdi::HGDIOBJ previous = gdi::SelectObject(dc, copy);
    const gdi::COLORREF colour = gdi::GetPixel(dc, x, y);
    gdi::SelectObject(dc, previous);
    gdi::DeleteDC(dc);
    gdi::DeleteObject(copy);
    return colour;
}

PixelSize PictureSize(const ole::PictureRef& picture) {
    gdi::BITMAP record;
    // An empty picture is ruled out before its handle is asked for; it and a failed query both
    // give 0 x 0.
    if (!picture || gdi::GetObjectA(picture.Handle(), sizeof record, &record) == 0) return {};
    // The sign of the height is dropped: -20 and 20 both give 20.
    return {record.bmWidth, std::abs(record.bmHeight)};
}

}  // namespace testsupport
