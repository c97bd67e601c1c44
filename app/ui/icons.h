#pragma once
// Material icons drawn from vector outlines in any colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace ui {

enum class MaterialIcon {
    ArrowBack,
    Check,
    CheckCircle,
    Close,
    Edit,
    Error,
    Home,
    Info,
    Menu,
    Person,
    Refresh,
    Search,
    Visibility,
    VisibilityOff,
    WarningRounded,
};

QIcon materialIcon(MaterialIcon icon, const QColor& color);
// An icon from an outline on a 24 by 24 grid (an SVG path that lives as long as the program).
QIcon outlineIcon(const char* path, const QColor& color);
QPixmap materialPixmap(MaterialIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);

} // namespace ui
