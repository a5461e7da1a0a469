#include "runtime/detail/shared_icon_style.h"

#include <QApplication>
#include <QIcon>
#include <QMap>
#include <QPair>
#include <QProxyStyle>
#include <QWidget>

namespace runtime::detail {
namespace {

class SharedIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option, const QWidget* widget) const override {
        // an option may change the picture: those are drawn as asked
        if (option) return QProxyStyle::standardIcon(picture, option, widget);
        // arrows point the other way right to left
        const Qt::LayoutDirection direction = widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
        QIcon& icon = icons_[qMakePair(static_cast<int>(picture), static_cast<int>(direction))];
        if (icon.isNull()) icon = QProxyStyle::standardIcon(picture, nullptr, widget);
        return icon;
    }

private:
    mutable QMap<QPair<int, int>, QIcon> icons_;
};

}  // namespace

void ShareStandardIcons() { QApplication::setStyle(new SharedIconStyle); }

}  // namespace runtime::detail
