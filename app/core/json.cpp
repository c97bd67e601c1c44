/*
 * Wraps Boost.JSON: parsing that answers none on malformed text, writing, plain-text rendering and
 * typed lookups in objects. Two kinds of text come out: serialize and toBytes write real JSON,
 * while textOf and stdTextOf write readable text that cannot be parsed back in general. The typed
 * lookups answer none or null both for a missing key and for a value of another kind, so a caller
 * cannot tell the two apart.
 */
#include "core/json.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/serializer.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace json {

std::optional<boost::json::value> parse(std::string_view text)
{
    boost::json::error_code ec;
    // The overload with an error code reports malformed or empty text through ec instead of
    // throwing.
    boost::json::value value = boost::json::parse(text, ec);
    if (ec)
        return std::nullopt;
    return value;
}

std::optional<boost::json::value> parse(const QByteArray& text)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())));
}

std::string serialize(const boost::json::value& value)
{
    return boost::json::serialize(value);
}

QByteArray toBytes(const boost::json::value& value)
{
    // Written straight into the bytes: a page of thousands of rows is not built in a string of its own
    // first and then copied, which would stream its megabytes through memory twice more.
    boost::json::serializer writer;
    // The serializer keeps only a pointer, so the value must stay alive and unchanged until the
    // loop ends.
    writer.reset(&value);
    QByteArray text;
    text.resize(4096);
    qsizetype length = 0;
    while (!writer.done()) {
        // Grows only when full, so read has room to write on every pass. An output of 10000 bytes
        // takes the buffer from 4096 to 8192 to 16384.
        if (length == text.size())
            text.resize(text.size() * 2); // not filled; a large block grows without a copy where it can
        length += qsizetype(writer.read(text.data() + length, std::size_t(text.size() - length)).size());
    }
    // Cuts off the unwritten tail, whose bytes were never set.
    text.resize(length);
    return text;
}

namespace {

void appendReal(std::string& out, double d)
{
    // NaN and the infinities come first because to_chars would spell them "nan" and "inf".
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-Infinity" : "Infinity";
        return;
    }
    char buffer[64];
    // The limit keeps the digits well within the buffer: 1e20 is written out in full with ".0",
    // while 1e21 falls through and becomes "1e+21".
    if (d == std::trunc(d) && std::fabs(d) < 1e21) {
        // Whole reals keep their ".0" (5.0 stays "5.0", not "5").
        const int n = std::snprintf(buffer, sizeof buffer, "%.0f", d);
        out.append(buffer, std::size_t(n));
        out += ".0";
        return;
    }
    // Writes the shortest digits that read back as the same double, so 0.1 stays "0.1". That takes
    // at most 24 characters, which is why ec can be ignored.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    (void)ec;
    out.append(buffer, end);
}

void appendText(std::string& out, const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        out += "null";
        break;
    case boost::json::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        break;
    case boost::json::kind::int64:
        out += std::to_string(value.get_int64());
        break;
    case boost::json::kind::uint64:
        out += std::to_string(value.get_uint64());
        break;
    case boost::json::kind::double_:
        appendReal(out, value.get_double());
        break;
    case boost::json::kind::string:
        // Strings go in without quotes or escapes, nested ones too: {"a":[1,"b"]} becomes {a: [1,
        // b]}.
        out.append(value.get_string().data(), value.get_string().size());
        break;
    case boost::json::kind::array: {
        out += '[';
        bool first = true;
        for (const auto& element : value.get_array()) {
            if (!first)
                out += ", ";
            first = false;
            appendText(out, element);
        }
        out += ']';
        break;
    }
    case boost::json::kind::object: {
        out += '{';
        bool first = true;
        for (const auto& entry : value.get_object()) {
            if (!first)
                out += ", ";
            first = false;
            out.append(entry.key().data(), entry.key().size());
            out += ": ";
            appendText(out, entry.value());
        }
        out += '}';
        break;
    }
    }
}

} // namespace

std::string stdTextOf(const boost::json::value& value)
{
    std::string out;
    appendText(out, value);
    return out;
}

QString textOf(const boost::json::value& value)
{
    // A string is converted straight from its own bytes, without a std::string in between.
    if (value.is_string()) {
        const auto& s = value.get_string();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    return QString::fromStdString(stdTextOf(value));
}

const boost::json::value* find(const boost::json::object& object, std::string_view key)
{
    return object.if_contains(key);
}

QString textAt(const boost::json::object& object, std::string_view key)
{
    // A missing key and a JSON null both give a null QString; any other kind is rendered as text.
    const auto* value = object.if_contains(key);
    return value && !value->is_null() ? textOf(*value) : QString();
}

QString textOr(const boost::json::value* value, const QString& fallback)
{
    if (!value || value->is_null())
        return fallback;
    const QString text = textOf(*value);
    // An empty string counts as no value, but 0 and false have text ("0", "false") and are kept.
    return text.isEmpty() ? fallback : text;
}

QString textOr(const boost::json::object& object, std::string_view key, const QString& fallback)
{
    return textOr(object.if_contains(key), fallback);
}

std::optional<QString> string(const boost::json::object& object, std::string_view key)
{
    if (const auto* v = object.if_contains(key))
        return asString(*v);
    return std::nullopt;
}

std::optional<std::int64_t> integer(const boost::json::object& object, std::string_view key)
{
    // Stricter than toInteger: a real such as 5.0 or a string such as "5" gives none.
    if (const auto* v = object.if_contains(key)) {
        if (v->is_int64())
            return v->get_int64();
        if (v->is_uint64() && v->get_uint64() <= std::uint64_t(INT64_MAX))
            return std::int64_t(v->get_uint64());
    }
    return std::nullopt;
}

std::optional<double> real(const boost::json::object& object, std::string_view key)
{
    if (const auto* v = object.if_contains(key)) {
        // Integers are accepted too; beyond 2^53 the conversion may round them.
        if (v->is_double())
            return v->get_double();
        if (v->is_int64())
            return double(v->get_int64());
        if (v->is_uint64())
            return double(v->get_uint64());
    }
    return std::nullopt;
}

std::optional<bool> boolean(const boost::json::object& object, std::string_view key)
{
    if (const auto* v = object.if_contains(key); v && v->is_bool())
        return v->get_bool();
    return std::nullopt;
}

const boost::json::object* object(const boost::json::object& object, std::string_view key)
{
    // The pointer leads into the caller's object, so it holds only while that object lives and is
    // not changed.
    if (const auto* v = object.if_contains(key))
        return v->if_object();
    return nullptr;
}

const boost::json::array* array(const boost::json::object& object, std::string_view key)
{
    if (const auto* v = object.if_contains(key))
        return v->if_array();
    return nullptr;
}

std::optional<std::int64_t> toInteger(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::int64:
        return value.get_int64();
    case boost::json::kind::uint64:
        if (value.get_uint64() <= std::uint64_t(INT64_MAX))
            return std::int64_t(value.get_uint64());
        return std::nullopt;
    case boost::json::kind::double_: {
        const double d = value.get_double();
        // The bound lies just below 2^63 (about 9.223e18), so the cast cannot overflow. 5.0 gives
        // 5 and 5.5 gives none; NaN fails because it never equals itself.
        if (d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return std::int64_t(d);
        return std::nullopt;
    }
    case boost::json::kind::string: {
        const auto& s = value.get_string();
        std::int64_t out = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole string must be the number: "42" gives 42, "12a" stops at the "a" and gives
        // none, as do " 42", "+42" and a number too large for 64 bits.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty())
            return out;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> asString(const boost::json::value& value)
{
    if (const auto* s = value.if_string())
        return QString::fromUtf8(s->data(), qsizetype(s->size()));
    return std::nullopt;
}

boost::json::value toJson(const QString& text)
{
    // The bytes need a name of their own because the view below points into them while the JSON
    // string copies them.
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

} // namespace json
