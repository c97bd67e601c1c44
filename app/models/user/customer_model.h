#pragma once
// The customer part of a signed-in user.

#include <boost/json/object.hpp>

#include <QString>

#include <optional>

struct CustomerData {
    std::optional<QString> phone;

    // Checks the ten text-or-null keys of a customer and keeps the phone; none, with the first
    // broken rule in *error, when a key holds another type.
    static std::optional<CustomerData> fromJson(const boost::json::object& json, QString* error = nullptr);
};
