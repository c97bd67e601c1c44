/*
 * Turns received chat messages into the entries a room shows and the composer's content into the
 * wire form. A received body goes through decode, which first tries a direct base64-to-JSON
 * reading and then a general one that ends in a plain text body, so that unreadable input still
 * shows as text. The accessors read the kept JSON object anew on each call, while parse and
 * pending fix the send time and day once. Stamps are read in the same manner: a strict reader for
 * the usual form, then QDateTime or a decimal integer, and the clock when those fail.
 */
#include "modules/chatV2/chat_message.h"

#include "core/clock.h"
#include "core/json.h"
#include "modules/chatV2/chat_bubble_rules.h"
#include "shared/screen_parts/record_values.h"

#include <boost/json/array.hpp>

#include <array>
#include <cstdint>
#include <string>

#include <QRegularExpression>

namespace {

// A JSON string gives its characters without quotes; any other value is written out by
// json::textOf, so a number or object sent where text is expected still has a form to show. The
// size is passed on, so a zero character inside the string does not cut it short.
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
    // An object counts as a single value here too, so a lone document object is read as a list of
    // one.
    if (!value->is_array()) {
        read(*value);
        return;
    }
    for (const auto& entry : value->get_array())
        if (!entry.is_null())
            read(entry);
}

// "YYYY-MM-DDTHH:MM:SS" with an optional fraction (at most three digits that count, the rest zeros)
// and a zone ("Z", "+HH:MM", "+HHMM"), as the chat server writes its stamps: read without a QDateTime.
// None for any other form, which QDateTime reads.
std::optional<qint64> zonedIsoStamp(std::string_view t)
{
    const auto digits = [&](std::size_t at, std::size_t count, int& out) {
        if (at + count > t.size())
            return false;
        // Holds a partial number when a later character is refused, so the value counts only after
        // a true return.
        out = 0;
        for (std::size_t i = at; i < at + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    // Nineteen characters of date and time plus at least one of zone make 20, so t[19] below is in
    // range; "2024-05-01T10:20:30Z" has exactly that length.
    if (t.size() < 20 || !digits(0, 4, year) || t[4] != '-' || !digits(5, 2, month) || t[7] != '-' || !digits(8, 2, day) || t[10] != 'T' ||
        !digits(11, 2, hour) || t[13] != ':' || !digits(14, 2, minute) || t[16] != ':' || !digits(17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    int ms = 0;
    if (t[at] == '.') {
        ++at;
        const std::size_t from = at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') {
            const std::size_t place = at - from;
            // ".1200" gives 120: three digits build the number and the fourth is a zero that adds
            // nothing. ".1204" is refused for its 4.
            if (place < 3)
                ms = ms * 10 + (t[at] - '0');
            else if (t[at] != '0')
                return std::nullopt; // finer than a millisecond: QDateTime rounds it
            ++at;
        }
        if (at == from)
            return std::nullopt;
        // Scales a short fraction to milliseconds: ".5" has one digit, so 5 is multiplied by ten
        // twice and gives 500.
        for (std::size_t place = at - from; place < 3; ++place)
            ms *= 10;
    }
    int offsetMinutes = 0;
    if (at + 1 == t.size() && t[at] == 'Z') {
        // UTC
    } else if (at < t.size() && (t[at] == '+' || t[at] == '-')) {
        int oh, om;
        // The length is compared first, which keeps t[at + 3] inside the text. Either form must
        // end the text exactly ("+02:00" has six characters, "+0200" five), so anything after the
        // zone refuses the stamp.
        const bool colon = at + 6 == t.size() && t[at + 3] == ':';
        if (!digits(at + 1, 2, oh) || !(colon ? digits(at + 4, 2, om) : at + 5 == t.size() && digits(at + 3, 2, om)))
            return std::nullopt;
        // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210.
        offsetMinutes = (t[at] == '-' ? -1 : 1) * (oh * 60 + om);
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // The digits alone would let 30 February, 25 hours or a second of 60 through.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr qint64 unixEpochDay = 2440588;
    // The offset is taken off because the written time runs ahead of UTC by it:
    // "1970-01-02T01:00:00+01:00" gives one day, plus 3,600,000 for the hour, minus 3,600,000 for
    // the zone, which is 86,400,000.
    return (date.toJulianDay() - unixEpochDay) * 86'400'000 + ((hour * 60 + minute) * 60 + second) * 1000LL + ms - offsetMinutes * 60'000LL;
}

// The usual body: a text of standard base64 (padded) whose bytes are a JSON object. Read straight from
// the bytes; none for anything else, which goes the general way below. The JSON parser takes strict
// UTF-8 only, so an object read here is what the general way reads too.
std::optional<boost::json::object> base64JsonObject(std::string_view text)
{
    // A text that is not empty and whose length divides by four has at least four characters, so
    // the padding loop below can look at the last two without a bounds check.
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    // The six bits each letter of the alphabet stands for; -1 for any other character. Read four letters at a time
    // (a room opens with thousands of messages).
    static constexpr std::array<signed char, 256> sextets = [] {
        std::array<signed char, 256> values{};
        values.fill(-1);
        for (int i = 0; i < 26; ++i) {
            values[std::size_t('A' + i)] = static_cast<signed char>(i);
            values[std::size_t('a' + i)] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            values[std::size_t('0' + i)] = static_cast<signed char>(52 + i);
        values[std::size_t('+')] = 62;
        values[std::size_t('/')] = 63;
        return values;
    }();
    // Up to two "=" at the end, and nothing else after the letters.
    std::size_t padding = 0;
    // A third "=" stays among the letters, where the table gives -1 and the text is refused.
    while (padding < 2 && text[text.size() - 1 - padding] == '=')
        ++padding;
    const std::size_t letters = text.size() - padding;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::string decoded(text.size() / 4 * 3, '\0');
    char* out = decoded.data();
    const std::size_t whole = letters / 4 * 4;
    for (std::size_t at = 0; at < whole; at += 4) {
        const int a = sextets[in[at]], b = sextets[in[at + 1]], c = sextets[in[at + 2]], d = sextets[in[at + 3]];
        // A -1 has its sign bit set and OR keeps it, so one test covers the four letters.
        if ((a | b | c | d) < 0)
            return std::nullopt;
        // "TWFu" has the values 19, 22, 5 and 46, which join to the 24 bits of the three bytes
        // "Man".
        const auto bits = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
        *out++ = char(bits >> 16);
        *out++ = char(bits >> 8 & 0xFF);
        *out++ = char(bits & 0xFF);
    }
    // The last group's letters before its "=": three give two bytes, two give one.
    if (letters > whole) {
        // "e30=" comes here with whole = 0 and the values 30, 55 and 52, which give the two bytes
        // "{}". With two "=" the third place holds padding instead of a letter, so it counts as
        // zero bits.
        const int a = sextets[in[whole]], b = sextets[in[whole + 1]], c = padding == 1 ? sextets[in[whole + 2]] : 0;
        if ((a | b | c) < 0)
            return std::nullopt;
        const auto bits = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6;
        *out++ = char(bits >> 16);
        if (padding == 1)
            *out++ = char(bits >> 8 & 0xFF);
    }
    decoded.resize(std::size_t(out - decoded.data()));
    auto parsed = json::parse(std::string_view(decoded));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return std::move(parsed->get_object());
}

} // namespace

// Each of the four keys is set, null standing for an absent audio, photo or document.
// boost::json::object keeps the order of insertion, so moving one of these blocks changes the
// bytes encode() writes.
ChatMessageBody ChatMessageBody::make(std::optional<QString> audio, const QStringList& photos, const QList<Document>& documents,
                                      const QString& text)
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
        // Written under the keys documents() looks up first, so a body read back gives the same
        // addresses and names.
        for (const auto& d : documents)
            list.push_back(boost::json::object{{"fileUrl", d.url.toStdString()}, {"fileName", d.name.toStdString()}});
        body.fields["document"] = std::move(list);
    }
    body.fields["text"] = text.toStdString();
    return body;
}

// Each step falls to the next without an error to the caller. Take "aGk=": the direct reading gets
// "hi", finds no JSON object and gives none; the general reading decodes it again, fails to parse
// it and keeps {"text": "hi"}.
ChatMessageBody ChatMessageBody::decode(const boost::json::value* message)
{
    ChatMessageBody body;
    if (!message || message->is_null()) {
        body.fields["text"] = "";
        return body;
    }
    if (message->is_string())
        if (auto object = base64JsonObject(std::string_view(message->get_string()))) {
            body.fields = std::move(*object);
            return body;
        }
    const QString form = textForm(*message);
    const auto decoded = decodeBase64Text(form);
    if (!decoded) {
        body.fields["text"] = form.toStdString();
        return body;
    }
    auto parsed = json::parse(decoded->toUtf8());
    if (!parsed || !parsed->is_object()) {
        body.fields["text"] = decoded->toStdString();
        return body;
    }
    body.fields = std::move(parsed->get_object());
    return body;
}

QString ChatMessageBody::encode() const
{
    // Base64 is plain ASCII, so reading the bytes as Latin-1 changes nothing.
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
    // An empty string still counts as a voice path; none stands for a missing key or null.
    const auto* value = fields.if_contains("audio");
    if (!value || value->is_null())
        return std::nullopt;
    return textForm(*value);
}

// Gives one address for each entry visited, which keeps the length equal to photoCount(); the
// bubble layout indexes this list by a number worked out from that count.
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
            // The name is what follows the last slash: "files/7/report.pdf" shows as "report.pdf",
            // and a text without a slash is its own name.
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
    // Walks the entries by the same rule as photos(), so nulls are left out of both.
    forEachEntry(fields, "photo", [&](const boost::json::value&) { ++count; });
    return count;
}

int ChatMessageBody::documentCount() const
{
    int count = 0;
    forEachEntry(fields, "document", [&](const boost::json::value&) { ++count; });
    return count;
}

// Integers are taken as epoch milliseconds. "1714558830000" has neither "-" nor "T" and is read as
// a decimal, while "-5" counts as a date for its "-", fails as one and gives now. Null, a fraction
// or a list gives now as well.
qint64 chatTimestamp(const boost::json::value& value)
{
    if (value.is_int64())
        return value.get_int64();
    if (value.is_uint64())
        return qint64(value.get_uint64());
    if (value.is_string()) {
        if (const auto stamp = zonedIsoStamp(std::string_view(value.get_string())))
            return *stamp;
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
    // Reads createdAt anew, so for a value that cannot be read the result moves with the clock,
    // while sentAt keeps the first answer.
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
    // The clock fills in for a missing key: a null "created_at" is kept as null, and timestamp()
    // then gives now.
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
    // Stored as an integer, so timestamp() gives exactly sentAt for this entry.
    entry.createdAt = entry.sentAt;
    entry.isOptimistic = true;
    return entry;
}

bool canDeleteChatMessage(const ChatMessageEntry& entry, const QString& ownName, const QDateTime& now)
{
    if (entry.username != ownName || !entry.hasId() || entry.isPending())
        return false;
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - entry.timestamp();
    // 15 minutes 59 seconds is 959,000 ms, which divides to 15 and still passes; 960,000 ms gives
    // 16 and does not.
    return elapsedMs / 60'000 <= 15; // whole minutes, truncated toward zero; the future counts as new
}

std::int64_t chatRoomNumber(const QString& roomIdText)
{
    bool ok = false;
    const qint64 n = roomIdText.toLongLong(&ok, 10);
    return ok ? n : 0;
}
