#pragma once
// Leads and quotes: leads with saved filters, lead forms and notes, quotes and their forms.

namespace leads {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace leads
