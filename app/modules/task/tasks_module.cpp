/*
 * Fills the route registry with the task, schedule, timesheet and time-off screens, one factory
 * per route name. A factory receives the route's JSON argument, turns it into what the screen's
 * constructor takes and returns a new screen. The task edit form is the exception: it is
 * registered with the edit forms, and its route only looks it up there by name.
 */
#include "modules/task/tasks_module.h"

#include "core/route_args.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "shared/forms/edit_forms.h"
#include "modules/task/task_details_screen.h"
#include "modules/task/task_form.h"
#include "modules/task/task_view_screen.h"
#include "modules/schedule/schedule_view_screen.h"
#include "modules/timeoff/new_availability_request_screen.h"
#include "modules/timesheet/timesheet_view_screen.h"

namespace tasks {

void registerModule()
{
    routes::registerFactory(route::TaskViewScreen, [](const boost::json::value&) { return new TaskViewScreen; });
    // Opened by name with a record, or an empty map: empty texts and "N/A".
    routes::registerFactory(route::TaskDetailsScreen,
                            [](const boost::json::value& record) { return new TaskDetailsScreen(routes::args::record(record)); });
    // The argument is a map with "record", "subtasks" and "owners", unlike the task details route,
    // whose argument is the record itself. Without an "owners" text the screen gets "N/A".
    routes::registerFactory(route::TaskProjectDetailsScreen, [](const boost::json::value& arguments) {
        return new TaskProjectDetailsScreen(routes::args::object(arguments, "record"), routes::args::array(arguments, "subtasks"),
                                            routes::args::text(arguments, "owners", QStringLiteral("N/A")));
    });
    // The name given here is the one the route below passes to openEdit, so the two must stay the
    // same.
    forms::registerEditForm({.name = route::EditTaskScreen.text(),
                             .model = QStringLiteral("Task"),
                             .open = [](boost::json::object record) { return new EditTaskScreen(std::move(record)); },
                             .sent = EditTaskScreen::sendRules()});
    routes::registerFactory(route::EditTaskScreen, [](const boost::json::value& record) {
        return forms::openEdit(route::EditTaskScreen.text(), routes::args::record(record));
    });
    routes::registerFactory(route::CreateTaskScreen, [](const boost::json::value& arguments) {
        // A subtask form has its project as "parent".
        const auto* parent = routes::args::find(arguments, "parent");
        // A missing "parent", or one that is not an object, opens the form for a task without a
        // project.
        return new CreateTaskScreen(parent && parent->is_object() ? std::optional<boost::json::object>(parent->get_object())
                                                                  : std::nullopt);
    });
    routes::registerFactory(route::ScheduleViewScreen, [](const boost::json::value&) { return new ScheduleViewScreen; });
    routes::registerFactory(route::TimesheetViewScreen, [](const boost::json::value&) { return new TimesheetViewScreen; });
    routes::registerFactory(route::NewAvailabilityRequestScreen,
                            [](const boost::json::value&) { return new NewAvailabilityRequestScreen; });
}

} // namespace tasks
