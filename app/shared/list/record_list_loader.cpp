#include "shared/list/record_list_loader.h"

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "core/cache_events.h"
#include "Api/api_request.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <vector>
#include <QTimer>

namespace {

// The list screens' status rule: 200 and 300 show rows or the empty view, anything else the error.
bool isSuccess(int statusCode)
{
    return statusCode == ApiResult::ok || statusCode == ApiResult::otherStatus;
}

} // namespace

RecordListLoader::RecordListLoader(Options options, QObject* parent)
    : QObject(parent)
    , token(api::storedToken())
    , options_(std::move(options))
    , model_(new RecordListModel(this))
{
    // A write that names its changed rows (the change log) touches those rows alone.
    connect(&CacheEvents::instance(), &CacheEvents::rowsChanged, this, [this](const QString& key, const RowChanges& changes) {
        if (isLoading_ || hasError_ || following_ || options_.arrange)
            return; // a sorted list places rows by reading its pages again
        const int page = loadedPage(key);
        if (page > 0 && applyRowChanges(page, key, changes))
            appliedKey_ = key;
    });
    connect(&CacheEvents::instance(), &CacheEvents::stored, this, [this](const QString& key) {
        if (key == appliedKey_) {
            appliedKey_.clear();
            return;
        }
        if (isLoading_ || hasError_ || following_ || loadedPage(key) < 0)
            return;
        following_ = true;
        // Once the writer has finished its round of writes.
        QTimer::singleShot(0, this, [this, key] { followCache(key); });
    });
}

RecordListLoader::~RecordListLoader() = default;

QString RecordListLoader::dataKey(int page) const
{
    return options_.dataKey ? options_.dataKey(page) : ListDataKey(options_.model, filterId_, page);
}

int RecordListLoader::loadedPage(const QString& key) const
{
    for (int page = options_.paging ? 1 : page_; page <= page_; ++page)
        if (key == dataKey(page))
            return page;
    return -1;
}

bool RecordListLoader::holdsRowOnAnotherPage(int page, const RowChanges& changes) const
{
    if (!options_.paging || page_ < 2)
        return false;
    QSet<QString> named(changes.removed.cbegin(), changes.removed.cend());
    for (const auto& [id, position] : changes.upserted)
        named.insert(id);
    if (named.isEmpty())
        return false;
    for (int other = 1; other <= page_; ++other) {
        const auto entry = other == page ? nullptr : HiveService::shared(dataKey(other));
        if (const boost::json::array* rows = entry ? ModuleEntry::rows(*entry) : nullptr)
            for (const auto& row : *rows)
                if (const auto* record = row.if_object();
                    record && record->contains("id") && named.contains(json::textOf(record->at("id"))))
                    return true;
    }
    return false;
}

bool RecordListLoader::applyRowChanges(int page, const QString& key, const RowChanges& changes)
{
    // A row that moved between the loaded pages would leave with the page it left, or stay where the
    // page it came to found it: every loaded page is read again instead.
    if (holdsRowOnAnotherPage(page, changes))
        return false;
    // The page as stored now, shared with the store: read without a copy.
    const auto entry = HiveService::shared(key);
    const boost::json::array* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
    if (!rows)
        return false;
    const auto keyAt = [rows](std::size_t position) {
        const auto* record = (*rows)[position].if_object();
        const auto* id = record ? record->if_contains("id") : nullptr;
        return id && !id->is_null() ? json::textOf(*id) : QString();
    };
    // Rows changed in place first, while every row is where the views last placed it; then the rows
    // that went, then the new ones.
    std::vector<std::pair<int, std::shared_ptr<const boost::json::object>>> added;
    for (const auto& [id, position] : changes.upserted) {
        if (position < 0 || std::size_t(position) >= rows->size() || !(*rows)[std::size_t(position)].is_object())
            continue;
        std::shared_ptr<const boost::json::object> record(entry, &(*rows)[std::size_t(position)].get_object());
        if (const int row = model_->rowOfKey(id); row >= 0)
            model_->changeRecord(row, std::move(record));
        else
            added.emplace_back(position, std::move(record));
    }
    model_->removeKeys(changes.removed);
    std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [position, record] : added) {
        // A new row goes after the nearest earlier row of its page that is shown, else before the
        // nearest later one, else at the start of the first page or the end of the rows shown.
        int at = -1;
        for (std::size_t before = std::size_t(position); before-- > 0 && at < 0;)
            if (const int row = model_->rowOfKey(keyAt(before)); row >= 0)
                at = row + 1;
        for (std::size_t after = std::size_t(position) + 1; after < rows->size() && at < 0; ++after)
            at = model_->rowOfKey(keyAt(after));
        if (at < 0)
            at = page == (options_.paging ? 1 : page_) ? 0 : model_->rowCount();
        model_->insertRecord(at, record);
    }
    if (!changes.isEmpty())
        emit changed();
    return true;
}

bool RecordListLoader::succeeded(int statusCode) const
{
    return options_.failureShowsEmpty || isSuccess(statusCode);
}

QCoro::Task<ApiResult> RecordListLoader::read(int page)
{
    if (options_.canRead && !options_.canRead()) {
        ApiResult nothing;
        nothing.statusCode = ApiResult::ok;
        co_return nothing;
    }
    const RecordMap query = options_.query ? options_.query(page) : ListQuery::list(options_.model, page).toMap();
    // The loader may be gone when the answer comes: nothing of it is touched after the wait.
    const auto arrange = options_.arrange;
    const bool anyStatus = options_.failureShowsEmpty;
    auto request = CrudApi::getData(dataKey(page), query, token, work);
    ApiResult result = co_await request;
    if (arrange && (anyStatus || isSuccess(result.statusCode)))
        arrange(result.data);
    co_return result;
}

bool RecordListLoader::hasCachedPage() const
{
    if (options_.arrange || (options_.canRead && !options_.canRead()))
        return false;
    const auto entry = HiveService::shared(dataKey(options_.paging ? 1 : page_));
    return entry && ModuleEntry::rows(*entry);
}

QCoro::Task<> RecordListLoader::fetchData()
{
    return fetchFirst(options_.reloadKeepsRows);
}

QCoro::Task<> RecordListLoader::reload()
{
    return fetchFirst(true);
}

QCoro::Task<> RecordListLoader::fetchFirst(bool keepShown)
{
    QPointer<RecordListLoader> self(this);
    const quint64 mine = ++generation_;
    const int page = options_.paging ? 1 : page_;
    // A cached page shows as stored, its records shared with the store: no copy, no request.
    if (!options_.arrange && (!options_.canRead || options_.canRead())) {
        const QString key = dataKey(page);
        const auto entry = HiveService::shared(key);
        if (const boost::json::array* rows = entry ? ModuleEntry::rows(*entry) : nullptr) {
            CrudApi::keepRegistered(key, work);
            page_ = page;
            atEnd_ = false;
            isLoading_ = false;
            isLoadingMore_ = false;
            hasError_ = false;
            reloading_ = false;
            model_->setRows(entry, *rows);
            emit reloaded();
            emit changed();
            co_return;
        }
    }
    // A read shows the loading state until its answer, since the rows on screen answer an earlier read
    // (another saved filter, the list before a record was created); a read that keeps them (a refresh)
    // leaves the loaded rows, or the empty list, shown meanwhile. A first load has nothing to keep.
    const bool keepRows = keepShown && !isLoading_ && !hasError_;
    reloading_ = keepRows;
    if (keepRows ? isLoadingMore_ : (!isLoading_ || isLoadingMore_ || hasError_)) {
        isLoading_ = !keepRows;
        isLoadingMore_ = false;
        hasError_ = false;
        emit changed();
    }
    auto request = read(page);
    ApiResult result = co_await request;
    if (!self || mine != generation_)
        co_return; // a later fetch took over
    reloading_ = false;
    page_ = page;
    atEnd_ = false;
    isLoading_ = false;
    isLoadingMore_ = false;
    hasError_ = !succeeded(result.statusCode);
    if (hasError_)
        model_->clear();
    else
        model_->setRows(std::move(result.data));
    emit reloaded();
    emit changed();
}

QCoro::Task<> RecordListLoader::loadMore()
{
    // While a reload keeps the rows, the next page would follow pages the answer replaces.
    if (!options_.paging || isLoading_ || isLoadingMore_ || hasError_ || atEnd_ || reloading_)
        co_return;
    QPointer<RecordListLoader> self(this);
    const quint64 mine = generation_;
    const int next = page_ + 1;
    isLoadingMore_ = true;
    emit changed();
    auto request = read(next);
    ApiResult result = co_await request;
    if (!self || mine != generation_)
        co_return;
    isLoadingMore_ = false;
    if (!succeeded(result.statusCode)) {
        hasError_ = true;
        model_->clear();
    } else if (!isSuccess(result.statusCode) || result.data.empty()) {
        atEnd_ = true;
    } else {
        page_ = next;
        // A row an earlier page holds too (it moved down, and that page is not refetched yet) shows once,
        // where and as the earlier page has it, as a read of the loaded pages again shows it.
        boost::json::array rows;
        for (auto& row : result.data) {
            const auto* record = row.if_object();
            const auto* id = record ? record->if_contains("id") : nullptr;
            if (!id || id->is_null() || model_->rowOfKey(json::textOf(*id)) < 0)
                rows.push_back(std::move(row));
        }
        model_->appendRows(std::move(rows));
    }
    emit changed();
}

QCoro::Task<> RecordListLoader::followCache(QString)
{
    QPointer<RecordListLoader> self(this);
    const quint64 mine = generation_;
    const int last = page_;
    const int first = options_.paging ? 1 : last;
    boost::json::array rows;
    // A row that an earlier page holds too (it moved up, and the page it left is not refetched yet)
    // shows once, where the earlier page has it, as loadMore() shows it.
    QSet<QString> earlier;
    for (int page = first; page <= last; ++page) {
        auto request = read(page);
        ApiResult result = co_await request;
        if (!self)
            co_return;
        if (mine != generation_ || page_ != last || !succeeded(result.statusCode)) {
            following_ = false;
            co_return;
        }
        QSet<QString> ids;
        for (auto& row : result.data) {
            const auto* record = row.if_object();
            const auto* id = record ? record->if_contains("id") : nullptr;
            const QString key = id && !id->is_null() ? json::textOf(*id) : QString();
            if (!key.isEmpty() && earlier.contains(key))
                continue;
            ids.insert(key);
            rows.push_back(std::move(row));
        }
        earlier.unite(ids);
    }
    following_ = false;
    model_->setRows(std::move(rows));
    emit changed();
}
