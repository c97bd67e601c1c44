#include "shared/list/record_list_loader.h"

#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "core/cache_events.h"
#include "shared/list/record_list_model.h"
#include "shared/local/cache_helper.h"

#include <QPointer>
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
    , token(CacheHelper::getString(QStringLiteral("token")).value_or(QString()))
    , options_(std::move(options))
    , model_(new RecordListModel(this))
{
    connect(&CacheEvents::instance(), &CacheEvents::stored, this, [this](const QString& key) {
        if (isLoading_ || hasError_ || following_)
            return;
        const int first = options_.paging ? 1 : page_;
        for (int page = first; page <= page_; ++page) {
            if (key == dataKey(page)) {
                following_ = true;
                // Once the writer has finished its round of writes.
                QTimer::singleShot(0, this, [this, key] { followCache(key); });
                return;
            }
        }
    });
}

RecordListLoader::~RecordListLoader() = default;

QString RecordListLoader::dataKey(int page) const
{
    return options_.dataKey ? options_.dataKey(page) : ListDataKey(options_.model, filterId_, page);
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
    auto request = CrudApi::getData(dataKey(page), query, token);
    ApiResult result = co_await request;
    if (arrange && (anyStatus || isSuccess(result.statusCode)))
        arrange(result.data);
    co_return result;
}

QCoro::Task<> RecordListLoader::fetchData()
{
    QPointer<RecordListLoader> self(this);
    const quint64 mine = ++generation_;
    const int page = options_.paging ? 1 : page_;
    // Every read shows the loading state until its answer: the rows on screen answer an earlier read
    // (another saved filter, the list before a record was created).
    if (!isLoading_ || isLoadingMore_ || hasError_) {
        isLoading_ = true;
        isLoadingMore_ = false;
        hasError_ = false;
        emit changed();
    }
    auto request = read(page);
    ApiResult result = co_await request;
    if (!self || mine != generation_)
        co_return; // a later fetch took over
    page_ = page;
    atEnd_ = false;
    isLoading_ = false;
    isLoadingMore_ = false;
    hasError_ = !succeeded(result.statusCode);
    model_->setRows(hasError_ ? boost::json::array() : result.data);
    emit reloaded();
    emit changed();
}

QCoro::Task<> RecordListLoader::loadMore()
{
    if (!options_.paging || isLoading_ || isLoadingMore_ || hasError_ || atEnd_)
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
        model_->appendRows(result.data);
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
    for (int page = first; page <= last; ++page) {
        auto request = read(page);
        ApiResult result = co_await request;
        if (!self)
            co_return;
        if (mine != generation_ || page_ != last || !succeeded(result.statusCode)) {
            following_ = false;
            co_return;
        }
        for (auto& row : result.data)
            rows.push_back(std::move(row));
    }
    following_ = false;
    model_->setRows(rows);
    emit changed();
}
