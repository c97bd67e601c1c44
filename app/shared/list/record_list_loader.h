#pragma once
// Loads the pages of a module list through CrudApi::getData into a RecordListModel and keeps them up to
// date, with the status rule of the list screens:
//  - 200 and 300 are success: the rows, or the empty view for none; any other status is an error
//    (the screen shows components::rateLimitDialog); `isLoading` from every fetchData() until its
//    answer (another saved filter or a created record shows the loading state, not the earlier rows),
//    unless Options::reloadKeepsRows keeps what a loaded list shows until the answer replaces it.
//    reload() (the refresh action) always keeps it: only a first load shows the loading state.
//  - Only the latest fetch counts: a fetch started while another runs supersedes it, and the earlier
//    answer is dropped whenever it arrives.
//  - Paging (Options::paging): fetchData() loads page 1; loadMore() fetches page + 1 and appends its
//    rows (a row an earlier page holds too stays once, as that page has it); an empty page ends paging
//    until the next fetchData().
//  - A read answers the page as cached when it ends (CrudApi::getData reads it back), so a store of the
//    page while it loads, a sync's included, is in its rows. When the change log rewrites a loaded page
//    in the cache, the rows follow it: the rows it names (CacheEvents::rowsChanged) change, come or go
//    alone; any other write of a loaded page, and one that moves rows between loaded pages, is read
//    again (every loaded page) and followed row by row.
//
//     RecordListLoader loader({.model = "Customer", .paging = true});
//     connect(&loader, &RecordListLoader::changed, screen, &Screen::rebuild);
//     loader.fetchData();                 // without waiting; also the refresh action
//     view->setModel(loader.model());     // or a RecordSearchProxy over it

#include "core/json.h"
#include "core/session_work.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class RecordListModel;
struct ApiResult;
struct RowChanges;

class RecordListLoader final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString model;       // server model: the list body's "model" and the key's prefix
        bool paging = false; // loadMore() fetches further pages
        // The body of a page's fetch; none: {"page", "model"} (ListQuery::list without a saved filter).
        std::function<RecordMap(int page)> query;
        // The cache key of a page; none: ListDataKey(model, filter id, page).
        std::function<QString(int page)> dataKey;
        // False: nothing can be read (a missing parent id): no request, no rows.
        std::function<bool()> canRead;
        // Puts a read page's rows in the order to show (a sort).
        std::function<void(boost::json::array& rows)> arrange;
        // Lists that show no error: a failed read shows as an empty list, never as an error.
        bool failureShowsEmpty = false;
        // Every read once a page has been put in leaves the rows (or the empty list) and the loaded
        // state as they are until its answer replaces them; false: the loading state shows meanwhile,
        // except for reload().
        bool reloadKeepsRows = false;
    };

    explicit RecordListLoader(Options options, QObject* parent = nullptr);
    ~RecordListLoader() override;

    RecordListModel* model() const { return model_; }
    // Replaces the body of a page's fetch (Options::query); used from the next fetch on.
    void setQuery(std::function<RecordMap(int page)> query) { options_.query = std::move(query); }

    // The saved filter whose pages are read ("0": none); the key of a page is ListDataKey(model,
    // filterId, page). Call fetchData() after changing it.
    void setFilterId(const QString& filterId) { filterId_ = filterId; }
    const QString& filterId() const { return filterId_; }
    QString dataKey(int page) const;

    int page() const { return page_; }
    bool isLoading() const { return isLoading_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    bool hasError() const { return hasError_; }
    // The rows loaded so far are every row there is (an empty page came back).
    bool atEnd() const { return atEnd_; }
    // The bearer token; read from the preference "token" when the loader is made.
    QString token;
    const session::Work work = session::Work::now(); // the session the loader was made in: its reads store for it only

    // Loads the first page (the current one without paging) in place of the loaded rows.
    QCoro::Task<> fetchData();
    // The same read for the refresh action: once a page has been put in, what it shows stays, in the
    // loaded state, until the answer replaces it; before that, as fetchData().
    QCoro::Task<> reload();
    // Whether fetchData() would show a cached page at once (no request).
    bool hasCachedPage() const;
    // Appends the next page; does nothing while a page loads (a kept reload too), after an error or at
    // the end.
    QCoro::Task<> loadMore();

signals:
    // Any of the flags above changed (rows signal through the model).
    void changed();
    // fetchData() put a new first page in place (not sent for further pages or cache updates).
    void reloaded();

private:
    QCoro::Task<> fetchFirst(bool keepShown);
    QCoro::Task<> followCache(QString key);
    // The loaded page stored under the key; -1 when none.
    int loadedPage(const QString& key) const;
    // Brings the rows of a loaded page up to date by the rows a write named; false when the page
    // cannot be read that way (it is then read again).
    bool applyRowChanges(int page, const QString& key, const RowChanges& changes);
    // Whether another loaded page holds, as cached now, a row that the write of this page names: the
    // row moved between pages.
    bool holdsRowOnAnotherPage(int page, const RowChanges& changes) const;
    QCoro::Task<ApiResult> read(int page);
    bool succeeded(int statusCode) const;

    Options options_;
    RecordListModel* model_;
    QString filterId_ = QStringLiteral("0");
    int page_ = 1;
    bool isLoading_ = true;
    bool isLoadingMore_ = false;
    bool hasError_ = false;
    bool atEnd_ = false;
    bool reloading_ = false; // a read that keeps the rows shown has not answered yet
    quint64 generation_ = 0; // bumped by every fetch; an answer of an older one is dropped
    bool following_ = false;
    QString appliedKey_; // the page whose rows were changed by name: its `stored` needs no reading
};
