/*
 * Reads loosely typed server values under fixed rules: flags in several spellings, Base64 text,
 * and the stored file of an upload reply. FlagField remembers the value as it was read, so that an
 * untouched flag goes back unchanged. The Base64 and upload readers answer with none as soon as a
 * rule is broken, so a caller does not get partial data.
 */
#include "shared/screen_parts/record_values.h"

#include "core/json.h"

#include <QStringDecoder>

// ---- Flags ------------------------------------------------------------------------------------------

bool isFlagSet(const boost::json::value* value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    // Boost.JSON keeps signed, unsigned and real numbers as separate kinds, so 1 and 1.0 need
    // their own tests.
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    if (value->is_double())
        return value->get_double() == 1.0;
    if (const auto* text = value->if_string())
        return *text == "1" || *text == "true";
    return false;
}

bool isFlagSet(const boost::json::object& record, const char* key)
{
    return isFlagSet(record.if_contains(key));
}

FlagField::FlagField(const boost::json::object& record, const char* key, Wire wire)
    : wire_(wire)
{
    const auto* value = record.if_contains(key);
    // Both start equal, so changed() is false until the user's choice differs, and false again
    // once it is switched back.
    initial_ = checked_ = isFlagSet(value);
    if (value)
        read_ = json::toBytes(*value);
}

boost::json::value FlagField::value() const
{
    // A flag read as "1" goes back as the text "1" while unchanged; once cleared it is sent as 0
    // or false, by the wire form. An absent key left read_ empty and takes the wire form too.
    if (!changed() && !read_.isEmpty()) {
        if (auto read = json::parse(read_))
            return std::move(*read);
    }
    if (wire_ == Wire::Boolean)
        return checked_;
    return checked_ ? 1 : 0;
}

// ---- Base64 text bodies ----------------------------------------------------------------------------

std::optional<QString> decodeBase64Text(const QString& encoded)
{
    // Refuses unpadded input: "Zg==" has four characters and goes on, "Zg" does not.
    if (encoded.isEmpty() || encoded.size() % 4 != 0)
        return std::nullopt;
    bool standard = false;
    bool urlSafe = false;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c == u'=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return std::nullopt; // "=" only at the end
        if (c == u'+' || c == u'/')
            standard = true;
        else if (c == u'-' || c == u'_')
            urlSafe = true;
        else if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return std::nullopt;
    }
    // "Z===" has a valid length but three padding characters. Mixing "+" or "/" with "-" or "_"
    // belongs to neither alphabet; a text with none of the four decodes as standard.
    if (padding > 2 || (standard && urlSafe))
        return std::nullopt;
    const auto options = (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) | QByteArray::AbortOnBase64DecodingErrors;
    // The loop has let ASCII alone through, so toLatin1 loses nothing.
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), options);
    if (!decoded)
        return std::nullopt;
    // Strict UTF-8: a malformed sequence is an error, not a replacement character. A byte order mark is a
    // character of the text like any other (QString::fromUtf8 would drop one at the start).
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // decode() converts when its result is assigned to the QString, so hasError() must be asked
    // after this line.
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// ---- Stored file of an upload -------------------------------------------------------------------------

namespace {

// Takes the value by copy or move so that the object can be moved out. The text
// "{\"file\":\"a/b.pdf\"}" is unwrapped once; `nested` marks that step and stops a second one.
// Whatever is returned holds a non-empty text under "file".
std::optional<boost::json::object> storedObject(boost::json::value value, bool nested)
{
    if (auto* object = value.if_object()) {
        const auto* path = object->if_contains("file");
        if (!path || !path->is_string() || path->get_string().empty())
            return std::nullopt;
        return std::move(*object);
    }
    if (const auto* text = value.if_string()) {
        if (text->empty())
            return std::nullopt;
        if (!nested) {
            // A text that itself holds a JSON object is read as that object.
            if (auto inner = json::parse(std::string_view(*text)); inner && inner->is_object())
                return storedObject(std::move(*inner), true);
        }
        // A plain path such as "a/b.pdf" gets the same shape as an object reply.
        return boost::json::object{{"file", *text}};
    }
    return std::nullopt;
}

} // namespace

std::optional<boost::json::object> readStoredFile(const QByteArray& body)
{
    auto value = json::parse(body);
    if (!value)
        return std::nullopt;
    return storedObject(std::move(*value), false);
}

std::optional<QString> readStoredPath(const QByteArray& body)
{
    const auto stored = readStoredFile(body);
    if (!stored)
        return std::nullopt;
    // at() would throw for a missing key; storedObject returns no object without "file".
    return json::textOf(stored->at("file"));
}
