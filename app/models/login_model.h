#pragma once
// The reply of the sign-in request, read and checked.

#include "models/user/customer_model.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <cstdint>
#include <optional>

// The signed-in user. Holds the bearer token: never log or show a whole record.
struct UserData {
    std::int64_t id = 0;
    QString name;
    QString username;
    std::optional<QString> phone;
    QString email;
    std::optional<QString> image;
    std::optional<QString> lang;
    boost::json::array roles;
    boost::json::array rolesName;
    boost::json::array permissions;
    QString token;
    std::optional<CustomerData> customer;
    std::optional<QString> organizationName;
    std::optional<QString> slug;
    std::optional<QString> prefix;

    static std::optional<UserData> fromJson(const boost::json::object& json, QString* error = nullptr);
};

struct LoginModel {
    bool status = false;
    std::optional<QString> message;
    std::optional<UserData> data;

    // None, with the first broken rule in *error, when the reply does not have the sign-in shape.
    static std::optional<LoginModel> fromJson(const boost::json::object& json, QString* error = nullptr);
};
