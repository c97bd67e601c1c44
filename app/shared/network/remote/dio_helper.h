#pragma once
// The account client: posts a JSON body with the bearer token and the user's language to the tenant's
// API. Only the account calls "deleteUser" and "updateLang" use it.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

struct DioResponse {
    // True for every status below 500; false for a status of 500 or more, no connection or another
    // failure (error says what happened).
    bool ok = false;
    int statusCode = 0;
    boost::json::value data; // the body as JSON; a text when it is not JSON; null when empty
    QString error;
};

class DioHelper {
public:
    // baseUrl: the tenant's API address, ending with "/" (see startBaseUrl).
    explicit DioHelper(QString baseUrl);

    // Makes this the process-wide client. False when the base address is not absolute with a host.
    QCoro::Task<bool> init();

    // POSTs data as JSON to the API address followed by path (no leading "/"), with the headers
    // "Content-Type", "lang" (the preference) and "Authorization" ("Bearer " + token). The API address
    // is the preference "link" at the time of the call followed by "api/"; the address given at start
    // when "link" is absent.
    static QCoro::Task<DioResponse> postData(boost::json::object data, QString token, QString path);

    // The address rule of start-up: the preference "link" (or the build's default link) and "api/".
    static QString startBaseUrl();
    // The base address of the process-wide client; empty before init.
    static QString baseUrl();

private:
    QString baseUrl_;
};
