#pragma once
// The chat message body (the "message" field of the chat protocol) and one message of an open room
// as the room keeps it. Data only: no widgets.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The content of a chat message: {"audio", "photo", "document", "text"}. Keys missing from a
// received body stay missing; extra keys are ignored.
struct ChatMessageBody {
    struct Document {
        QString url;
        QString name;
    };

    boost::json::object fields;

    // The body the composer writes: keys in the order audio, photo, document, text; empty lists
    // are written as null.
    static ChatMessageBody make(std::optional<QString> audio, const QStringList& photos, const QList<Document>& documents,
                                const QString& text);
    // Reads a received "message" value: null gives an empty text; text that is not strict base64 of
    // UTF-8 gives the body {"text": that text}; decoded text that is not a JSON object gives
    // {"text": the decoded text}; otherwise the object.
    static ChatMessageBody decode(const boost::json::value* message);

    // Wire form: compact JSON, UTF-8, standard base64 with padding.
    QString encode() const;
    // "msginfo" of every sent message: the base64 of "{}".
    static QString emptyInfo();

    QString text() const;                 // "text" as text; empty when missing or null
    std::optional<QString> audio() const; // the voice path; none when missing or null
    QStringList photos() const;           // image addresses or storage paths, nulls skipped
    QList<Document> documents() const;    // documents with their display names, nulls skipped
    int photoCount() const;               // photos().size(), without making the list
    int documentCount() const;            // documents().size(), without making the list
};

// One message of an open room.
struct ChatMessageEntry {
    QString username; // "Unknown" when the server sent none
    ChatMessageBody message;
    boost::json::value createdAt;     // as received; epoch milliseconds of parsing when absent
    boost::json::value updatedAt;     // as received; null on a pending entry
    boost::json::value id;            // null when absent and on a pending entry
    std::optional<bool> isOptimistic; // set on pending entries: true, false once confirmed
    // Read once when the entry is made (parse, pending): the list is ordered by these and draws its
    // times and date separators from them, without reading "created_at" again.
    qint64 sentAt = 0;  // timestamp() at the moment the entry was made
    qint64 sentDay = 0; // the local date of sentAt, as a Julian day
    // The open room's key of this entry's drawing; a new one whenever its content changes.
    quint64 rowKey = 0;

    bool hasId() const { return !id.is_null(); }
    bool isPending() const { return isOptimistic.value_or(false); }
    // Epoch milliseconds of "created_at": an integer as it stands; a text with "-" or "T" as an
    // ISO-8601 date-time (local time without a zone); other text as a decimal integer; anything that
    // fails to parse gives now.
    qint64 timestamp() const;

    // An entry built from a server message.
    static ChatMessageEntry parse(const boost::json::object& serverMessage);
    // A pending entry of the own user: created now, no id.
    static ChatMessageEntry pending(const QString& ownName, ChatMessageBody body);
};

// Epoch milliseconds of a timestamp value (see ChatMessageEntry::timestamp).
qint64 chatTimestamp(const boost::json::value& value);

// The delete rule: the own user's confirmed message with an id, whose whole minutes since it was sent
// (truncated toward zero) are at most 15; a timestamp in the future counts as new.
bool canDeleteChatMessage(const ChatMessageEntry& entry, const QString& ownName, const QDateTime& now);

// The room id as frames carry it: the text as a decimal integer, 0 when it is not one.
std::int64_t chatRoomNumber(const QString& roomIdText);
