#pragma once
// Tickets: staff and customer-portal tickets, saved ticket filters, image and video viewers.

namespace tickets {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace tickets
