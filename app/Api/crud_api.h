#pragma once
// The generic server calls of the module screens, all static. Every call builds its address from the
// preference "link" at the call and answers its failures as values; none throws.

#include "Api/api_types.h"

#include <qcoro/qcorotask.h>

#include <chrono>

class CrudApi {
public:
    // ---- Module cache reads ---------------------------------------------------------------------

    // One page of rows under `dataKey`: from the cache when it holds the page, without a request;
    // otherwise the page is registered, brought in by the change-log synchroniser or, failing that, by
    // a list fetch with `query` (a ListQuery map), and read back from the cache.
    static QCoro::Task<ApiResult> getData(QString dataKey, RecordMap query, QString token);
    // Whether the cache holds the key.
    static QCoro::Task<bool> useCache(QString dataKey);
    // The list fetch: stores the reply under `dataKey`, registers the key and answers the reply with
    // "statusCode" 200 added; on failure an ApiResult map with 300 or 400.
    static QCoro::Task<RecordMap> index(RecordMap query, QString dataKey, QString token);
    // Asks the server which of the module maps changed, fetches those pages, stores them and registers
    // their keys (duplicates of the registry removed).
    static QCoro::Task<> loadModulesData(boost::json::array modules);
    // "isModulesUpdated": the module maps whose pages changed, or [{"statusCode", "dataKey": ""}].
    static QCoro::Task<boost::json::array> getChangedModules(boost::json::array modules);
    // "getModulesData": [{"dataKey", "data", "lastUpdated"}], or [{"statusCode", "dataKey": "", "data": [],
    // "eTag": ""}].
    static QCoro::Task<boost::json::array> getDataModules(boost::json::array modules);

    // Time-out of "fetchData", "isModulesUpdated" and "getModulesData"; tests shorten it.
    static inline std::chrono::milliseconds cacheTimeout{60'000};
};
