#include "modules/chatV2/chat_message.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/chat_bubble_rules.h"
#include "shared/screen_parts/record_values.h"

#include <boost/json/array.hpp>

#include <QRegularExpression>

namespace {

QString textForm(const boost::json::value& value)
{
    return value.is_string() ? QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size())) : json::textOf(value);
}

// A single value is read as a one-element list; null gives no list.
template <typename Read>
void forEachEntry(const boost::json::object& fields, std::string_view key, Read read)
{
    const auto* value = fields.if_contains(key);
    if (!value || value->is_null())
        return;
    if (!value->is_array()) {
        read(*value);
        return;
    }
    for (const auto& entry : value->get_array())
        if (!entry.is_null())
            read(entry);
}

} // namespace

ChatMessageBody ChatMessageBody::make(std::optional<QString> audio, const QStringList& photos,
                                      const QList<Document>& documents, const QString& text)
{
    ChatMessageBody body;
    body.fields["audio"] = audio ? boost::json::value(audio->toStdString()) : boost::json::value();
    if (photos.isEmpty()) {
        body.fields["photo"] = nullptr;
    } else {
        boost::json::array list;
        for (const auto& photo : photos)
            list.push_back(boost::json::value(photo.toStdString()));
        body.fields["photo"] = std::move(list);
    }
    if (documents.isEmpty()) {
        body.fields["document"] = nullptr;
    } else {
        boost::json::array list;
        for (const auto& d : documents)
            list.push_back(boost::json::object{{"fileUrl", d.url.toStdString()}, {"fileName", d.name.toStdString()}});
        body.fields["document"] = std::move(list);
    }
    body.fields["text"] = text.toStdString();
    return body;
}

ChatMessageBody ChatMessageBody::decode(const boost::json::value* message)
{
    ChatMessageBody body;
    if (!message || message->is_null()) {
        body.fields["text"] = "";
        return body;
    }
    const QString form = textForm(*message);
    const auto decoded = decodeBase64Text(form);
    if (!decoded) {
        body.fields["text"] = form.toStdString();
        return body;
    }
    const auto parsed = json::parse(decoded->toUtf8());
    if (!parsed || !parsed->is_object()) {
        body.fields["text"] = decoded->toStdString();
        return body;
    }
    body.fields = parsed->get_object();
    return body;
}

QString ChatMessageBody::encode() const
{
    return QString::fromLatin1(json::toBytes(fields).toBase64());
}

QString ChatMessageBody::emptyInfo()
{
    return QStringLiteral("e30=");
}

QString ChatMessageBody::text() const
{
    const auto* value = fields.if_contains("text");
    return !value || value->is_null() ? QString() : textForm(*value);
}

std::optional<QString> ChatMessageBody::audio() const
{
    const auto* value = fields.if_contains("audio");
    if (!value || value->is_null())
        return std::nullopt;
    return textForm(*value);
}

QStringList ChatMessageBody::photos() const
{
    QStringList out;
    forEachEntry(fields, "photo", [&](const boost::json::value& entry) {
        if (entry.is_object())
            if (const auto* url = entry.get_object().if_contains("imageUrl")) {
                out.append(textForm(*url));
                return;
            }
        out.append(textForm(entry));
    });
    return out;
}

QList<ChatMessageBody::Document> ChatMessageBody::documents() const
{
    QList<Document> out;
    forEachEntry(fields, "document", [&](const boost::json::value& entry) {
        if (entry.is_string()) {
            const QString url = textForm(entry);
            out.append({url, url.section(QLatin1Char('/'), -1)});
        } else if (entry.is_object()) {
            const auto& o = entry.get_object();
            const auto* url = o.if_contains("fileUrl");
            const auto* name = o.if_contains("fileName");
            if (!name)
                name = o.if_contains("name");
            out.append({url ? textForm(*url) : textForm(entry), name ? textForm(*name) : QStringLiteral("Document")});
        } else {
            out.append({textForm(entry), QStringLiteral("Document")});
        }
    });
    return out;
}

int ChatMessageBody::photoCount() const
{
    int count = 0;
    forEachEntry(fields, "photo", [&](const boost::json::value&) { ++count; });
    return count;
}

int ChatMessageBody::documentCount() const
{
    int count = 0;
    forEachEntry(fields, "document", [&](const boost::json::value&) { ++count; });
    return count;
}

qint64 chatTimestamp(const boost::json::value& value)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64())
        return qint64(value.get_uint64());
    if (value.is_string()) {
        const QString form = textForm(value);
        if (form.contains(QLatin1Char('-')) || form.contains(QLatin1Char('T'))) {
            const QDateTime at = QDateTime::fromString(form, Qt::ISODateWithMs);
            if (at.isValid())
                return at.toMSecsSinceEpoch();
        } else {
            bool ok = false;
            const qint64 ms = form.toLongLong(&ok, 10);
            if (ok)
                return ms;
        }
    }
    return Clock::nowUtc().toMSecsSinceEpoch();
}

qint64 ChatMessageEntry::timestamp() const
{
    return chatTimestamp(createdAt);
}

ChatMessageEntry ChatMessageEntry::parse(const boost::json::object& m)
{
    ChatMessageEntry entry;
    const auto* username = m.if_contains("username");
    entry.username = username && !username->is_null() ? textForm(*username) : QStringLiteral("Unknown");
    entry.message = ChatMessageBody::decode(m.if_contains("message"));
    const qint64 now = Clock::nowUtc().toMSecsSinceEpoch();
    const auto* created = m.if_contains("created_at");
    entry.createdAt = created ? *created : boost::json::value(now);
    const auto* updated = m.if_contains("updated_at");
    entry.updatedAt = updated ? *updated : boost::json::value(now);
    if (const auto* id = m.if_contains("id"))
        entry.id = *id;
    entry.sentAt = entry.timestamp();
    entry.sentDay = chat::localDate(entry.sentAt).toJulianDay();
    return entry;
}

ChatMessageEntry ChatMessageEntry::pending(const QString& ownName, ChatMessageBody body)
{
    ChatMessageEntry entry;
    entry.username = ownName;
    entry.message = std::move(body);
    entry.sentAt = Clock::nowUtc().toMSecsSinceEpoch();
    entry.sentDay = chat::localDate(entry.sentAt).toJulianDay();
    entry.createdAt = entry.sentAt;
    entry.isOptimistic = true;
    return entry;
}

bool canDeleteChatMessage(const ChatMessageEntry& entry, const QString& ownName, const QDateTime& now)
{
    if (entry.username != ownName || !entry.hasId() || entry.isPending())
        return false;
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - entry.timestamp();
    return elapsedMs / 60'000 <= 15; // whole minutes, truncated toward zero; the future counts as new
}

std::int64_t chatRoomNumber(const QString& roomIdText)
{
    bool ok = false;
    const qint64 n = roomIdText.toLongLong(&ok, 10);
    return ok ? n : 0;
}
