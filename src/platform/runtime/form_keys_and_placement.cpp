// The form's keys that belong to no menu item, and its placement kept between runs.

#include <QByteArray>
#include <QKeySequence>
#include <QShortcut>

#include "runtime/detail/form_impl.h"
#include "runtime/detail/kept_placement.h"
#include "runtime/detail/qt_support.h"
#include "runtime/detail/raise_event.h"
#include "runtime/form.h"

namespace runtime {

std::string Form::Placement() const {
    if (!Impl().window) return {};
    return Impl().window->saveGeometry().toBase64().toStdString();
}

bool Form::SetPlacement(const std::string& placement) {
    if (!Impl().window || placement.empty()) return false;
    const QByteArray geometry =
        QByteArray::fromBase64(QByteArray::fromStdString(placement), QByteArray::AbortOnBase64DecodingErrors);
    if (geometry.isEmpty()) return false;
    // Anything else keeps the window where it would open the first time.
    if (!detail::PlacementFitsAMonitor(geometry)) return false;
    const bool restored = Impl().window->restoreGeometry(geometry);
    if (restored) Impl().LayOut();
    return restored;
}

void Form::AddShortcut(const std::string& keys, std::function<void()> handler) {
    auto* shortcut =
        new QShortcut(QKeySequence::fromString(detail::ToQString(keys), QKeySequence::PortableText), Impl().window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, shortcut,
                     [handler = std::move(handler)] { detail::RaiseEvent(handler); });
}

}  // namespace runtime
