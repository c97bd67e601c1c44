/*
 * Supplies the vendor screens with icons, bordered boxes, label alignment and a date-time parser.
 * The functions share no state; what they need comes in as arguments. An icon goes from its
 * enumerator to an SVG path string, and ui::outlineIcon turns that into a QIcon in the given
 * colour. valueBox and boxValue work as a pair: one puts a label into a bordered container as its
 * child, the other reads that child back.
 */
#include "modules/vendor/vendor_parts.h"

#include "core/json.h"
#include "shared/list/entity_parts.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/direction.h"
#include "ui/icons.h"
#include "widgets/container/custom_container_border.h"

#include <boost/json/object.hpp>

#include <QLabel>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace vendors {

namespace {

// Outlines on a 24 by 24 grid.
const char* outlineOf(Icon which)
{
    // There is no default case, so compilers that warn about unhandled enumerators can report a
    // new Icon without an outline. The empty string below is reached only when no case matches.
    switch (which) {
    case Icon::Add:
        return "M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z";
    case Icon::Upload:
        return "M9 16h6v-6h4l-7-7-7 7h4zm-4 2h14v2H5z";
    case Icon::Camera:
        return "M12 15.2a3.2 3.2 0 1 0 0-6.4 3.2 3.2 0 0 0 0 6.4zM9 2L7.17 4H4c-1.1 0-2 .9-2 2v12c0 1.1.9 2 2 2h16c1.1 0 "
               "2-.9 2-2V6c0-1.1-.9-2-2-2h-3.17L15 2H9zm3 15c-2.76 0-5-2.24-5-5s2.24-5 5-5 5 2.24 5 5-2.24 5-5 5z";
    case Icon::File:
        return "M6 2c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6H6zm7 7V3.5L18.5 9H13z";
    case Icon::CheckCircle:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case Icon::Block:
        return "M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zM4 12c0-4.42 3.58-8 8-8 1.85 0 3.55.63 "
               "4.9 1.69L5.69 16.9C4.63 15.55 4 13.85 4 12zm8 8c-1.85 0-3.55-.63-4.9-1.69L18.31 7.1C19.37 8.45 20 10.15 20 "
               "12c0 4.42-3.58 8-8 8z";
    case Icon::Calendar:
        return "M20 3h-1V1h-2v2H7V1H5v2H4c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h16c1.1 0 2-.9 2-2V5c0-1.1-.9-2-2-2zm0 18H4V8h16v13z";
    case Icon::Close:
        return "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case Icon::Delete:
        return "M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    }
    return "";
}

} // namespace

QIcon icon(Icon which, const QColor& color)
{
    return ui::outlineIcon(outlineOf(which), color);
}

QWidget* valueBox(const QString& caption, const QString& value)
{
    auto* label = entity::label(value, 14, 500);
    label->setObjectName(caption);
    label->setWordWrap(true);
    label->setAccessibleName(caption + QStringLiteral(": ") + value);
    // An empty caption is passed as nullopt, not as an empty title.
    auto* box = new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow,
                                           .crossAxisAlignment = Qt::Alignment(),
                                           .alignment = Qt::AlignTop,
                                           .caption = caption.isEmpty() ? std::nullopt : std::optional<QString>(caption),
                                           .child = label});
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

QLabel* boxValue(QWidget* box)
{
    // qobject_cast gives null for a null pointer or another type, so a foreign widget, or a border
    // whose child is no QLabel, yields nullptr. A box from emptyBox has the same structure and
    // yields its label too.
    auto* border = qobject_cast<CustomContainerBorder*>(box);
    return border ? qobject_cast<QLabel*>(border->child()) : nullptr;
}

QWidget* emptyBox(const QString& text, const QString& objectName)
{
    auto* label = entity::label(text, 12, 400, ColorManager::material::grey);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    auto* box = new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow,
                                           .crossAxisAlignment = Qt::AlignHCenter,
                                           .alignment = Qt::AlignCenter,
                                           .caption = std::nullopt,
                                           .child = label});
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

void alignTextsToStart(QWidget* scope)
{
    // findChildren searches the whole subtree but sees only labels that exist now, so call this
    // once the widgets are built. Qt::AlignCenter contains AlignHCenter and AlignTrailing equals
    // AlignRight, so labels set that way are skipped.
    for (QLabel* label : scope->findChildren<QLabel*>())
        if (!(label->alignment() & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignAbsolute)))
            ui::alignToStart(label);
}

QDateTime dateTimeAsWritten(const QString& text)
{
    // Compiled once, on the first call. Time, seconds, fraction and zone are each optional, and
    // the zone is matched without being captured: "2024-05-07 9:30+02:00" gives 09:30 on 7 May.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?"
                       "(?:Z|[+-]\\d{2}(?::?\\d{2})?)?\\s*$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that took no part in the match convert to 0, so a date alone becomes midnight. The
    // fraction is cut or padded on the right to three digits to give milliseconds: ".5" becomes
    // 500 and ".123456" becomes 123.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).left(3).leftJustified(3, u'0').toInt());
    // The pattern checks only digit counts; a month 13, a 30 February or an hour 25 gets through
    // it and is rejected here.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace vendors
