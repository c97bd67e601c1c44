#pragma once
// Icons and pictures shipped as assets, drawn at any size and tinted in one colour. An asset is named
// from the catalogue (shared/assets/asset_names.h: assets::icons::addPlus), or its path is written as
// the screens name it ("assets/icons/add-plus.svg", a path from a record); it is looked up among the
// compiled-in resources, and a path that is absolute or starts with ":" is used as it stands.

#include "shared/assets/asset_names.h"

#include <QPixmap>
#include <QSize>
#include <QString>

class QColor;
class QIcon;

namespace assets {

// Where the file of an asset path lives (":/assets/…" for a compiled-in asset).
QString filePath(const QString& assetPath);

// The asset drawn into `size` (logical pixels, kept in proportion) with every visible pixel in `tint`,
// keeping its transparency. A vector image is drawn as a vector; any other file as a raster image.
// A missing or unreadable file gives a transparent pixmap of that size.
QPixmap tinted(const QString& assetPath, const QColor& tint, QSize size, qreal devicePixelRatio = 0);

// The same as an icon, for buttons.
QIcon tintedIcon(const QString& assetPath, const QColor& tint, QSize size);

// The short names the shared screen parts use (addPlus is in the catalogue as it is).
namespace icons {
inline constexpr Asset menu = duotoneTextMenu;
inline constexpr Asset chat = duotoneCommunicationChat1;
inline constexpr Asset notifications = duotoneGeneralNotifications1;
inline constexpr Asset arrowLeft = duotoneNavigationArrowLeft;
inline constexpr Asset write = duotoneCommunicationWrite;
inline constexpr Asset filterList = materialFilterList;
inline constexpr Asset stickyNote = materialStickyNote;
inline constexpr Asset taskDone = materialTaskDone;
} // namespace icons

} // namespace assets
