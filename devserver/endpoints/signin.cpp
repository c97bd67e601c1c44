// Notes of one record, a page at a time: GET api/getNotes?page=&model=&field=&id=.
#include "write_support.h"

namespace {

using namespace devserver::support;

// Answers a signed-in request with the records of one model whose chosen field equals the given
// id, cut into pages of this size. The filter runs over the whole collection first, because the
// total and the last page are counted from all matches.
constexpr std::int64_t kNotesPerPage = 10;

devserver::Response notes(devserver::Server& server, const devserver::Request& request)
{
    if (!server.store().userByToken(request.bearerToken()))
        return unauthenticated();
    const QString model = request.query.queryItemValue("model");
    const QString field = request.query.queryItemValue("field");
    const QString id = request.query.queryItemValue("id");
    // Missing or non-numeric text converts to 0, which is raised to page 1, as are negative
    // numbers.
    const std::int64_t page = std::max<std::int64_t>(1, request.query.queryItemValue("page").toLongLong());
    if (model.isEmpty() || field.isEmpty())
        return invalid("model and field are required");

    boost::json::array matching;
    const std::string key = field.toStdString();
    // Comparing as text lets a stored 7 and a stored "7" both match id=7. A record without the
    // field never matches, even when id is empty.
    for (const auto& record : server.store().records(model))
        if (const auto* object = record.if_object(); object && object->contains(key) && qtext(object->at(key)) == id)
            matching.push_back(record);

    const auto total = std::int64_t(matching.size());
    // Rounds up: 23 matches give (23 + 9) / 10 = 3 pages. No matches still give one page.
    const std::int64_t lastPage = std::max<std::int64_t>(1, (total + kNotesPerPage - 1) / kNotesPerPage);
    boost::json::array rows;
    // Page 3 of 23 matches copies indexes 20 to 22. Page 4 would start at 30, so its list is
    // empty.
    for (std::int64_t i = (page - 1) * kNotesPerPage; i < std::min(total, page * kNotesPerPage); ++i)
        rows.push_back(matching[std::size_t(i)]);
    return devserver::Response::json(200,
                                     boost::json::object{{"status", true},
                                                         {"data",
                                                          boost::json::object{{"current_page", page},
                                                                              {"data", std::move(rows)},
                                                                              {"last_page", lastPage},
                                                                              {"per_page", kNotesPerPage},
                                                                              {"total", total}}}});
}

const devserver::EndpointSet signin([](devserver::Server& server) {
    server.route("GET", "api/getNotes", [&server](const devserver::Request& request) { return notes(server, request); });
});

} // namespace
