/*
 * Turns SVG path data on a 24 by 24 grid into icons that are drawn afresh at the size asked for.
 * The path, from the table here or from the caller, is wrapped with its colour into a small SVG
 * document when an OutlineIconEngine is built, and the engine's renderer draws that document on
 * request. The engine keeps only a pointer to the path, so the text must outlive the icon and its
 * copies. The colour is fixed for each icon; the disabled look is the same drawing made fainter.
 */
#include "ui/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace ui {

namespace {

// Outlines on a 24 by 24 grid.
const char* pathOf(MaterialIcon icon)
{
    // Each enumerator has a case and there is no default, so a compiler that checks switches can
    // point out a new one that has no outline yet.
    switch (icon) {
    case MaterialIcon::ArrowBack:
        return "M20 11H7.83l5.59-5.59L12 4l-8 8 8 8 1.41-1.41L7.83 13H20v-2z";
    case MaterialIcon::Check:
        return "M9 16.17L4.83 12l-1.42 1.41L9 19 21 7l-1.41-1.41z";
    case MaterialIcon::CheckCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case MaterialIcon::Close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case MaterialIcon::Edit:
        return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 0-1.41l-2.34-2.34c-.39-.39-1.02-.39-1.41 "
               "0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case MaterialIcon::Error:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-2h2v2zm0-4h-2V7h2v6z";
    case MaterialIcon::Home:
        return "M10 20v-6h4v6h5v-8h3L12 3 2 12h3v8z";
    case MaterialIcon::Info:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-6h2v6zm0-8h-2V7h2v2z";
    case MaterialIcon::Menu:
        return "M3 18h18v-2H3v2zm0-5h18v-2H3v2zm0-7v2h18V6H3z";
    case MaterialIcon::Person:
        return "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5.33-4-8-4z";
    case MaterialIcon::Refresh:
        return "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2.08c-.82 "
               "2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 2.35z";
    case MaterialIcon::Search:
        return "M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 9.5 16c1.61 0 "
               "3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 7.01 14 9.5 "
               "11.99 14 9.5 14z";
    case MaterialIcon::Visibility:
        return "M12 4.5C7 4.5 2.73 7.61 1 12c1.73 4.39 6 7.5 11 7.5s9.27-3.11 11-7.5c-1.73-4.39-6-7.5-11-7.5zM12 17c-2.76 "
               "0-5-2.24-5-5s2.24-5 "
               "5-5 5 2.24 5 5-2.24 5-5 5zm0-8c-1.66 0-3 1.34-3 3s1.34 3 3 3 3-1.34 3-3-1.34-3-3-3z";
    case MaterialIcon::VisibilityOff:
        return "M12 7c2.76 0 5 2.24 5 5 0 .65-.13 1.26-.36 1.83l2.92 2.92c1.51-1.26 2.7-2.89 3.43-4.75-1.73-4.39-6-7.5-11-7.5-1.4 "
               "0-2.74.25-3.98.7l2.16 "
               "2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46C3.08 8.3 1.78 10.02 1 12c1.73 4.39 6 7.5 11 7.5 1.55 0 3.03-.3 "
               "4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55c-.05.21-.08.43-.08.65 0 1.66 1.34 3 3 3 .22 0 "
               ".44-.03.65-.08l1.55 1.55c-.67.33-1.41.53-2.2.53-2.76 0-5-2.24-5-5 0-.79.2-1.53.53-2.2zm4.31-.78l3.15 "
               "3.15.02-.16c0-1.66-1.34-3-3-3l-.17.01z";
    case MaterialIcon::WarningRounded:
        return "M4.47 21h15.06c1.54 0 2.5-1.67 1.73-3L13.73 4.99c-.77-1.33-2.69-1.33-3.46 0L2.74 18c-.77 1.33.19 3 1.73 3zM12 "
               "14c-.55 0-1-.45-1-1v-2c0-.55.45-1 1-1s1 .45 1 1v2c0 .55-.45 1-1 1zm1 4h-2v-2h2v2z";
    }
    return "";
}

QByteArray svgOf(const char* path, const QColor& color)
{
    // HexRgb drops the alpha, which therefore travels as fill-opacity: black with alpha 138 gives
    // #000000 and 0.541. number() writes a decimal point in any locale, as SVG needs. The path
    // goes in unescaped, so it must hold no quotes or angle brackets.
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"") +
        color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral("\" fill-opacity=\"") + QByteArray::number(color.alphaF(), 'f', 3) +
        QByteArrayLiteral("\" d=\"") + path + QByteArrayLiteral("\"/></svg>");
}

// Draws the outline at whatever size the icon is asked for.
class OutlineIconEngine : public QIconEngine {
public:
    OutlineIconEngine(const char* path, QColor color)
        : path_(path)
        , color_(color)
        , renderer_(svgOf(path, color))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.38);
        // Draws in the largest centred square, so the outline is never stretched: a rectangle of
        // 40 by 24 gives a side of 24, set in by 8 at the left. Dividing by 2.0 keeps half pixels.
        const int side = std::min(rect.width(), rect.height());
        renderer_.render(painter, QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's pixels are undefined, and the outline covers only some of them.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // QIcon clones the engine when a shared icon has to be changed. The renderer is a QObject and
    // cannot be copied, so the clone parses the same path again.
    QIconEngine* clone() const override { return new OutlineIconEngine(path_, color_); }

private:
    // Not owned and shared with the clones.
    const char* path_;
    QColor color_;
    QSvgRenderer renderer_;
};

} // namespace

QIcon materialIcon(MaterialIcon icon, const QColor& color)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new OutlineIconEngine(pathOf(icon), color));
}

QIcon outlineIcon(const char* path, const QColor& color)
{
    return QIcon(new OutlineIconEngine(path, color));
}

QPixmap materialPixmap(MaterialIcon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    // The pixmap holds size times the ratio in pixels: 24 at ratio 2 gives 48 by 48 pixels, which
    // still take up 24 by 24 when drawn. Setting the ratio afterwards pins it to exactly the one
    // asked for.
    QPixmap pixmap = materialIcon(icon, color).pixmap(QSize(size, size), devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace ui
