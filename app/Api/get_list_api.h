#pragma once
// The small lookup lists that forms fill their pickers from and screens translate ids with. Each call
// turns one JSON object of the server into a list of LookupItem maps, one per key in the reply's order,
// and gives an empty list on any failure; only a refused burst is shown to the user.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// {"id", "name"}; {"code", "name"} for languages; {"id", "username"} for chat users.
using LookupItem = boost::json::object;

class GetListApi {
public:
    // The API base (preference "link" + "api/") and the bearer token (preference "token", "" when
    // none), both read at each call, so a new sign-in is used at once.
    static QString url();
    static QString token();

    // Each takes the calling screen, on which a refused burst is shown.
    static QCoro::Task<boost::json::array> getChatClients(QWidget* context);
    static QCoro::Task<boost::json::array> fetchLanguages(QWidget* context);
    static QCoro::Task<boost::json::array> getEmployees(QWidget* context);
    static QCoro::Task<boost::json::array> getRoles(QWidget* context);
    static QCoro::Task<boost::json::array> getTypesTask(QWidget* context);
    static QCoro::Task<boost::json::array> getStatusTask(QWidget* context);
    static QCoro::Task<boost::json::array> getParentsTask(QWidget* context);
    static QCoro::Task<boost::json::array> getPrioritiesTask(QWidget* context);
    static QCoro::Task<boost::json::array> fetchProvinces(QWidget* context, QString countryCode);
};
