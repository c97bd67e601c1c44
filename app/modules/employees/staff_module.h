#pragma once
// Staff: employees and their notes, teams and the signed-in employee's teams.

namespace staff {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace staff
