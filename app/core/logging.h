#pragma once
// The console's logging categories, one per area (QT_LOGGING_RULES="quenridge.http.debug=false" …).

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCore)          // quenridge.core: state holders, routes, the session
Q_DECLARE_LOGGING_CATEGORY(lcHttp)          // quenridge.http: requests and replies
Q_DECLARE_LOGGING_CATEGORY(lcStores)        // quenridge.stores: preferences and document stores
Q_DECLARE_LOGGING_CATEGORY(lcSync)          // quenridge.sync: lists kept in step with the server
Q_DECLARE_LOGGING_CATEGORY(lcUi)            // quenridge.ui: shared components and styles
Q_DECLARE_LOGGING_CATEGORY(lcShell)         // quenridge.shell: start-up, sign-in, home, account pages
Q_DECLARE_LOGGING_CATEGORY(lcNotifications) // quenridge.notifications: the drawer, push and local notices
Q_DECLARE_LOGGING_CATEGORY(lcChat)          // quenridge.chat: the chat connection and screens
Q_DECLARE_LOGGING_CATEGORY(lcFaxSms)        // quenridge.faxsms: the fax and SMS screens
Q_DECLARE_LOGGING_CATEGORY(lcCustomers)     // quenridge.customers: customers, their invoices and portal tickets
Q_DECLARE_LOGGING_CATEGORY(lcTickets)       // quenridge.tickets: tickets, their notes and attachments
Q_DECLARE_LOGGING_CATEGORY(lcLeads)         // quenridge.leads: leads and quotes
Q_DECLARE_LOGGING_CATEGORY(lcTasks)         // quenridge.tasks: tasks, schedules, timesheets and time off
Q_DECLARE_LOGGING_CATEGORY(lcVendors)       // quenridge.vendors: vendors, services and service contacts
Q_DECLARE_LOGGING_CATEGORY(lcStaff)         // quenridge.staff: employees and teams
