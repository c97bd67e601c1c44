#pragma once
// Icons and pictures shipped as assets, drawn at any size and tinted in one colour. An asset path is
// written as the screens name it ("assets/icons/add-plus.svg"); it is looked up among the compiled-in
// resources, and a path that is absolute or starts with ":" is used as it stands.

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

// The asset paths the shared screen parts use.
namespace icons {
inline const QString menu = QStringLiteral("assets/icons/duotone-icons/text/menu.svg");
inline const QString chat = QStringLiteral("assets/icons/duotone-icons/communication/chat-1.svg");
inline const QString notifications = QStringLiteral("assets/icons/duotone-icons/general/notifications-1.svg");
inline const QString addPlus = QStringLiteral("assets/icons/add-plus.svg");
inline const QString arrowLeft = QStringLiteral("assets/icons/duotone-icons/navigation/arrow-left.svg");
inline const QString write = QStringLiteral("assets/icons/duotone-icons/communication/write.svg");
inline const QString filterList = QStringLiteral("assets/icons/material/filter-list.svg");
inline const QString stickyNote = QStringLiteral("assets/icons/material/sticky-note.svg");
inline const QString taskDone = QStringLiteral("assets/icons/material/task-done.svg");
} // namespace icons

} // namespace assets
