#pragma once
// Fax and SMS: fax and SMS conversations, their filters and the send-fax and send-SMS actions.

namespace faxsms {

// Adds the module's screens to the route registry. Called once at start, before the first screen.
void registerModule();

} // namespace faxsms
