#pragma once
// The reply of the account calls that return the user, read and checked.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <cstdint>
#include <optional>

namespace user_model {

struct UserData {
    std::int64_t id = 0;
    QString name;
    QString username;
    QString email;
    boost::json::array roles;
    std::optional<QString> organicationName;

    static std::optional<UserData> fromJson(const boost::json::object& json, QString* error = nullptr);
};

} // namespace user_model

struct UserModel {
    bool status = false;
    std::optional<QString> message;
    std::optional<user_model::UserData> data;

    // None, with the first broken rule in *error, when the reply does not have this shape.
    static std::optional<UserModel> fromJson(const boost::json::object& json, QString* error = nullptr);
};
