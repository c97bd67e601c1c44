#pragma once
// Customers: list, details, forms, notes, service lines and the customer's own invoices.

namespace customers {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace customers
