#pragma once
// The shared types of the module cache: the answer of a list read, the body of a list fetch with its
// filter criteria, the keys of cached pages, the cached page entry and the registry of cached pages.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// The answer of a list read, given instead of an error. "data" is an empty list unless statusCode is
// 200.
struct ApiResult {
    static constexpr int ok = 200;
    static constexpr int otherStatus = 300; // the server answered another status, or nothing usable was cached
    static constexpr int failed = 400;      // malformed entry or reply, time-out, no connection, other error

    int statusCode = failed;
    boost::json::array data;

    static ApiResult failure(int statusCode) { return {statusCode, {}}; }
    // {"data", "statusCode"}
    RecordMap toMap() const;
};

// One criterion of a list fetch: the rows whose field `attribute` holds one of the texts in `value`.
struct FilterCriterion {
    QStringList value;
    QString attribute;

    // A child list's criterion on its parent: {"value": [parent id], "attribute": "customer_id"}.
    static FilterCriterion parent(const QString& attribute, const QString& parentId);
    RecordMap toMap() const;
};

// The body of a list fetch ("fetchData"). Lists that are none are not sent.
struct ListQuery {
    QString model;
    int page = 1;
    std::optional<boost::json::array> filters; // of FilterCriterion maps
    std::optional<boost::json::array> sorting;
    std::optional<boost::json::array> search;
    std::optional<boost::json::array> period;

    // A top-level list page: "model" and "page", and, with a saved filter active, each of the four lists
    // of its "filter" object that is not empty.
    static ListQuery list(const QString& model, int page, const RecordMap* savedFilter = nullptr);
    // A child list: all six members, filtered on the parent, the other three lists empty.
    static ListQuery child(const QString& model, int page, const QString& parentAttribute, const QString& parentId);

    RecordMap toMap() const;
};

// The key of a cached top-level list page: model + "F" + saved filter id ("0" when none) + "P" + page,
// "TicketF0P1".
QString ListDataKey(const QString& model, const QString& filterId, int page);
// The key of a cached child list page: child model + "ModelId" + parent attribute with a capital first
// letter + parent id + "P" + page, "CustomerNoteModelIdCustomer_id12P1".
QString ChildDataKey(const QString& childModel, const QString& parentAttribute, const QString& parentId, int page);
// Whether the page key belongs to exactly this model: "<Model>F<filter>P<page>", "<Model>ModelId…" or
// a key form of the model's own. "TicketNoteModelIdTicket_id2P1" begins with "Ticket" but holds notes.
bool isPageOf(const QString& dataKey, const QString& model);

// The value stored under a page key: a map whose "data" is the server's page object, whose own "data" is
// the list of rows. Readers use only "data"."data".
struct ModuleEntry {
    // The rows of an entry; nullptr when the entry does not have that shape.
    static const boost::json::array* rows(const boost::json::value& entry);
    static boost::json::array* rows(boost::json::value& entry);
    // {"data": page, "lastUpdated": lastUpdated}, the page's rows without their "password" keys.
    static RecordMap make(boost::json::value page, boost::json::value lastUpdated);
    // Removes the "password" key of every row of an entry: no password is ever cached.
    static void dropPasswords(boost::json::value& entry);
};

// The box key of the registry of cached pages: a list of module maps {"dataKey", "lastUpdated"}. The
// same key may be listed more than once until a refresh removes the duplicates.
inline constexpr const char* listModules = "listModules";

// A registry entry: {"dataKey": key, "lastUpdated": none}.
RecordMap moduleMap(const QString& dataKey);
// The "dataKey" of a module map as text; empty when absent or not text.
QString dataKeyOf(const boost::json::value& module);
