#include "Api/sync_cache.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "core/clock.h"
#include "shared/local/hive_service.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr const char* lastSyncTimeKey = "last_sync_time";

RecordMap noChanges()
{
    return {{"has_changes", false}, {"updated_models", boost::json::array()}};
}

// The current UTC time as the cursor's ISO-8601 text: only sent when no cursor is stored.
boost::json::value utcNow()
{
    return boost::json::value(Clock::nowUtc().toString(Qt::ISODateWithMs).toStdString());
}

// Whether a "last_sync_time" is a date the server reads back: ISO-8601 text.
QDateTime readableTime(const boost::json::value& value)
{
    if (!value.is_string())
        return {};
    const QString text = json::textOf(value);
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time : QDateTime::fromString(text, Qt::ISODate);
}

bool isReadableTime(const boost::json::value& value)
{
    return readableTime(value).isValid();
}

// The server's time of a reply, from its HTTP "Date" ("Sun, 06 Nov 1994 08:49:37 GMT"); invalid when
// absent or unreadable.
QDateTime replyDate(const net::HttpResponse& response)
{
    for (const auto& [name, value] : response.headers) {
        if (name.compare("Date", Qt::CaseInsensitive) != 0)
            continue;
        const QString text = QString::fromLatin1(value).trimmed();
        QDateTime date = QLocale::c().toDateTime(text, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
        if (date.isValid())
            date.setTimeZone(QTimeZone::utc());
        else
            date = QDateTime::fromString(text, Qt::RFC2822Date);
        return date.toUTC();
    }
    return {};
}

// The change log, whether the server answered it (a JSON object with status 200), whether it refused
// the check as busy, and the times the server gave: the cursor the check sent when it was one of the
// server's (not the current time sent for want of one), and the time the check was sent as the server's
// clock saw it: the reply's "Date" less the whole wait for the reply. The server read its change log
// after that, however long the reply then took to go (the "Date" is written when it goes).
struct ChangeCheck {
    RecordMap reply;
    bool busy = false;
    bool answered = false;
    QDateTime sent;
    QDateTime serverSent;
};

QCoro::Task<ChangeCheck> checkChanges()
{
    auto stored = co_await HiveService::readData(lastSyncTimeKey);
    boost::json::value since = utcNow();
    QDateTime sent;
    // A cursor that is not a date (kept by an earlier version) is not sent back: the server refuses it.
    if (stored && isReadableTime(*stored)) {
        sent = readableTime(*stored);
        since = std::move(*stored);
    }

    const RecordMap body{{"last_sync_time", std::move(since)}};
    QElapsedTimer waited;
    waited.start();
    const net::HttpResponse response = co_await net::send(
        api::post(QString::fromUtf8("checkUpdatesSince"), api::storedToken(), body, SyncCache::checkTimeout));
    const qint64 wait = waited.elapsed();
    switch (response.outcome) {
    case net::HttpResponse::Outcome::Timeout:
        api::log(QString::fromUtf8("checkUpdatesSince : Timeout: Server took too long to respond"));
        co_return ChangeCheck{noChanges()};
    case net::HttpResponse::Outcome::NoConnection:
        api::log(QString::fromUtf8("checkUpdatesSince : No internet connection"));
        co_return ChangeCheck{noChanges()};
    case net::HttpResponse::Outcome::OtherError:
        api::log(QString::fromUtf8("checkUpdatesSince : ") + response.errorText);
        co_return ChangeCheck{noChanges()};
    case net::HttpResponse::Outcome::Status:
        break;
    }
    // A refused burst counts whatever the status, a 200 with "Too Many Attempts" included.
    if (const bool busy = api::isBusy(response); busy || response.status != 200) {
        api::log(QString::fromUtf8("❌ Error response body: ") + QString::fromUtf8(response.body));
        co_return ChangeCheck{noChanges(), busy};
    }
    auto reply = response.json();
    if (!reply || !reply->is_object()) {
        api::log(QString::fromUtf8("checkUpdatesSince : The reply is not a JSON object"));
        co_return ChangeCheck{noChanges()};
    }
    const QDateTime date = replyDate(response);
    const QDateTime serverSent = date.isValid() ? date.addMSecs(-wait) : QDateTime();
    co_return ChangeCheck{std::move(reply->get_object()), false, true, sent, serverSent};
}

// Where an answered check moves the cursor once its changes are applied: to the reply's
// "last_sync_time" when it is a date. Else to a time the server gave, never the computer's own clock
// (which may run ahead of the server's, and the cursor would pass changes no check reported): the
// check's send time as the server's clock saw it (its reply's "Date" less the wait), less a second,
// so never later than the server's read of its change log, however slow the reply (changes of that
// second are reported again, which costs nothing but their refetch); unless the cursor sent is later.
// None: the cursor stays where it is.
std::optional<boost::json::value> nextCursor(const boost::json::value& replyTime, const ChangeCheck& check)
{
    if (isReadableTime(replyTime))
        return replyTime;
    const QDateTime date = check.serverSent.isValid() ? check.serverSent.addSecs(-1) : QDateTime();
    if (!date.isValid() || (check.sent.isValid() && date <= check.sent))
        return std::nullopt;
    return boost::json::value(date.toUTC().toString(Qt::ISODateWithMs).toStdString());
}

// The pages of a refetch, or none when it failed (already logged): refused by the server in its own JSON,
// or an outage.
struct Refetch {
    std::optional<boost::json::array> records;
    int failureStatus = 400;
    bool refused = false; // api::ListReply::refused
};

QCoro::Task<Refetch> refetch(boost::json::array modules)
{
    RecordMap body{{"models", std::move(modules)}};
    api::ListCallTexts texts{QString::fromUtf8("❌ Expected a list but got: "), QString::fromUtf8("❗ Server Error: "),
                             QString::fromUtf8("getDataForChangedModels : Timeout: Server took too long to respond"),
                             QString::fromUtf8("getDataForChangedModels : No internet connection"),
                             QString::fromUtf8("🚨 Exception in getDataForChangedModels: ")};
    auto reply = co_await api::postForList(QString::fromUtf8("getDataForChangedModels"), std::move(body), SyncCache::refetchTimeout,
                                           std::move(texts));
    co_return Refetch{std::move(reply.list), reply.failureStatus, reply.refused};
}

// Record ids as the change log names them (texts), matched against a row's "id" of any kind without
// turning every number into text.
class IdSet {
public:
    IdSet() = default;
    explicit IdSet(const QStringList& ids)
    {
        for (const QString& id : ids) {
            texts_.insert(id);
            bool number = false;
            if (const qint64 value = id.toLongLong(&number); number && QString::number(value) == id)
                numbers_.insert(value);
        }
    }
    bool isEmpty() const { return texts_.isEmpty(); }
    bool contains(const boost::json::value& id) const
    {
        switch (id.kind()) {
        case boost::json::kind::int64:
            return numbers_.contains(id.get_int64());
        case boost::json::kind::uint64:
            return id.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()) ? numbers_.contains(qint64(id.get_uint64()))
                                                                                        : texts_.contains(json::textOf(id));
        case boost::json::kind::null:
            return false;
        default:
            return texts_.contains(json::textOf(id));
        }
    }

private:
    QSet<qint64> numbers_;
    QSet<QString> texts_;
};

const boost::json::value* idOf(const boost::json::value& row)
{
    const auto* object = row.if_object();
    const auto* id = object ? object->if_contains("id") : nullptr;
    return id && !id->is_null() ? id : nullptr;
}

// What a refetched page changes in the rows of the page cached before it: the rows the change log
// names, the rows that came into or left the page, and those that differ from their cached copy (a
// change made after the check read its log, which the next check names). None when it cannot be told
// by id (no page before, a row without an id): listeners read the page again.
std::optional<RowChanges> rowChangesOf(const boost::json::value* before, const boost::json::array& after, const IdSet& changed)
{
    const boost::json::array* old = before ? ModuleEntry::rows(*before) : nullptr;
    if (!old)
        return std::nullopt;
    RowChanges changes;
    bool sameIds = old->size() == after.size();
    for (std::size_t i = 0; i < after.size(); ++i) {
        const boost::json::value* id = idOf(after[i]);
        if (!id)
            return std::nullopt;
        if (sameIds) {
            const boost::json::value* oldId = idOf((*old)[i]);
            sameIds = oldId && *oldId == *id;
        }
        if (changed.contains(*id))
            changes.upserted.append({json::textOf(*id), int(i)});
    }
    if (sameIds) {
        for (std::size_t i = 0; i < after.size(); ++i)
            if (const boost::json::value& id = *idOf(after[i]); !changed.contains(id) && after[i] != (*old)[i])
                changes.upserted.append({json::textOf(id), int(i)});
        return changes;
    }
    // Rows came or went (or moved): compare the ids of both pages.
    QSet<QString> kept;
    kept.reserve(qsizetype(after.size()));
    for (const auto& row : after)
        kept.insert(json::textOf(*idOf(row)));
    QHash<QString, const boost::json::value*> was;
    was.reserve(qsizetype(old->size()));
    for (const auto& row : *old) {
        const boost::json::value* id = idOf(row);
        if (!id)
            return std::nullopt;
        QString text = json::textOf(*id);
        if (!kept.contains(text))
            changes.removed.append(text);
        was.insert(std::move(text), &row);
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        const boost::json::value& id = *idOf(after[i]);
        const auto cached = was.constFind(json::textOf(id));
        if (!changed.contains(id) && (cached == was.constEnd() || **cached != after[i]))
            changes.upserted.append({json::textOf(id), int(i)});
    }
    return changes;
}

// Stores each refetched page under its key as {"data", "lastUpdated"}, all in one store transaction;
// failure records are skipped. With the change log's ids of the changed models, each write names
// the rows it changed: told on a worker thread, as they walk every row of both pages, so the
// interface thread only changes the rows named. False when the file refused the pages.
QCoro::Task<bool> storePages(boost::json::array records, boost::json::value lastUpdated, session::Work work,
                             std::optional<SyncCache::PreparedChanges::Deletions> changedIds = std::nullopt)
{
    std::vector<HiveService::Write> writes;
    for (auto& record : records) {
        const QString key = dataKeyOf(record);
        if (key.isEmpty())
            continue;
        boost::json::value page;
        if (auto* data = record.get_object().if_contains("data"))
            page = std::move(*data);
        writes.push_back({key, ModuleEntry::make(std::move(page), lastUpdated), std::nullopt});
    }
    if (changedIds) {
        // What the worker compares: the page cached now and the refetched one (neither changes meanwhile:
        // the cached page is shared and never changed in place, the refetched one waits here).
        struct Comparison {
            std::shared_ptr<const boost::json::value> before;
            const boost::json::array* after = nullptr;
            IdSet ids;
        };
        std::vector<Comparison> comparisons;
        comparisons.reserve(writes.size());
        for (const HiveService::Write& write : writes) {
            QStringList ids;
            for (const auto& [model, modelIds] : *changedIds)
                if (write.key.startsWith(model))
                    ids += modelIds;
            comparisons.push_back({HiveService::shared(write.key), ModuleEntry::rows(write.value), IdSet(ids)});
        }
        auto told = QtConcurrent::run([&comparisons] {
            std::vector<std::optional<RowChanges>> changes;
            changes.reserve(comparisons.size());
            for (const Comparison& comparison : comparisons)
                changes.push_back(comparison.after ? rowChangesOf(comparison.before.get(), *comparison.after, comparison.ids)
                                                   : std::nullopt);
            return changes;
        });
        std::vector<std::optional<RowChanges>> changes = co_await told;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            // A page written meanwhile is not the one compared: its listeners read it again.
            if (HiveService::shared(writes[i].key) == comparisons[i].before)
                writes[i].rows = std::move(changes[i]);
        }
    }
    co_return co_await HiveService::writeAll(std::move(writes), work);
}

// The synchroniser's state, and what moves it. One rule holds through every kind of run (the whole
// registry on the home timers and after an edit, one page read for the first time, a child list after
// a note): the stored cursor never moves past a change that the cache has not applied, or that it owes
// in the store.
//
//   cursor     ("last_sync_time") moves once the run has applied its check to every page of the
//              registry, not only to the pages it was given: the deletions in the file, the pages of
//              the changed models (and those a deletion shifted) stored, or owed. It moves to the
//              check's "last_sync_time" when that is a date, else to a time the server gave
//              (nextCursor), never to the computer's clock. A reply that cannot be applied (an event
//              that is not a map, no boolean "has_changes", ...) names no pages: every registered page
//              is refetched before the cursor moves. It stays on an outage, a busy check, a removal
//              the file refused and a set the server answered no page of: the next run sees those
//              changes again.
//   registry   changed by reads and sign-out only, never here.
//   owed       (box key "sync_refused_pages") pages refused alone while another page was answered. The
//              cursor moved past changes they missed, so every run asks for them, whatever changed,
//              apart from the rest; each leaves once stored whole. Kept in the store with the cache,
//              under the session's work: a restart asks for them again, sign-out clears them with it.
//   splitWait  refused runs left before a refused set of pages not owed is looked into page by page
//              again: a split sets it to 2, a run whose set is refused and not looked into takes one
//              off, so one run in every three that meet a refused set looks into it. A split that found
//              every page refused sets it to 2 and 1 in turn (shortWait), so that a server refusing
//              everything on every second or third run cannot have every split fall on those runs.
//   aloneWait  runs left before one owed page is asked alone in place of the owed set (two pages or
//              more): a turn, or pages becoming owed, sets it to 2; a run whose owed set is refused
//              together, or that the server answered nothing of, takes one off. It is apart from
//              splitWait, so that a server that now and then refuses everything (and has the other pages
//              split) never takes the owed pages' turn: a turn due on such a run is the next answered
//              run's.
//   lastAlone  the owed page last asked alone; the next is the one after it by name (the first after
//              the last), so that each of k pages is asked alone once in k turns.
// splitWait, aloneWait and lastAlone only spread requests: they live in memory and start again with a
// session or a process.
//
// Looking into a refused set of pages not owed splits it page by page (one request more for each of
// its pages): the pages answered alone are stored, and those refused become owed when a page of the run
// was answered (when none was, the server refuses everything: the cursor stays and nothing is owed). So
// a run whose other pages are answered costs 3 requests whatever the number k of pages owed, and a page
// owed that the server answers again is stored within 3k + 2 runs that meet refusals, and one more for
// each run in a row in which the server answered nothing when its turn came due; when the server
// answers every owed page again, the owed set is, and they all leave on the run that asks for it.
struct Refusals {
    session::Work work = session::Work::now();
    int splitWait = 0;
    bool shortWait = false; // the next look that finds every page refused waits one run less
    int aloneWait = 0;
    QString lastAlone;
};

// Refused runs between two splits of a refused set, and between two turns of an owed page alone.
constexpr int refusedRunsBeforeSplit = 2;

constexpr const char* owedKey = "sync_refused_pages";

Refusals& refusalsOf(const session::Work& work)
{
    static Refusals refusals;
    if (refusals.work.ended())
        refusals = Refusals{work};
    return refusals;
}

// The pages owed, by name, as stored.
QStringList owedPages()
{
    QStringList pages;
    if (const auto stored = HiveService::shared(owedKey); stored && stored->is_array())
        for (const auto& key : stored->get_array())
            if (key.is_string())
                pages << json::textOf(key);
    return pages;
}

// Stores the pages owed with those that `joined` and without those that `left`.
QCoro::Task<> changeOwed(QStringList joined, QStringList left, session::Work work)
{
    const QStringList before = owedPages();
    QStringList pages = before;
    for (const QString& key : joined)
        if (!pages.contains(key))
            pages << key;
    for (const QString& key : left)
        pages.removeAll(key);
    pages.sort();
    if (pages == before)
        co_return;
    boost::json::array list;
    for (const QString& key : pages)
        list.emplace_back(key.toStdString());
    co_await HiveService::writeData(owedKey, std::move(list), work);
}

// A page asked for alone: stored, refused by the server in its own JSON, or neither (an outage, the
// session ended or the file refused the page), which ends the run.
enum class Alone { Stored, Refused, Failed };

QCoro::Task<Alone> refetchAlone(boost::json::value module, boost::json::value lastUpdated, session::Work work,
                                std::optional<SyncCache::PreparedChanges::Deletions> changedIds)
{
    boost::json::array single; // built beforehand: GCC 12 mishandles a braced temporary in co_await
    single.push_back(std::move(module));
    Refetch page = co_await refetch(std::move(single));
    if (work.ended())
        co_return Alone::Failed;
    if (page.records) {
        const bool stored = co_await storePages(std::move(*page.records), std::move(lastUpdated), work, std::move(changedIds));
        co_return stored ? Alone::Stored : Alone::Failed;
    }
    co_return page.refused ? Alone::Refused : Alone::Failed;
}

// One set of pages asked for: the pages stored and those the server refused; `failed` when the run ends
// (an outage, the session ended, the file refused a page); `deferred` when a set of two pages or more
// was refused whole and not looked into.
struct AskedSet {
    bool failed = false;
    bool deferred = false;
    QStringList stored;
    QStringList refused;
};

// With `mayLookInto`, a refused set is split page by page when splitWait says so.
QCoro::Task<AskedSet> askSet(boost::json::array set, boost::json::value lastUpdated, session::Work work,
                             std::optional<SyncCache::PreparedChanges::Deletions> changedIds, bool mayLookInto)
{
    AskedSet out;
    QStringList keys;
    for (const auto& module : set)
        keys << dataKeyOf(module);
    Refetch pages = co_await refetch(set);
    if (work.ended()) {
        out.failed = true;
        co_return out;
    }
    if (pages.records) {
        out.failed = !co_await storePages(std::move(*pages.records), lastUpdated, work, changedIds);
        out.stored = keys;
        co_return out;
    }
    if (!pages.refused) {
        out.failed = true;
        co_return out;
    }
    Refusals& known = refusalsOf(work);
    if (!mayLookInto || set.size() < 2 || known.splitWait > 0) {
        out.deferred = set.size() >= 2;
        out.refused = keys;
        co_return out;
    }
    known.splitWait = refusedRunsBeforeSplit;
    for (auto& module : set) {
        const QString key = dataKeyOf(module);
        const Alone page = co_await refetchAlone(std::move(module), lastUpdated, work, changedIds);
        if (page == Alone::Failed) {
            out.failed = true;
            co_return out;
        }
        (page == Alone::Stored ? out.stored : out.refused).append(key);
    }
    // A look that found every page refused (the server refuses everything now) is due again after two
    // runs and one run in turn, so that a server refusing everything on every second or third run is
    // still looked into on a run it answers.
    Refusals& after = refusalsOf(work);
    after.splitWait = out.stored.isEmpty() && after.shortWait ? refusedRunsBeforeSplit - 1 : refusedRunsBeforeSplit;
    after.shortWait = out.stored.isEmpty() && !after.shortWait;
    co_return out;
}

// The page of `set` asked for alone in its turn: the first by name after `last`, else the first by name.
std::size_t nextInTurn(const boost::json::array& set, const QString& last)
{
    std::optional<std::size_t> first;
    std::optional<std::size_t> after;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const QString key = dataKeyOf(set[i]);
        if (!first || key < dataKeyOf(set[*first]))
            first = i;
        if (key > last && (!after || key < dataKeyOf(set[*after])))
            after = i;
    }
    return after.value_or(first.value_or(0));
}

// Refetches the pages, with every page owed, and stores them. True once they are dealt with; false on
// an outage (no reply, a busy server, a gateway's or proxy's answer: api::isOutage) or when the server
// answered none of the pages not owed: then nothing more is asked, and the caller keeps the cursor, so
// that the next run asks again. The pages owed are asked for together in one request after the rest,
// or one of them alone in its turn (1 request more, whatever their number); see Refusals for when.
QCoro::Task<bool> refetchAndStore(boost::json::array modules, boost::json::value lastUpdated, session::Work work,
                                  std::optional<SyncCache::PreparedChanges::Deletions> changedIds = std::nullopt)
{
    const QStringList owed = owedPages();
    boost::json::array rest;
    boost::json::array bad;
    QSet<QString> badAsked;
    for (auto& module : modules) {
        const QString key = dataKeyOf(module);
        if (owed.contains(key)) {
            if (!badAsked.contains(key))
                bad.push_back(std::move(module));
            badAsked.insert(key);
        } else {
            rest.push_back(std::move(module));
        }
    }
    // The pages owed missed changes the cursor has moved past: every run asks for them.
    for (const QString& key : owed)
        if (!badAsked.contains(key))
            bad.push_back(moduleMap(key));

    if (!rest.empty() || bad.empty()) {
        AskedSet asked = co_await askSet(std::move(rest), lastUpdated, work, changedIds, true);
        if (asked.failed)
            co_return false;
        Refusals& known = refusalsOf(work);
        if (asked.deferred && known.splitWait > 0)
            --known.splitWait;
        if (asked.stored.isEmpty()) {
            // No page answered: the next run sees these changes again. The owed pages' turn comes
            // round all the same, and waits for the next run the server answers.
            if (bad.size() >= 2 && known.aloneWait > 0)
                --known.aloneWait;
            co_return false;
        }
        // Pages just refused alone are not asked alone again before their turn comes round.
        if (!asked.refused.isEmpty())
            refusalsOf(work).aloneWait = refusedRunsBeforeSplit;
        for (const QString& key : asked.refused)
            api::console(QString::fromUtf8("getDataForChangedModels: the server refuses the page ") + key +
                         QString::fromUtf8(" alone; it is asked for apart from now on, its cached rows stay"));
        const QStringList none;
        co_await changeOwed(asked.refused, none, work);
    }
    if (Refusals& known = refusalsOf(work); bad.size() >= 2 && known.aloneWait == 0) {
        // One of them alone in place of the set, the next in turn; its write names no rows either.
        known.aloneWait = refusedRunsBeforeSplit;
        const std::size_t turn = nextInTurn(bad, known.lastAlone);
        const QString key = dataKeyOf(bad[turn]);
        known.lastAlone = key;
        const Alone page = co_await refetchAlone(std::move(bad[turn]), lastUpdated, work, std::nullopt);
        if (page == Alone::Failed)
            co_return false;
        if (page == Alone::Stored) {
            const QStringList none;
            const QStringList left{key};
            co_await changeOwed(none, left, work);
        }
    } else if (!bad.empty()) {
        // The pages missed the changes of the runs that they were refused in: their writes name no rows,
        // so that listeners read all of them. Refused again, their cached rows stay.
        AskedSet asked = co_await askSet(std::move(bad), lastUpdated, work, std::nullopt, false);
        if (asked.failed)
            co_return false;
        if (Refusals& again = refusalsOf(work); asked.deferred && again.aloneWait > 0)
            --again.aloneWait;
        const QStringList none;
        co_await changeOwed(none, asked.stored, work);
    }
    co_return true;
}

// The paging numbers of a cached page object, as numbers; none when absent or not numbers.
std::optional<std::int64_t> pageNumber(const boost::json::object& page, std::string_view name)
{
    const auto* value = page.if_contains(name);
    if (!value)
        return std::nullopt;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64() && value->get_uint64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return std::int64_t(value->get_uint64());
    return std::nullopt;
}

// Whether the cached page lost rows that the server's next page fills: it holds fewer rows than its
// paging numbers say it was fetched with ("from" to "to"), and rows follow it ("to" below "total").
bool isShiftedPage(const QString& key)
{
    const auto entry = HiveService::shared(key);
    const auto* outer = entry ? entry->if_object() : nullptr;
    const auto* pageValue = outer ? outer->if_contains("data") : nullptr;
    const auto* page = pageValue ? pageValue->if_object() : nullptr;
    const auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
    if (!page || !rows)
        return false;
    const auto from = pageNumber(*page, "from");
    const auto to = pageNumber(*page, "to");
    const auto total = pageNumber(*page, "total");
    return from && to && total && std::int64_t(rows->size()) < *to - *from + 1 && *to < *total;
}

// The pages whose rows a deletion shifted: a page that lost rows with rows following it (the next
// page's first rows move up into it), and every later page of the same list ("…P<n>") among the
// module maps. A deletion is applied to the cached page; these pages are refetched with the run's
// changed pages, so that a list shows every row the server holds for its pages.
boost::json::array shiftedPages(const boost::json::array& modules)
{
    static const QRegularExpression paged(QStringLiteral("^(.*P)(\\d+)$"));
    QList<std::pair<QString, qint64>> shifted; // list prefix, first shifted page
    for (const auto& module : modules)
        if (const QString key = dataKeyOf(module); isShiftedPage(key)) {
            const auto match = paged.match(key);
            shifted.append(match.hasMatch() ? std::pair(match.captured(1), match.captured(2).toLongLong()) : std::pair(key, qint64(-1)));
        }
    boost::json::array pages;
    for (const auto& module : modules) {
        const QString key = dataKeyOf(module);
        const auto match = paged.match(key);
        const bool later = std::any_of(shifted.begin(), shifted.end(), [&](const auto& list) {
            if (list.second < 0)
                return list.first == key;
            return match.hasMatch() && match.captured(1) == list.first && match.captured(2).toLongLong() >= list.second;
        });
        if (later)
            pages.push_back(module);
    }
    return pages;
}

// The given module maps followed by those of the registry that are not among them: a run applies its
// check to every cached page, not only to the pages it was started for.
QCoro::Task<boost::json::array> withRegistry(boost::json::array modules)
{
    QSet<QString> seen;
    boost::json::array all;
    auto add = [&](boost::json::value& module) {
        const auto* map = module.if_object();
        if (!map)
            return;
        const QString key = dataKeyOf(module);
        if (!key.isEmpty() && seen.contains(key))
            return;
        seen.insert(key);
        all.push_back(std::move(module));
    };
    for (auto& module : modules)
        add(module);
    if (auto registry = co_await HiveService::readData(listModules); registry && registry->is_array())
        for (auto& module : registry->get_array())
            add(module);
    co_return all;
}

} // namespace

QCoro::Task<std::optional<QString>> SyncCache::loadModulesData(boost::json::array modules, session::Work work)
{
    ChangeCheck check = co_await checkChanges();
    if (work.ended())
        co_return std::nullopt; // signed out meanwhile: nothing of this run is stored
    if (check.busy) {
        // Nothing more is asked of a busy server; the next run starts again from the same cursor.
        api::console(QString::fromUtf8("checkUpdatesSince: the server is busy; this run asks for nothing more"));
        co_return std::nullopt;
    }
    const RecordMap& reply = check.reply;
    boost::json::value lastUpdated; // none when the check failed
    if (const auto* replyTime = reply.if_contains(lastSyncTimeKey))
        lastUpdated = *replyTime;
    const auto* hasChanges = reply.if_contains("has_changes");
    const bool readable = hasChanges && hasChanges->is_bool();
    PreparedChanges prepared;
    if (readable && hasChanges->get_bool())
        prepared = prepareModels(reply);

    if (!prepared.status) {
        // No changes, the check failed, or a reply that cannot be applied: refetch every given page, and
        // for a reply that cannot be applied every registered page too (its changes may touch any of
        // them). Such a reply still moves the cursor past its events, so that no reply holds back later
        // runs; one without a boolean "has_changes" then fails the run to its caller, which logs it.
        const bool unapplied = check.answered && !(readable && !hasChanges->get_bool());
        if (readable && hasChanges->get_bool())
            api::log(QString::fromUtf8("checkUpdatesSince : The change log reply cannot be applied; every page is refetched"));
        boost::json::array pages = std::move(modules);
        if (unapplied)
            pages = co_await withRegistry(std::move(pages));
        const bool stored = co_await refetchAndStore(std::move(pages), lastUpdated, work);
        if (stored && check.answered)
            if (auto cursor = nextCursor(lastUpdated, check))
                co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);
        // else an outage: nothing is stored; the cursor stays
        if (check.answered && !readable)
            co_return QString::fromUtf8("The change log reply has no boolean \"has_changes\"");
        co_return std::nullopt;
    }

    const boost::json::array targets = co_await withRegistry(std::move(modules));

    // The cursor stays where it is unless the deletions are in the file: the next run applies them again.
    if (!prepared.deletedEventModels.empty() &&
        !co_await removeIdsFromModules(getModulesWithIds(prepared.deletedEventModels, targets), work))
        co_return std::nullopt;
    // The pages of the changed models, and those whose rows a deletion shifted, in one request.
    boost::json::array pages = getChangedModules(prepared.notDeletedEventModels, targets);
    if (!prepared.deletedEventModels.empty())
        for (auto& page : shiftedPages(targets)) {
            const QString key = dataKeyOf(page);
            if (std::none_of(pages.begin(), pages.end(), [&key](const boost::json::value& module) { return dataKeyOf(module) == key; }))
                pages.push_back(std::move(page));
        }
    // Pages owed are asked for by every run, also one that has nothing else to refetch.
    const bool refetching = !pages.empty() || !owedPages().isEmpty();
    if (refetching && !co_await refetchAndStore(std::move(pages), lastUpdated, work, prepared.changedEventIds))
        co_return std::nullopt; // no page answered: the next run sees these changes again
    // Only now that the check's deletions and pages are stored (or owed) does the cursor move past its
    // events.
    if (auto cursor = nextCursor(boost::json::value(prepared.lastCreatedAt.toStdString()), check))
        co_await HiveService::writeData(lastSyncTimeKey, std::move(*cursor), work);
    co_return std::nullopt;
}

QCoro::Task<RecordMap> SyncCache::checkUpdatesSince()
{
    ChangeCheck check = co_await checkChanges();
    co_return std::move(check.reply);
}

SyncCache::PreparedChanges SyncCache::prepareModels(const RecordMap& reply)
{
    const auto failed = [](const QString& error) {
        api::console(QString::fromUtf8("'prepareModels ->'Error : ") + error);
        return PreparedChanges{};
    };
    static const boost::json::array none;
    const auto* eventsValue = reply.if_contains("events");
    if (eventsValue && !eventsValue->is_array() && !eventsValue->is_null())
        return failed(QString::fromUtf8("\"events\" is not a list"));
    const boost::json::array& events = eventsValue && eventsValue->is_array() ? eventsValue->get_array() : none;
    const auto lastSync = json::string(reply, lastSyncTimeKey);
    if (!lastSync)
        return failed(QString::fromUtf8("\"last_sync_time\" is not text"));

    PreparedChanges prepared;
    prepared.lastCreatedAt = *lastSync;
    for (const auto& value : events) {
        const auto* event = value.if_object();
        if (!event)
            return failed(QString::fromUtf8("an event is not a map"));
        const auto field = [event](std::string_view key) {
            const auto* v = event->if_contains(key);
            return json::textOf(v ? *v : boost::json::value());
        };
        const QString model = field("model");
        if (field("action_type") == QLatin1String("20")) {
            auto it = std::find_if(prepared.deletedEventModels.begin(), prepared.deletedEventModels.end(),
                                   [&](const auto& entry) { return entry.first == model; });
            if (it == prepared.deletedEventModels.end())
                it = prepared.deletedEventModels.insert(prepared.deletedEventModels.end(), {model, {}});
            it->second.append(field("model_id"));
        } else {
            if (!prepared.notDeletedEventModels.contains(model))
                prepared.notDeletedEventModels.append(model);
            auto it = std::find_if(prepared.changedEventIds.begin(), prepared.changedEventIds.end(),
                                   [&](const auto& entry) { return entry.first == model; });
            if (it == prepared.changedEventIds.end())
                it = prepared.changedEventIds.insert(prepared.changedEventIds.end(), {model, {}});
            it->second.append(field("model_id"));
        }
    }
    prepared.status = true;
    return prepared;
}

SyncCache::DeletionPairs SyncCache::getModulesWithIds(const PreparedChanges::Deletions& deletions, const boost::json::array& modules)
{
    DeletionPairs pairs;
    for (const auto& [model, ids] : deletions) {
        ModulesWithIds pair{{}, ids};
        for (const auto& module : modules)
            if (const QString key = dataKeyOf(module); isPageOf(key, model))
                pair.dataKeys.append(key);
        // Names that differ only in case share one pair; the later one replaces the earlier.
        const QString lower = model.toLower();
        auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& entry) { return entry.first == lower; });
        if (it != pairs.end())
            it->second = std::move(pair);
        else
            pairs.emplace_back(lower, std::move(pair));
    }
    return pairs;
}

namespace {

// One cached page that loses rows: the page as cached, the ids it loses, and what it becomes.
struct Removal {
    QString key;
    std::shared_ptr<const boost::json::value> before;
    std::shared_ptr<const IdSet> ids;
    QStringList idList;                      // the ids as the change log named them
    std::optional<boost::json::value> after; // none: nothing of it goes (or it is not a cached page)
    QByteArray text;                         // `after` as the file keeps it
    RowChanges changes;
};

// Makes the page without the deleted rows, when it holds any; run on worker threads (the cached page is
// shared and never changed in place).
void applyRemoval(Removal& removal)
{
    const auto* map = removal.before ? removal.before->if_object() : nullptr;
    const auto* rows = removal.before ? ModuleEntry::rows(*removal.before) : nullptr;
    if (!map || !rows)
        return;
    const auto isDeleted = [&removal](const boost::json::value& row) {
        const boost::json::value* id = idOf(row);
        return id && removal.ids->contains(*id);
    };
    if (std::none_of(rows->begin(), rows->end(), isDeleted))
        return; // nothing of this page goes: it is not written
    boost::json::array kept;
    kept.reserve(rows->size());
    for (const auto& row : *rows) {
        if (isDeleted(row))
            removal.changes.removed.append(json::textOf(*idOf(row)));
        else
            kept.push_back(row);
    }
    // The page with the kept rows and its other fields as they are, in their order.
    boost::json::value page = boost::json::object();
    for (const auto& [name, value] : *map) {
        if (name != "data") {
            page.get_object().emplace(name, value);
            continue;
        }
        boost::json::object data;
        for (const auto& [field, inner] : value.get_object()) {
            if (field == "data")
                data.emplace(field, std::exchange(kept, boost::json::array())); // one "data" per object
            else
                data.emplace(field, inner);
        }
        page.get_object().emplace(name, std::move(data));
    }
    removal.text = json::toBytes(page); // here, beside the copy, not on the disk thread
    removal.after = std::move(page);
}

} // namespace

QCoro::Task<bool> SyncCache::removeIdsFromModules(DeletionPairs pairs, session::Work work)
{
    // The ids each cached page loses: those of its model, made into a set once per model (a page met
    // under two models loses the ids of both).
    std::vector<Removal> removals;
    QHash<QString, std::size_t> removalOf;
    QHash<std::size_t, QStringList> mergedIds; // removal -> the ids of every model it was met under
    for (const auto& [model, pair] : pairs) {
        const auto ids = std::make_shared<const IdSet>(pair.ids);
        for (const QString& key : pair.dataKeys) {
            if (const auto met = removalOf.constFind(key); met != removalOf.constEnd()) {
                QStringList& merged = mergedIds[*met];
                if (merged.isEmpty())
                    merged = removals[*met].idList;
                merged += pair.ids;
                continue;
            }
            const auto stored = HiveService::shared(key);
            if (!stored)
                continue; // a registered page that is not cached holds nothing to remove
            if (!stored->is_object() || !json::object(stored->get_object(), "data")) {
                // A malformed page holds no rows to remove; the next refetch of its model replaces it.
                api::console(QString::fromUtf8("removeIdsFromModules ") + key + QString::fromUtf8(": not a cached page"));
                continue;
            }
            removalOf.insert(key, removals.size());
            removals.push_back({key, stored, ids, pair.ids, std::nullopt, {}, {}});
        }
    }
    for (auto it = mergedIds.cbegin(); it != mergedIds.cend(); ++it)
        removals[it.key()].ids = std::make_shared<const IdSet>(it.value());
    // The pages are copied without their deleted rows, and serialised, on worker threads side by side.
    auto copied = QtConcurrent::map(removals, applyRemoval);
    co_await copied;

    std::vector<HiveService::Write> writes;
    writes.reserve(removals.size());
    for (Removal& removal : removals) {
        if (HiveService::shared(removal.key) != removal.before) {
            // Written meanwhile: the rows go from the page as it is now.
            removal.before = HiveService::shared(removal.key);
            removal.after.reset();
            removal.changes = {};
            applyRemoval(removal);
        }
        if (removal.after)
            writes.push_back({removal.key, std::move(*removal.after), std::move(removal.changes), std::move(removal.text)});
        // The store's value is then the page's last holder: replaced, it is freed off this thread.
        removal.before.reset();
    }
    co_return co_await HiveService::writeAll(std::move(writes), work);
}

std::optional<RowChanges> SyncCache::rowChanges(const boost::json::value* before, const boost::json::array& after,
                                                const QStringList& changedIds)
{
    return rowChangesOf(before, after, IdSet(changedIds));
}

boost::json::array SyncCache::getChangedModules(const QStringList& changedModels, const boost::json::array& modules)
{
    boost::json::array pages;
    for (const auto& module : modules) {
        const auto* map = module.if_object();
        const auto* keyValue = map ? map->if_contains("dataKey") : nullptr;
        const QString key = keyValue && !keyValue->is_null() ? json::textOf(*keyValue) : QString();
        if (std::any_of(changedModels.begin(), changedModels.end(), [&](const QString& model) { return key.startsWith(model); }))
            pages.push_back(module);
    }
    return pages;
}

QCoro::Task<boost::json::array> SyncCache::getDataForChangedModels(boost::json::array modules)
{
    Refetch pages = co_await refetch(std::move(modules));
    if (pages.records)
        co_return std::move(*pages.records);
    co_return boost::json::array{
        RecordMap{{"statusCode", pages.failureStatus}, {"dataKey", ""}, {"data", boost::json::array()}, {"eTag", ""}}};
}
