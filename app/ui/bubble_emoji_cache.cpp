// Colour emoji decoded once in each size and pixel ratio, and drawn from what that gave.
#include "ui/bubble_text.h"
#include "ui/bubble_text_parts.h"

#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace ui {

namespace bubble {

// What tells a font from another, whatever its size, without holding it: its header (its revision, checksum
// and dates), a few dozen bytes.
QByteArray identityOf(const QRawFont& font)
{
    return font.isValid() ? font.fontTable("head") : QByteArray();
}

// Whether a font draws its glyphs from colour bitmaps (as colour emoji fonts do): the painter decodes such a
// glyph each time it draws it, so they are drawn from images kept instead.
bool drawsInColour(const QRawFont& font)
{
    if (!font.isValid())
        return false;
    // By the font's identity, as few as the fonts a text meets: no font (nor the glyphs it decoded) is held
    // here.
    static QHash<QByteArray, bool> colour;
    const QByteArray identity = identityOf(font);
    const auto it = colour.constFind(identity);
    if (it != colour.constEnd() && !identity.isEmpty())
        return *it;
    const bool drawn = !font.fontTable("CBLC").isEmpty() || !font.fontTable("sbix").isEmpty();
    if (!identity.isEmpty())
        colour.insert(identity, drawn);
    return drawn;
}

// The device transform a painter has before its own: a scale by the device's pixel ratio and the place of
// what it paints on in the device.
QTransform deviceMatrix(const QPainter* painter)
{
    return painter->worldTransform().inverted() * painter->deviceTransform();
}

// Sets `painter` to draw from the device pixel `origin`, at the scale of `pixelRatio`: text laid out at
// (0, 0) then falls on the same fractions of a device pixel wherever the line is. The painter's transform
// is made to take (0, 0) to `origin` exactly: a glyph halfway between two pixels goes the same way wherever
// the line is drawn.
void drawFrom(QPainter* painter, const QTransform& device, const QPoint& origin, qreal pixelRatio)
{
    // The offset that the device's scale `scale` and offset `offset` take to `to` exactly.
    const auto along = [](qreal to, qreal scale, qreal offset) {
        qreal by = (to - offset) / scale;
        for (int tries = 0; tries < 8 && by * scale + offset != to; ++tries)
            by = std::nextafter(by, by * scale + offset < to ? qInf() : -qInf());
        return by;
    };
    const qreal scaleX = device.m11() ? device.m11() : 1;
    const qreal scaleY = device.m22() ? device.m22() : 1;
    painter->setWorldTransform(QTransform::fromScale(pixelRatio / scaleX, pixelRatio / scaleY) *
                               QTransform::fromTranslate(along(origin.x(), scaleX, device.dx()), along(origin.y(), scaleY, device.dy())));
}

// What an image kept in a cache costs it: its pixels and what holds them, in bytes.
qsizetype costOf(const QImage& image)
{
    return image.sizeInBytes() + qsizetype(sizeof(QImage)) + 64;
}

// The part of an image that holds ink (an empty rectangle when none does).
QRect inkOf(const QImage& image)
{
    QRect covered;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int left = 0;
        while (left < width && qAlpha(row[left]) == 0)
            ++left;
        if (left == width)
            continue;
        int right = width - 1;
        while (qAlpha(row[right]) == 0)
            --right;
        covered |= QRect(left, y, right - left + 1, 1);
    }
    return covered;
}

namespace {

// The same face at the same size with an engine of its own, drawn alike: the glyph images the painter keeps in
// a font's engine as it draws go with this copy, and not with the fonts the application keeps.
QRawFont decoderOf(const QRawFont& font)
{
    QRawFont own = font;
    const qreal size = font.pixelSize();
    own.setPixelSize(size + 1); // a size of its own makes an engine of its own; back at the size, another
    own.setPixelSize(size);
    return own.isValid() && own.pixelSize() == size ? own : font;
}

} // namespace

} // namespace bubble

BubbleText::GlyphImage BubbleText::colourGlyph(const QGlyphRun& run, const QByteArray& identity, quint32 glyph, const QPoint& fraction,
                                               qreal pixelRatio) const
{
    const QRawFont font = run.rawFont();
    // The painter places a colour glyph by its pen position in 64ths of a device pixel, from the pixel below it
    // across and from the nearest pixel down (it blits the glyph's image there, its fraction across telling which
    // image, if any does): pen positions alike in those are drawn alike, and share one image.
    const auto sixtyFourths = [](int in1024ths) { return qRound(in1024ths / 16.0); };
    const int across = sixtyFourths(fraction.x());
    const int down = sixtyFourths(fraction.y()) >= 32 ? 64 : 0;
    const std::pair drawing{identity, std::pair{font.pixelSize(), pixelRatio}};
    const auto alike = alikeAcross_.constFind(drawing);
    const bool anywhereAcross = alike != alikeAcross_.constEnd() && *alike;
    GlyphKey key{identity, font.pixelSize(), glyph, QPoint(anywhereAcross ? across / 64 * 64 : across, down), pixelRatio};
    if (const GlyphImage* kept = glyphs_.object(key))
        return *kept;
    // Decoded by a font of the bubble's own (what Qt keeps of a glyph it drew goes with it), a fresh one once it
    // drew as many glyphs as it may keep: the bitmap a colour font decodes a glyph from is kept in its engine.
    Decoder& decoder = decoders_[{identity, font.pixelSize()}];
    const quint64 inRatio = quint64(glyph) << 32 | quint32(qRound(pixelRatio * 1000));
    if (!decoder.font.isValid() || (!decoder.drawn.contains(inRatio) && decoder.drawn.size() >= Decoder::kept))
        decoder = {bubble::decoderOf(font), {}};
    decoder.drawn.insert(inRatio);
    // Drawn by the painter, its pen position as far into a device pixel as where it is copied to, then cut to its
    // ink.
    const int room = int(std::ceil(2 * std::max<qreal>(font.pixelSize(), 1) * pixelRatio)) + 4;
    const auto drawnAt = [&](const QPoint& in1024ths) {
        QImage drawn(2 * room, 2 * room, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            painter.setWorldTransform(QTransform::fromScale(pixelRatio, pixelRatio) *
                                      QTransform::fromTranslate(room + in1024ths.x() / 1024.0, room + in1024ths.y() / 1024.0));
            QGlyphRun one;
            one.setRawFont(decoder.font);
            one.setGlyphIndexes({glyph});
            one.setPositions({QPointF(0, 0)});
            painter.drawGlyphRun(QPointF(0, 0), one);
        }
        GlyphImage out;
        if (const QRect ink = bubble::inkOf(drawn); !ink.isEmpty()) {
            out.image = drawn.copy(ink);
            out.offset = ink.topLeft() - QPoint(room, room);
        }
        return out;
    };
    if (alike == alikeAcross_.constEnd()) {
        // Whether this font is drawn alike wherever across a pixel its pen position falls (the painter keeps one image
        // of a glyph for all places in a pixel, or for each of a few): told once for each size and pixel ratio, from a
        // glyph drawn at eight places across a pixel.
        const GlyphImage first = drawnAt(QPoint(0, fraction.y()));
        bool same = true;
        for (int at = 8; at < 64 && same; at += 8) {
            const GlyphImage other = drawnAt(QPoint(at * 16, fraction.y()));
            same = other.offset == first.offset && other.image == first.image;
        }
        alikeAcross_.insert(drawing, same);
        if (same) {
            key.fraction.setX(across / 64 * 64);
            if (const GlyphImage* kept = glyphs_.object(key))
                return *kept;
        }
    }
    const GlyphImage out = drawnAt(fraction);
    glyphs_.insert(std::move(key), new GlyphImage(out), bubble::costOf(out.image));
    return out;
}

void BubbleText::drawLine(QPainter* painter, const std::vector<PlacedRuns>& glyphs, const QPoint& origin, qreal pixelRatio) const
{
    const QTransform device = bubble::deviceMatrix(painter);
    const QTransform saved = painter->worldTransform();
    for (const PlacedRuns& placed : glyphs)
        for (const QGlyphRun& run : placed.runs) {
            if (!bubble::drawsInColour(run.rawFont())) {
                bubble::drawFrom(painter, device, origin, pixelRatio);
                painter->drawGlyphRun(QPointF(placed.x, placed.y), run);
                continue;
            }
            // Each colour glyph copied whole device pixels from where the painter would put it.
            const QByteArray identity = bubble::identityOf(run.rawFont());
            painter->setWorldTransform(device.inverted());
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                // The pen position in device pixels, and how far into its pixel (in 1024ths).
                const QPointF at = QPointF(origin) + (positions[i] + QPointF(placed.x, placed.y)) * pixelRatio;
                const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
                const QPoint fraction(qRound((at.x() - pixel.x()) * 1024), qRound((at.y() - pixel.y()) * 1024));
                const GlyphImage glyph = colourGlyph(run, identity, indexes[i], fraction, pixelRatio);
                if (!glyph.image.isNull())
                    painter->drawImage(pixel + glyph.offset, glyph.image);
            }
        }
    painter->setWorldTransform(saved);
}

} // namespace ui
