/*
 * Turns the JSON of a sign-in reply into typed records. LoginModel::fromJson reads the outer
 * status, message and data, and the data goes through UserData::fromJson; a broken rule in either
 * gives none and the reason.
 */
#include "models/login_model.h"

#include "models/record_reader.h"

std::optional<UserData> UserData::fromJson(const boost::json::object& json, QString* error)
{
    return records::read<UserData>(
        [&] {
            const records::Reader r(json);
            UserData user;
            // Read in this order, so that the first broken rule is the one reported.
            user.id = r.integer("id");
            user.name = r.text("name");
            user.email = r.text("email");
            user.username = r.text("username");
            user.phone = r.optionalText("phone");
            user.roles = r.list("roles");
            user.rolesName = r.list("roles_name");
            user.image = r.optionalText("image");
            user.lang = r.optionalText("lang");
            user.token = r.text("token");
            // No customer is accepted, but one that breaks its own rules fails the whole user.
            user.customer = r.optionalRecord<CustomerData>("customer");
            user.organizationName = r.optionalText("organizationName");
            user.permissions = r.list("permissions");
            user.slug = r.optionalText("slug");
            user.prefix = r.optionalText("prefix");
            return user;
        },
        error);
}

std::optional<LoginModel> LoginModel::fromJson(const boost::json::object& json, QString* error)
{
    // Nested errors carry their path: a user without a token is reported as "data.token: expected
    // text, found missing".
    return records::readStatusReply<LoginModel>(json, error);
}
