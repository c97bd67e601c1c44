/*
 * Derives initials from names and paints them in a filled circle, with an optional star badge on
 * top. The setters store the new value and ask for a repaint, and paintEvent works out all sizes
 * from the diameter.
 */
#include "modules/chatV2/chat_avatar.h"

#include "modules/chatV2/chat_icons.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

// The first character of a word (a whole surrogate pair), upper-cased.
QString firstCharacter(const QString& word)
{
    if (word.isEmpty())
        return {};
    const int length = word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate() ? 2 : 1;
    // Upper-casing can lengthen the text: "ß" becomes "SS".
    return word.left(length).toUpper();
}

} // namespace

QString getRoomInitials(const QString& name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("R");
    // "anna maria berg" gives "AB": the middle word is skipped. A single word gives one letter, as
    // its first word is also its last.
    QString initials = firstCharacter(words.first());
    if (words.size() > 1)
        initials += firstCharacter(words.last());
    return initials;
}

ChatAvatar::ChatAvatar(QString text, int diameter, QColor background, QColor foreground, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , diameter_(diameter)
    , background_(background)
    , foreground_(foreground)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(text_);
}

void ChatAvatar::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    update();
}

void ChatAvatar::setBadge(bool star)
{
    badge_ = star;
    update();
}

void ChatAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background_);
    painter.drawEllipse(rect());
    painter.setPen(foreground_);
    // Two fifths of the diameter in whole pixels, at least 10: a diameter of 40 gives 16, while 20
    // would give 8 and is raised to 10.
    painter.setFont(styles::dmSansFont(std::max(10, diameter_ * 2 / 5), 600));
    painter.drawText(rect(), Qt::AlignCenter, text_);
    if (!badge_)
        return;
    const int side = std::max(12, diameter_ * 2 / 5);
    // The badge sits at the lower end corner: lower right, lower left in right-to-left layouts.
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - side;
    // With a diameter of 40 the side is 16, so the badge starts at 24, 24 in a left-to-right
    // layout.
    const QRect badge(x, height() - side, side, side);
    // The text needed a pen; without this reset the badge would get an outline in the text colour.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorManager::material::amber);
    painter.drawEllipse(badge);
    chatIcon(ChatIcon::Star, ColorManager::white).paint(&painter, badge.adjusted(2, 2, -2, -2));
}
