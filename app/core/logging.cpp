/*
 * Holds the definitions behind categories declared in the header, so that sources logging through
 * one of these names share a single category object.
 */
#include "core/logging.h"

Q_LOGGING_CATEGORY(lcCore, "quenridge.core")
Q_LOGGING_CATEGORY(lcHttp, "quenridge.http")
Q_LOGGING_CATEGORY(lcStores, "quenridge.stores")
Q_LOGGING_CATEGORY(lcSync, "quenridge.sync")
Q_LOGGING_CATEGORY(lcUi, "quenridge.ui")
Q_LOGGING_CATEGORY(lcShell, "quenridge.shell")
Q_LOGGING_CATEGORY(lcNotifications, "quenridge.notifications")
Q_LOGGING_CATEGORY(lcChat, "quenridge.chat")
Q_LOGGING_CATEGORY(lcFaxSms, "quenridge.faxsms")
