#pragma once
// Tasks and time: tasks and projects, task filters, schedule, timesheets and time-off requests.

namespace tasks {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace tasks
