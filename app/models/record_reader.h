#pragma once
// Typed reading of a server reply: each read checks the JSON type of one key and stops the reading
// at the first key that breaks its rule. Only the records in this folder use it.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace records {

// The first broken rule of a reading: the key and what it should have held.
class TypeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Reader {
public:
    explicit Reader(const boost::json::object& json)
        : json_(json)
    {
    }

    // Required values: a missing key, null or another JSON type raise TypeError.
    bool boolean(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    QString text(std::string_view key) const;
    boost::json::array list(std::string_view key) const;

    // Optional values: a missing key or null read as none; another JSON type raises TypeError.
    std::optional<QString> optionalText(std::string_view key) const;
    const boost::json::object* optionalObject(std::string_view key) const;

    // An optional nested record, read with its own reading; its broken rule names the outer key too.
    template <class Record>
    std::optional<Record> optionalRecord(std::string_view key) const
    {
        const boost::json::object* nested = optionalObject(key);
        if (!nested)
            return std::nullopt;
        QString error;
        auto record = Record::fromJson(*nested, &error);
        if (!record)
            throw TypeError(std::string(key) + "." + error.toStdString());
        return record;
    }

private:
    const boost::json::value* present(std::string_view key) const; // null when missing or null
    [[noreturn]] void fail(std::string_view key, std::string_view expected) const;

    const boost::json::object& json_;
};

// Runs a reading and turns its TypeError into none, with the reason in *error when asked.
template <class Record, class Read>
std::optional<Record> read(Read&& readRecord, QString* error)
{
    try {
        return readRecord();
    } catch (const TypeError& broken) {
        if (error)
            *error = QString::fromStdString(broken.what());
        return std::nullopt;
    }
}

// Reads the reply shape {status, message, data} into Reply, its data read with the data record's own
// reading.
template <class Reply>
std::optional<Reply> readStatusReply(const boost::json::object& json, QString* error)
{
    return read<Reply>(
        [&] {
            const Reader r(json);
            Reply reply;
            reply.status = r.boolean("status");
            reply.message = r.optionalText("message");
            reply.data = r.optionalRecord<typename decltype(reply.data)::value_type>("data");
            return reply;
        },
        error);
}

} // namespace records
