/*
 * Holds the stateless rules behind the chat bubbles, from times and labels to tiles and addresses;
 * only localWallTime keeps something between calls, its table of offsets.
 */
#include "modules/chatV2/chat_bubble_rules.h"

#include "modules/chatV2/chat_message.h"
#include "ui/locale_text.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace chat {

QDateTime localWallTime(qint64 epochMs)
{
    constexpr qint64 quarter = 15 * 60 * 1000;
    static QHash<qint64, int> offsets; // quarter hour -> seconds east of UTC
    // Bounds the table's memory; dropped offsets are simply looked up again.
    if (offsets.size() > 100'000)
        offsets.clear();
    // Rounds down for instants before 1970 too: -1 gives -900000 / 900000 = -1, where plain
    // division would give 0.
    const qint64 bucket = epochMs >= 0 ? epochMs / quarter : (epochMs - quarter + 1) / quarter;
    auto it = offsets.constFind(bucket);
    if (it == offsets.constEnd())
        it = offsets.insert(bucket, QDateTime::fromMSecsSinceEpoch(bucket * quarter).offsetFromUtc());
    // The shifted time is only labelled UTC, so its date and clock fields are right but it is not
    // the original instant.
    return QDateTime::fromMSecsSinceEpoch(epochMs + qint64(*it) * 1000, Qt::UTC);
}

ImageTiles imageTiles(int images)
{
    if (images <= 4)
        return {std::max(0, images), 0};
    // Five images give four tiles and "+2": three are shown plainly, and the fourth tile stands
    // for the last two.
    return {4, images - 3};
}

QString dateLabel(const QDate& date, const QDateTime& now)
{
    const QDate today = now.date();
    if (date == today)
        return QStringLiteral("Today");
    const QDateTime todayMidnight = today.startOfDay();
    // Across a clock change the midnights lie 23 or 25 hours apart, so that day gets its full date
    // instead.
    if (date.startOfDay().msecsTo(todayMidnight) == 24LL * 3600 * 1000)
        return QStringLiteral("Yesterday");
    // In the interface's language, whatever the machine's locale.
    return ui::dateTimeText(QDateTime(date, QTime(0, 0), Qt::UTC), QStringLiteral("MMM dd, yyyy"));
}

QStringList messageActions(const ChatMessageEntry& entry, const QString& ownName, const QDateTime& now)
{
    if (entry.username != ownName)
        return {};
    QStringList actions{QStringLiteral("Copy")};
    if (canDeleteChatMessage(entry, ownName, now))
        actions << QStringLiteral("Delete");
    return actions;
}

QString avatarLetter(const QString& sender)
{
    if (sender.isEmpty())
        return QStringLiteral("?");
    const int length = sender.size() > 1 && sender.at(0).isHighSurrogate() ? 2 : 1;
    return sender.left(length).toUpper();
}

QString roomTileLetter(const QString& roomTitle)
{
    // The empty case is caught first, so the "?" of avatarLetter does not reach a room tile.
    return roomTitle.isEmpty() ? QStringLiteral("R") : avatarLetter(roomTitle);
}

QString storedAddress(const QString& storageUrl, const QString& path)
{
    // The two parts are joined without a separator, so the storage address must bring its own
    // closing slash.
    return path.startsWith(QLatin1String("http")) ? path : storageUrl + path;
}

} // namespace chat
