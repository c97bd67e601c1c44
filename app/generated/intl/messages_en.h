#pragma once

#include "generated/intl/message_table.h"

namespace intl::messages_en {

// The English message table.
struct MessageLookup {
    static const MessageTable& instance();
};

} // namespace intl::messages_en
