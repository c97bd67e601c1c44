/*
 * Reads a customer JSON object into a CustomerData inside the lambda given to records::read, which
 * also receives the error pointer.
 */
#include "models/user/customer_model.h"

#include "models/record_reader.h"

std::optional<CustomerData> CustomerData::fromJson(const boost::json::object& json, QString* error)
{
    return records::read<CustomerData>(
        [&] {
            const records::Reader r(json);
            // Read for its check; the value is dropped.
            r.optionalText("organization_name");
            auto phone = r.optionalText("phone");
            for (const char* key : {"unit", "address", "city", "country", "prov", "postal", "fax", "ext"})
                r.optionalText(key);
            return CustomerData{std::move(phone)};
        },
        error);
}
