#pragma once
// The rules of the room's bubbles, apart from their drawing: image tiles, date labels, the offers of
// the action sheet and the letters of avatars.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ChatMessageEntry;

namespace chat {

// The tiles of a message's images: every image up to four; past four, three tiles and a fourth that
// shows the fourth image under "+N" (N = images - 3).
struct ImageTiles {
    int tiles = 0; // tiles drawn
    int more = 0;  // N of the "+N" tile; 0 when none
};
ImageTiles imageTiles(int images);

// The local wall-clock time of an epoch-milliseconds instant, as a time without a zone. The offset
// from UTC is looked up once per quarter hour (every zone's offset is a whole number of quarter hours),
// so a list of thousands of messages asks the system's zone data only a few hundred times.
QDateTime localWallTime(qint64 epochMs);
inline QDate localDate(qint64 epochMs);

// The label of a date separator: "Today", "Yesterday" (the local midnight exactly 24 hours before
// today's), else the date as "MMM dd, yyyy" in the display language.
QString dateLabel(const QDate& date, const QDateTime& now);

// What the action sheet of a bubble offers: nothing for another's bubble, "Copy", and "Delete" when the
// message may still be deleted.
QStringList messageActions(const ChatMessageEntry& entry, const QString& ownName, const QDateTime& now);

// The letter of a sender's avatar: the first character upper-cased, "?" for an empty name.
QString avatarLetter(const QString& sender);
// The letter of the room tile in the app bar: "R" for an empty name.
QString roomTileLetter(const QString& roomTitle);

// The address of a stored file: the path as it stands when it begins with "http", else after the
// storage address.
QString storedAddress(const QString& storageUrl, const QString& path);

inline QDate localDate(qint64 epochMs)
{
    return localWallTime(epochMs).date();
}

} // namespace chat
