/*
 * Holds the one CacheEvents object, built on the first call.
 */
#include "core/cache_events.h"

CacheEvents& CacheEvents::instance()
{
    static CacheEvents events;
    return events;
}
