// Shift and break controls of staff users: the state of each user's shift and the four actions that
// move it. Customers have no shifts.
#include "write_support.h"

#include <QHash>

#include <memory>

namespace {

using boost::json::object;
using devserver::Request;
using devserver::Response;
using namespace devserver::support;

// Keeps one shift state per bearer token in memory and serves it over a status route plus one POST
// route for each row of the actions table. A POST passes the staff check, then the break check
// where it applies, then the comparison with the row's starting state, and only then stores the
// new state. The handlers share one state table, so a status request sees the last action made
// with the same token.
enum class Shift { Off, OnShift, OnBreak };

struct Action {
    const char* path;
    Shift from;
    Shift to;
    const char* refusal;
};

// Each row is one permitted move, and a request in any other state gets the row's refusal. Ending
// a shift during a break is refused because the state is then OnBreak, not OnShift.
constexpr Action actions[] = {
    {"api/start-shift", Shift::Off, Shift::OnShift, "A shift is already running."},
    {"api/start-break", Shift::OnShift, Shift::OnBreak, "A break can only start during a shift."},
    {"api/end-break", Shift::OnBreak, Shift::OnShift, "There is no break to end."},
    {"api/end-shift", Shift::OnShift, Shift::Off, "There is no shift to end, or a break is still running."},
};

// Each flag is true when that action is not allowed now.
object statusOf(Shift shift)
{
    return object{
        {"start_shift_disabled", shift != Shift::Off},
        {"start_break_disabled", shift != Shift::OnShift},
        {"end_break_disabled", shift != Shift::OnBreak},
        {"end_shift_disabled", shift != Shift::OnShift},
    };
}

static devserver::EndpointSet shifts([](devserver::Server& server) {
    // Shared ownership keeps the table alive after this setup function returns, since every
    // handler holds a copy of the pointer.
    auto states = std::make_shared<QHash<QString, Shift>>(); // by bearer token
    devserver::Store* store = &server.store();

    // The signed-in staff user's token, or the refusal to answer.
    auto staffToken = [store](const Request& request) -> std::variant<QString, Response> {
        const QString token = request.bearerToken();
        // Null also covers a user record without a "data" object, so that case answers 401 too.
        const object* data = caller(*store, request);
        if (!data)
            return unauthenticated();
        if (isCustomer(*data))
            return Response::json(403, object{{"message", "Customers have no shifts."}});
        return token;
    };

    server.route("GET", "api/shift-status", [states, staffToken](const Request& request) {
        auto who = staffToken(request);
        if (auto* refusal = std::get_if<Response>(&who))
            return *refusal;
        return Response::json(200, statusOf(states->value(std::get<QString>(who), Shift::Off)));
    });

    for (const Action& action : actions) {
        server.route("POST", QString::fromLatin1(action.path), [states, staffToken, action](const Request& request) {
            auto who = staffToken(request);
            if (auto* refusal = std::get_if<Response>(&who))
                return *refusal;
            // Only the start of a break needs a body, and this check runs before the state check.
            // A break_id sent as the text "5" is refused, the number 5 passes.
            if (action.from == Shift::OnShift && action.to == Shift::OnBreak) {
                const auto body = request.json();
                const auto* fields = body ? body->if_object() : nullptr;
                const auto* breakId = fields ? fields->if_contains("break_id") : nullptr;
                if (!breakId || !breakId->is_int64())
                    return Response::json(422, object{{"message", "The break id field is required."}});
            }
            const QString& token = std::get<QString>(who);
            // A token that has not acted yet has no entry and counts as Off.
            if (states->value(token, Shift::Off) != action.from)
                return Response::json(422, object{{"message", action.refusal}});
            states->insert(token, action.to);
            return Response::json(200, object{{"message", "Done."}, {"data", statusOf(action.to)}});
        });
    }
});

} // namespace
