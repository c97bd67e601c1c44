#pragma once
// Vendors and services: vendors and their invoices, the service catalogue and service contacts.

namespace vendors {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace vendors
