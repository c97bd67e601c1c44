#include "modules/notification/notification_icon_with_count.h"

#include "core/session.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "widgets/container/asset_image.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int bellSize = 26;
constexpr int badgeHeight = 18;
constexpr QSize widgetSize(44, 38);
} // namespace

NotificationIconWithCount::NotificationIconWithCount(int count, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(widgetSize);
    setCount(count);
    // Built with the count of the moment; follows the session's count from then on.
    connect(&Session::instance(), &Session::unreadNotificationsChanged, this,
            [this](std::optional<std::int64_t> unread) { setCount(int(unread.value_or(0))); });
}

void NotificationIconWithCount::setCount(int count)
{
    count_ = count;
    const QString badge = badgeText(count);
    setAccessibleName(badge.isEmpty() ? QStringLiteral("Notifications") : QStringLiteral("Notifications: %1").arg(badge));
    update();
}

QString NotificationIconWithCount::badgeText(int count)
{
    if (count == 0)
        return {};
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

QSize NotificationIconWithCount::sizeHint() const
{
    return widgetSize;
}

void NotificationIconWithCount::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

void NotificationIconWithCount::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The bell sits at the bottom start; the badge hangs over its top end corner.
    const QRect bell(QPoint(4, height() - bellSize - 4), QSize(bellSize, bellSize));
    const QRect bellRect = QStyle::visualRect(layoutDirection(), rect(), bell);
    painter.drawPixmap(bellRect,
                       assets::tinted(assets::icons::notifications, ColorManager::white, QSize(bellSize, bellSize), devicePixelRatioF()));

    const QString badge = badgeText(count_);
    if (badge.isEmpty())
        return;
    const QFont font = styles::dmSansFont(11, 700);
    const int textWidth = QFontMetrics(font).horizontalAdvance(badge);
    const int badgeWidth = std::max(badgeHeight, textWidth + 8);
    const QRect badgeBox = QStyle::visualRect(layoutDirection(), rect(), QRect(width() - badgeWidth, 0, badgeWidth, badgeHeight));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorManager::red);
    painter.drawRoundedRect(badgeBox, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(ColorManager::white);
    painter.setFont(font);
    painter.drawText(badgeBox, Qt::AlignCenter | Qt::TextForceLeftToRight, badge);
}
