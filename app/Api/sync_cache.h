#pragma once
// Keeps the module cache up to date from the server's change log: removes deleted rows from the cached
// pages and refetches the pages of the models that changed. All static.

#include "core/cache_events.h"
#include "core/json.h"
#include "core/session_work.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

class SyncCache {
public:
    // A change-log reply made ready to apply.
    struct PreparedChanges {
        using Deletions = std::vector<std::pair<QString, QStringList>>; // model -> deleted ids as texts

        QString lastCreatedAt;             // the reply's "last_sync_time"
        Deletions deletedEventModels;      // in order of each model's first deletion
        QStringList notDeletedEventModels; // models of every other event, each once
        Deletions changedEventIds;         // model -> ids of its other events, in order
        bool status = false;               // false: the reply could not be prepared
    };

    // For one deleted model: the cached pages of that model and the ids to remove from them.
    struct ModulesWithIds {
        QStringList dataKeys;
        QStringList ids;
    };
    using DeletionPairs = std::vector<std::pair<QString, ModulesWithIds>>; // keyed by lower-case model

    // One whole run over the module maps ({"dataKey", "lastUpdated"}). Besides them, the check's
    // changes are applied to every page of the registry, and a page that a deletion left short of rows
    // that follow it is refetched with the later pages of its list in the run's one refetch. The
    // change-log cursor never moves past a change the cache has not applied: an answered check moves
    // it once the run has stored (or owes) what the check told, to the reply's "last_sync_time" when it
    // is a readable date, else to a time the server gave (never the computer's clock); a reply that
    // cannot be applied (no boolean "has_changes", an event that is not a map, ...) is logged once and
    // every given and registered page is refetched. An outage (api::isOutage) is not a bad page: a run
    // whose refetch meets one keeps the cursor, changes no page and sends nothing more, and after a
    // refusal of the check that says the server is busy (api::isBusy) the run asks for nothing more. A
    // set the server refuses in its own JSON is asked for page by page (at least once in every three
    // runs that meet one); a page refused alone while others were answered keeps its cached rows, is
    // owed (kept in the store until sign-out) and is asked for, with every such page, in one request of
    // every later run until answered. The registry is never changed here. Answers the error of a reply
    // without a boolean "has_changes" (the caller logs it), none otherwise; the run stores nothing once
    // the session of `work` ended.
    static QCoro::Task<std::optional<QString>> loadModulesData(boost::json::array modules, session::Work work);

    // The change log since the stored "last_sync_time" (the current UTC time when none is stored), or
    // {"has_changes": false, "updated_models": []} on any failure.
    static QCoro::Task<RecordMap> checkUpdatesSince();
    static PreparedChanges prepareModels(const RecordMap& reply);
    // The cached pages of exactly each deleted model (the keys "<Model>F…P…", "<Model>ModelId…" and the
    // key forms of screens' own pages, such as the time-off calendar's "EmployeeAvailabilityFormDate…";
    // not those of a model whose name merely begins with it) with its ids.
    static DeletionPairs getModulesWithIds(const PreparedChanges::Deletions& deletions, const boost::json::array& modules);
    // Removes the ids from the cached pages: every page that holds one is written, all in one store
    // transaction (a page without any is left alone). True once the pages are in the file.
    static QCoro::Task<bool> removeIdsFromModules(DeletionPairs pairs, session::Work work);
    // What a refetched page (its rows) changes against the entry cached before it: the rows with the
    // change log's ids, the rows that came into or left the page, and the rows that differ from their
    // cached copy (changed after the check read its log). None when it cannot be told by id (no entry
    // before, a row without an id): listeners then read the page again.
    static std::optional<RowChanges> rowChanges(const boost::json::value* before, const boost::json::array& after,
                                                const QStringList& changedIds);
    // The module maps whose "dataKey" begins with any of the model names.
    static boost::json::array getChangedModules(const QStringList& changedModels, const boost::json::array& modules);
    // "getDataForChangedModels": [{"dataKey", "data"}], or [{"statusCode", "dataKey": "", "data": [],
    // "eTag": ""}].
    static QCoro::Task<boost::json::array> getDataForChangedModels(boost::json::array modules);

    // Time-outs of the check and of the refetch; tests shorten them.
    static inline std::chrono::milliseconds checkTimeout{60'000};
    static inline std::chrono::milliseconds refetchTimeout{20'000};
};
