/*
 * Turns an asset file into a one-colour pixmap and remembers it in the application's pixmap cache.
 * A request resolves the path, looks for a cached pixmap, and otherwise draws the file into a
 * transparent image, floods the drawn shape with the tint and caches the outcome. Whether a file
 * is vector or raster is decided by its content, not its extension.
 */
#include "widgets/container/asset_image.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

// The compiled-in icons live in a static library; their registration must be pulled in by hand.
static void registerWidgetAssets()
{
    // The static's initialiser runs once, however often this is called. The function stays outside
    // any namespace because Q_INIT_RESOURCE cannot be used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(widgets);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace assets {

namespace {

bool looksLikeSvg(const QByteArray& head)
{
    // Only the first 1024 bytes are passed in, so an SVG whose tag comes after a longer preamble
    // takes the raster path.
    return head.contains("<svg");
}

QRectF fitted(QSizeF content, const QRectF& box)
{
    // A size without area has no proportions to keep, so the whole box is used.
    if (content.isEmpty())
        return box;
    // A 24x12 picture in a 48x48 box grows to 48x24 and starts at y = 24 - 12 = 12, centred.
    content.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(content.width() / 2, content.height() / 2), content);
}

void drawAsset(QPainter& painter, const QString& file, const QRectF& box)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = in.readAll();
    if (looksLikeSvg(data.left(1024))) {
        QSvgRenderer renderer(data);
        if (renderer.isValid()) {
            renderer.render(&painter, fitted(renderer.defaultSize(), box));
            return;
        }
    }
    // Also reached by data that looked like SVG but that the renderer refused. If this fails too,
    // nothing is drawn and the image stays transparent.
    const QImage image = QImage::fromData(data);
    if (image.isNull())
        return;
    const QRectF target = fitted(image.size(), box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

} // namespace

QString filePath(const QString& assetPath)
{
    if (assetPath.startsWith(u':') || QDir::isAbsolutePath(assetPath))
        return assetPath;
    return QStringLiteral(":/") + assetPath;
}

QPixmap tinted(const QString& assetPath, const QColor& tint, QSize size, qreal devicePixelRatio)
{
    registerWidgetAssets();
    // Zero, the default, means the application's own ratio, or 1 while there is no application
    // object.
    if (devicePixelRatio <= 0)
        devicePixelRatio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // The key must name everything that changes the pixels, the tint's alpha included. File
    // content is not part of it: a file replaced under the same path, or one that was missing at
    // first, keeps its old pixmap until the cache drops it.
    const QString key = QStringLiteral("asset|%1|%2|%3x%4|%5")
                            .arg(assetPath, tint.name(QColor::HexArgb))
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;

    // Drawn in device pixels to stay sharp: 24x24 at a ratio of 1.5 is a 36x36 image. The ratio
    // set on the pixmap below brings it back to 24x24 logical pixels.
    QImage image((QSizeF(size) * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawAsset(painter, filePath(assetPath), QRectF(QPointF(0, 0), QSizeF(image.size())));
        // SourceIn keeps the fill only in proportion to the alpha already drawn, so the shape and
        // its soft edges survive while its own colours are lost.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon tintedIcon(const QString& assetPath, const QColor& tint, QSize size)
{
    return QIcon(tinted(assetPath, tint, size));
}

} // namespace assets
