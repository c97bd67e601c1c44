/*
 * Reads an account reply in two layers: UserModel passes the outer object to the shared
 * status-reply reader, while UserData reads the user's own fields through a records::Reader.
 */
#include "models/user/user_model.h"

#include "models/record_reader.h"
#include "models/user/customer_model.h"

namespace user_model {

std::optional<UserData> UserData::fromJson(const boost::json::object& json, QString* error)
{
    return records::read<UserData>(
        [&] {
            const records::Reader r(json);
            UserData user;
            user.id = r.integer("id");
            user.name = r.text("name");
            user.email = r.text("email");
            user.username = r.text("username");
            user.roles = r.list("roles");
            user.organicationName = r.optionalText("organicationName");
            // The image and the customer are read for their checks and then dropped; UserData has
            // no field for them.
            r.optionalText("image");
            r.optionalRecord<CustomerData>("customer");
            return user;
        },
        error);
}

} // namespace user_model

std::optional<UserModel> UserModel::fromJson(const boost::json::object& json, QString* error)
{
    return records::readStatusReply<UserModel>(json, error);
}
