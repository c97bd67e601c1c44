#pragma once
// The small lists every ticket screen loads for itself when it opens: priorities, types, statuses,
// employees, teams and parent tickets. Each answers GET baseUrl + path with an object of id -> name
// ("data" wraps it for types and statuses); only status 200 counts. The result is a choice list of
// {"id", "name"} items in the reply's order, or the object itself as a name map.
//
// A screen's lookup members call load() with one of the Member values below and apply their own rule:
//  - pending (edit forms): the outcome as it is;
//  - catching (filter editor, create forms): loadCatching() writes "Error fetching <noun>: <error>" to
//    the debug console and gives none, so the control keeps what it held;
//  - flagging (list and details screens, priority names): the caller sets its error flag on a refusal
//    and logs the failure text; the name map stays as it was.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// One lookup: where it reads and how it reports a failure.
struct TicketLookupMember {
    const char* path;         // below baseUrl
    bool wrapped = false;     // the object sits under "data"
    const char* failure;      // the error text of a refusal
    const char* noun;         // "Error fetching <noun>: "
    bool printsBody = false;  // the reply body goes to the debug console before the status is read
    bool acceptsList = false; // a JSON list of {"id", "name"} objects is an answer too
    bool cleansIds = false;   // keys pass through cleanId()
};

class TicketLookups {
public:
    using Member = TicketLookupMember;
    static constexpr Member priorities{"getTicketPriority", false, "Failed to load priorities", "priorities"};
    static constexpr Member types{"getTicketTypes", true, "Failed to load types", "types"};
    static constexpr Member statuses{"getTicketStatus", true, "Failed to load status", "status"};
    static constexpr Member employees{"getEmployees", false, "Failed to load users", "employees"};
    static constexpr Member teams{"getTeamNames", false, "Failed to load teams", "teams", true};
    // The edit form's members.
    static constexpr Member editEmployees{"getEmployees", false, "Failed to load employees", "employees"};
    static constexpr Member editTeams{"getTeamNames", false, "Failed to load teams", "teams", true, true};
    static constexpr Member editTypes{"getTicketTypes", true, "Failed to load types", "types", false, false, true};
    static constexpr Member parents{"getParentTicket", false, "Failed to load parents", "parents"};

    struct Outcome {
        boost::json::array items;  // the choice list
        boost::json::object names; // the name map (the object read; empty for a list reply)
        QString error;             // empty on success
        bool refused = false;      // the server answered a status other than 200
        bool ok() const { return error.isEmpty(); }
    };

    // One request with the preference "token" read now. Never throws.
    static QCoro::Task<Outcome> load(QString baseUrl, Member member);
    // The choice list, or none after the debug line of a catching member.
    static QCoro::Task<std::optional<boost::json::array>> loadCatching(QString baseUrl, Member member);

    // A type key trimmed when it has no inner white space; otherwise unchanged.
    static QString cleanId(const QString& key);
    // The name a name map holds for a value (turned into text), or "N/A".
    static QString nameOf(const boost::json::object& names, const QString& id);

    // Every request gives up after this long, which counts as a failure.
    static inline std::chrono::milliseconds timeout{60'000};
};
