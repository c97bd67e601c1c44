#include "modules/chatV2/chat_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Outlines on a 24 by 24 grid.
const char* pathOf(ChatIcon icon)
{
    switch (icon) {
    case ChatIcon::BrokenImage:
        return "M21 5v6.59l-3-3.01-4 4.01-4-4-4 4-3-3.01V5c0-1.1.9-2 2-2h14c1.1 0 2 .9 2 2zm-3 6.42l3 3.01V19c0 1.1-.9 2-2 "
               "2H5c-1.1 0-2-.9-2-2v-6.58l3 2.99 4-4 4 4 4-3.99z";
    case ChatIcon::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case ChatIcon::Download:
        return "M19 9h-4V3H9v6H5l7 7 7-7zM5 18v2h14v-2H5z";
    case ChatIcon::ExitToApp:
        return "M10.09 15.59L11.5 17l5-5-5-5-1.41 1.41L12.67 11H3v2h9.67l-2.58 2.59zM19 3H5c-1.11 0-2 .9-2 2v4h2V5h14v14H5v-4H3v4c0 "
               "1.1.89 2 2 2h14c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2z";
    case ChatIcon::GroupAdd:
        return "M8 10H5V7H3v3H0v2h3v3h2v-3h3v-2zm10 1c1.66 0 2.99-1.34 2.99-3S19.66 5 18 5c-.32 0-.63.05-.91.14.57.81.9 1.79.9 "
               "2.86s-.34 2.04-.9 2.86c.28.09.59.14.91.14zm-5 0c1.66 0 2.99-1.34 2.99-3S14.66 5 13 5c-1.66 0-3 1.34-3 3s1.34 3 3 "
               "3zm6.62 2.16c.83.73 1.38 1.66 1.38 2.84v2h3v-2c0-1.54-2.37-2.49-4.38-2.84zM13 13c-2 0-6 1-6 3v2h12v-2c0-2-4-3-6-3z";
    case ChatIcon::Mic:
        return "M12 14c1.66 0 2.99-1.34 2.99-3L15 5c0-1.66-1.34-3-3-3S9 3.34 9 5v6c0 1.66 1.34 3 3 3zm5.3-3c0 3-2.54 5.1-5.3 "
               "5.1S6.7 14 6.7 11H5c0 3.41 2.72 6.23 6 6.72V21h2v-3.28c3.28-.48 6-3.3 6-6.72h-1.7z";
    case ChatIcon::Pause:
        return "M6 19h4V5H6v14zm8-14v14h4V5h-4z";
    case ChatIcon::PlayArrow:
        return "M8 5v14l11-7z";
    case ChatIcon::Star:
        return "M12 17.27L18.18 21l-1.64-7.03L22 9.24l-7.19-.61L12 2 9.19 8.63 2 9.24l5.46 4.73L5.82 21z";
    }
    return "";
}

class ChatIconEngine : public QIconEngine {
public:
    ChatIconEngine(ChatIcon icon, QColor color)
        : icon_(icon)
        , color_(color)
        , renderer_(QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path fill=\"")
                    + color.name(QColor::HexRgb).toLatin1() + QByteArrayLiteral("\" fill-opacity=\"")
                    + QByteArray::number(color.alphaF(), 'f', 3) + QByteArrayLiteral("\" d=\"") + pathOf(icon)
                    + QByteArrayLiteral("\"/></svg>"))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.38);
        const int side = std::min(rect.width(), rect.height());
        renderer_.render(painter, QRectF(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0, side, side));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new ChatIconEngine(icon_, color_); }

private:
    ChatIcon icon_;
    QColor color_;
    QSvgRenderer renderer_;
};

} // namespace

QIcon chatIcon(ChatIcon icon, const QColor& color)
{
    return QIcon(new ChatIconEngine(icon, color));
}
