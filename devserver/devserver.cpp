/*
 * Answers HTTP requests on the local machine from lists of JSON records that a store reads from
 * seed files and then changes in memory. An incoming request is recorded and counted first; then
 * an override, a roll of the chaos dice or the table of routes decides its answer, and a delay or
 * a hold on its path decides when that is written. Routes come from the defaults here and from
 * endpoint sets that register themselves before a server is built. Changes made through the
 * store's create, edit and remove are stamped with strictly rising times and logged.
 */
#include "devserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLocale>
#include <QMimeDatabase>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>

namespace devserver {

namespace {

// The text is the key under which dispatch() looks up a handler, so route() has to be given the
// same upper-case spelling. "UNKNOWN" can only be met by a handler registered for that word or for
// "*".
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Uses the error-code form of the parser, so malformed, cut-off or empty input gives no value
// instead of an exception.
std::optional<boost::json::value> parseJson(const QByteArray& bytes)
{
    boost::json::error_code ec;
    auto value = boost::json::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), ec);
    if (ec)
        return std::nullopt;
    return value;
}

// Lets ids, tokens and passwords be compared as text however they are stored: the number 12 and
// the string "12" both give 12. Strings are taken directly because serialising them would add
// quotes.
QString textOf(const boost::json::value& value)
{
    if (value.is_string())
        return QString::fromUtf8(value.get_string().data(), qsizetype(value.get_string().size()));
    return QString::fromStdString(boost::json::serialize(value));
}

} // namespace

// ---- request and response -------------------------------------------------------------------

QByteArray Request::header(const QByteArray& name) const
{
    // Header names are matched without regard to case, and the first match wins. A missing header
    // and an empty one look the same to the caller.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::optional<boost::json::value> Request::json() const
{
    return parseJson(body);
}

QUrlQuery Request::form() const
{
    // Form encoding writes a space as '+', which QUrlQuery leaves alone. The replacement comes
    // before percent-decoding, so a real plus survives: "a+b%2Bc" becomes "a b%2Bc" and is later
    // decoded to "a b+c".
    QByteArray plus = body;
    plus.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plus));
}

QString Request::bearerToken() const
{
    const QByteArray auth = header("Authorization");
    // The scheme must be spelled exactly like this; anything else counts as no token, and
    // Store::userByToken() finds nobody for an empty one.
    if (!auth.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(auth.mid(7));
}

Response Response::json(int status, const boost::json::value& value)
{
    const std::string text = boost::json::serialize(value);
    return {status, QByteArray(text.data(), qsizetype(text.size())), "application/json"};
}

Response Response::text(int status, QByteArray body, QByteArray contentType)
{
    return {status, std::move(body), std::move(contentType)};
}

// ---- store ----------------------------------------------------------------------------------

void Store::load(const QString& seedDir)
{
    // Loading again returns to the seeded state and ends the life of every pointer handed out by
    // find(). The last time stamp is kept, so later stamps go on rising.
    models_.clear();
    users_.clear();
    changeLog_.clear();
    const QDir dir(seedDir);
    // Sorting by name fixes the order in which the files of one model are joined, and so the order
    // of its records.
    for (const QFileInfo& info : dir.entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto value = parseJson(file.readAll());
        if (!value || !value->is_array()) {
            qWarning("devserver: %s is not a JSON list, skipped", qPrintable(info.fileName()));
            continue;
        }
        // baseName() ends at the first dot, which brings "Filter.json" and "Filter.leads.json"
        // under the same key. Users are kept apart from the models, and a further file with this
        // base name would replace them rather than add to them.
        if (info.baseName() == QLatin1String("users")) {
            users_ = std::move(value->get_array());
        } else {
            // A model's records may come in several files ("Filter.json", "Filter.leads.json"): each
            // module seeds its own.
            auto& records = models_[info.baseName()];
            for (auto& record : value->get_array())
                records.push_back(std::move(record));
        }
    }
}

namespace {

// Tells by its key whether a field must keep its value. The codes match anywhere in the
// lower-cased key, so "created_at" is kept for "_at" and "paid_by" for "id", while "name" and
// "description" are free to change.
bool keepsValue(std::string_view key)
{
    static const char* const codes[] = {
        "id",   "date",  "time", "_at",    "status", "type",    "email",  "mail",      "phone",  "fax",        "file",     "path",
        "src",  "url",   "link", "image",  "avatar", "picture", "photo",  "token",     "color",  "colour",     "password", "country",
        "prov", "state", "zip",  "postal", "code",   "lang",    "locale", "number",    "role",   "permission", "priority", "level",
        "room", "mime",  "ext",  "day",    "start",  "end",     "due",    "duration",  "hours",  "amount",     "total",    "price",
        "cost", "rate",  "tax",  "sign",   "key",    "format",  "source", "direction", "gender", "currency",   "msg"};
    QString lower = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    for (const char* code : codes)
        if (lower.contains(QLatin1String(code)))
            return true;
    return false;
}

// Appends the markup to free texts at any depth. Strings that read as numbers stay, so "12.50" is
// kept but "Room 5" and an empty string are marked. A kept key shields everything nested under it,
// and strings directly in a list are left alone because they have no key to judge by.
void markValue(boost::json::value& value, const std::string& markup)
{
    if (auto* object = value.if_object()) {
        for (auto& [key, field] : *object) {
            if (field.is_string()) {
                if (keepsValue(key))
                    continue;
                const std::string text(field.get_string());
                bool numeric = false;
                QString::fromStdString(text).toDouble(&numeric);
                if (!numeric)
                    field = text + markup;
            } else if (!keepsValue(key)) {
                markValue(field, markup);
            }
        }
    } else if (auto* array = value.if_array()) {
        for (auto& element : *array)
            if (!element.is_string())
                markValue(element, markup);
    }
}

} // namespace

void Store::markTexts(const QString& markup)
{
    const std::string text = markup.toStdString();
    for (auto& records : models_)
        for (auto& record : records)
            markValue(record, text);
    // Only the "data" part of a user is marked: the user name beside it is not a kept key, and
    // marking it would make login fail to find the user.
    for (auto& user : users_) {
        if (auto* object = user.if_object())
            if (auto* data = object->if_contains("data"))
                markValue(*data, text);
    }
}

namespace {

// Walks a record by the same rules as markValue(), but asks the callback for each new value. The
// counter is shared by all nested levels and moves only when a text is replaced: in
// {"id":"7","name":"A","contact":{"title":"B"}} the name is field 0 and the title field 1.
void replaceValue(boost::json::value& value, const std::function<boost::json::value(std::size_t)>& with, std::size_t& field)
{
    if (auto* object = value.if_object()) {
        for (auto& [key, inner] : *object) {
            if (keepsValue(key))
                continue;
            if (inner.is_string()) {
                bool numeric = false;
                QString::fromStdString(std::string(inner.get_string())).toDouble(&numeric);
                if (!numeric)
                    inner = with(field++);
            } else {
                replaceValue(inner, with, field);
            }
        }
    } else if (auto* array = value.if_array()) {
        for (auto& element : *array)
            if (!element.is_string())
                replaceValue(element, with, field);
    }
}

} // namespace

void Store::replaceTexts(const std::function<boost::json::value(std::size_t row, std::size_t field)>& with)
{
    for (auto& records : models_)
        for (std::size_t row = 0; row < records.size(); ++row) {
            // Fields are numbered afresh for each record, and rows for each model, so the same
            // pair of numbers comes up again in another model.
            std::size_t field = 0;
            replaceValue(
                records[row], [&](std::size_t at) { return with(row, at); }, field);
        }
}

namespace {

// What a broken server could send in place of any value, in the order makeOdd() hands them out.
const std::vector<boost::json::value>& oddValues()
{
    // Built once and then shared. Its length, 15, is also the number of records to which makeOdd()
    // fills up a model.
    static const std::vector<boost::json::value> values = [] {
        std::string wide;
        for (int word = 0; word < 2000; ++word)
            wide += "word "; // 10,000 characters
        return std::vector<boost::json::value>{
            std::uint64_t(1) << 63,
            -7,
            "twelve",
            nullptr,
            boost::json::array{"x", 1},
            0.5,
            "",
            std::uint64_t(-1),
            boost::json::object{{"a", 1}},
            -2.5,
            boost::json::string(wide),
            "12abc",
            1e20,
            42,
            true,
        };
    }();
    return values;
}

// Replaces the values under `value` by odd ones, kind after kind from `turn` on; a nested list or object
// is walked into, except every fourth, which is replaced whole.
void oddValue(boost::json::value& value, std::size_t& turn, bool keepId)
{
    const auto& odd = oddValues();
    const auto replace = [&](boost::json::value& field) {
        // A plain field at turn 4 gets entry 4, and at turn 17 the list wraps round to entry 2. A
        // nested value is replaced whole at turns 3, 7, 11 and so on; at other turns its fields
        // use up turns of their own before the outer count moves on. Passing false means that only
        // the id of the record itself can be kept, not one nested inside it.
        if (!field.is_structured() || turn % 4 == 3)
            field = odd[turn % odd.size()];
        else
            oddValue(field, turn, false);
        ++turn;
    };
    if (auto* object = value.if_object()) {
        for (auto& [key, field] : *object)
            if (!keepId || key != "id")
                replace(field);
    } else if (auto* array = value.if_array()) {
        for (auto& element : *array)
            replace(element);
    }
}

} // namespace

void Store::makeOdd(int offset)
{
    const std::size_t kinds = oddValues().size();
    for (auto& records : models_) {
        // Copies of the seeded records, so that every kind reaches every field of the model.
        for (std::size_t seeded = records.size(), row = 0; seeded > 0 && records.size() < kinds; ++row) {
            // The remainder goes round the seeded records only: with 4 of them, rows 0 to 3 are
            // repeated until 11 copies make 15. The copy is taken before the append, which may
            // move the list to new storage. A model without records stays empty.
            boost::json::value copy = records[row % seeded];
            records.push_back(std::move(copy));
        }
        for (std::size_t row = 0; row < records.size(); ++row) {
            // With offset 2, record 3 starts at turn 5. Only the first record keeps its id, so it
            // can still be asked for by that id.
            std::size_t turn = std::size_t(offset) + row; // the next record starts one kind on
            oddValue(records[row], turn, row == 0);
        }
    }
}

bool Store::makeOddRecord(const QString& model, const QString& id, int offset)
{
    boost::json::object* record = find(model, id);
    if (!record)
        return false;
    // Works on a copy whose top level stays an object, since only its fields are replaced; that is
    // what allows as_object() below. The id is kept, so the record can be found again.
    boost::json::value odd = *record;
    std::size_t turn = std::size_t(offset);
    oddValue(odd, turn, true);
    *record = std::move(odd.as_object());
    // Taken once, so the record and its log entry carry the same time. It is written after the odd
    // values, which may have hit "updated_at" as well.
    const QDateTime at = stamp();
    (*record)["updated_at"] = boost::json::string(timeText(at).toStdString());
    logChange(ChangeEvent::Updated, model, record->at("id"), at);
    return true;
}

boost::json::array& Store::records(const QString& model)
{
    // Asking for an unknown model creates an empty list for it, which models() then reports too.
    return models_[model];
}

QStringList Store::models() const
{
    return models_.keys();
}

boost::json::object* Store::find(const QString& model, const QString& id)
{
    auto it = models_.find(model);
    if (it == models_.end())
        return nullptr;
    // The first record with a matching id wins, and entries that are not objects are passed over.
    // The pointer goes into the model's list, so it must not be used after a record has been added
    // or removed.
    for (auto& record : *it) {
        auto* object = record.if_object();
        if (object && object->contains("id") && textOf(object->at("id")) == id)
            return object;
    }
    return nullptr;
}

std::int64_t Store::nextId(const QString& model) const
{
    // Counts only ids stored as signed integers: 3, "9" and 5 give 6. A model without such ids
    // starts at 1.
    std::int64_t highest = 0;
    for (const auto& record : models_.value(model)) {
        if (const auto* object = record.if_object(); object && object->contains("id") && object->at("id").is_int64())
            highest = std::max(highest, object->at("id").get_int64());
    }
    return highest + 1;
}

boost::json::object& Store::create(const QString& model, boost::json::object record)
{
    const QDateTime at = stamp();
    // An id given by the caller is kept without a check for duplicates; a missing or null one is
    // filled in. The two times are always the server's, whatever the caller sent.
    if (!record.contains("id") || record.at("id").is_null())
        record["id"] = nextId(model);
    const boost::json::string time(timeText(at).toStdString());
    record["created_at"] = time;
    record["updated_at"] = time;
    auto& list = records(model);
    list.emplace_back(std::move(record));
    // The parameter has been moved from by now, so the id for the log is read from the stored
    // record. The returned reference lasts only until the model's list changes again.
    auto& stored = list.back().as_object();
    logChange(ChangeEvent::Created, model, stored.at("id"), at);
    return stored;
}

boost::json::object* Store::edit(const QString& model, const QString& id, const boost::json::object& fields)
{
    boost::json::object* record = find(model, id);
    if (!record)
        return nullptr;
    const QDateTime at = stamp();
    // Merges: fields that are not named keep their values, and a null is stored as null. The id is
    // skipped so that the record stays findable under the one it was asked for, and "updated_at"
    // is set afterwards so that it overrides a value sent in.
    for (const auto& field : fields)
        if (field.key() != "id")
            (*record)[field.key()] = field.value();
    (*record)["updated_at"] = boost::json::string(timeText(at).toStdString());
    logChange(ChangeEvent::Updated, model, record->at("id"), at);
    return record;
}

bool Store::remove(const QString& model, const QString& id)
{
    auto it = models_.find(model);
    if (it == models_.end())
        return false;
    for (auto row = it->begin(); row != it->end(); ++row) {
        const auto* object = row->if_object();
        if (!object || !object->contains("id") || textOf(object->at("id")) != id)
            continue;
        // The id and the whole record are copied before the erase, because `object` points into
        // the row that goes away. The loop must end after it too, as the erase invalidates its
        // iterator.
        boost::json::value modelId = object->at("id");
        boost::json::object removed = *object;
        it->erase(row);
        logChange(ChangeEvent::Deleted, model, std::move(modelId), stamp(), std::move(removed));
        return true;
    }
    return false;
}

void Store::logChange(int action, const QString& model, boost::json::value modelId, const QDateTime& at, boost::json::object removed)
{
    // Entries are numbered by position, from 1 on, so this relies on the log only growing; load()
    // empties it and the numbers start again.
    changeLog_.push_back({std::int64_t(changeLog_.size()) + 1, action, model, std::move(modelId), at, std::move(removed)});
}

QDateTime Store::stamp()
{
    // Two changes in the same millisecond, or a system clock set back, would otherwise give equal
    // or falling times. If the last stamp was 10:00:00.500 and the clock still says so, this one
    // becomes 10:00:00.501.
    QDateTime now = QDateTime::currentDateTimeUtc();
    if (lastStamp_.isValid() && now <= lastStamp_)
        now = lastStamp_.addMSecs(1);
    lastStamp_ = now;
    return now;
}

QString Store::timeText(const QDateTime& time)
{
    // The milliseconds have to be written out, since neighbouring stamps may differ by just one.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

boost::json::object ChangeEvent::toJson() const
{
    // The copy of a deleted record that the log holds is not part of what is sent.
    return {{"id", id},
            {"action_type", action},
            {"model", model.toStdString()},
            {"model_id", modelId},
            {"created_at", Store::timeText(at).toStdString()}};
}

const boost::json::object* Store::user(const QString& username) const
{
    for (const auto& entry : users_) {
        const auto* object = entry.if_object();
        if (object && object->contains("username") && textOf(object->at("username")) == username)
            return object;
    }
    return nullptr;
}

const boost::json::object* Store::userByToken(const QString& token) const
{
    // A request without a bearer token arrives here as an empty text, which would otherwise match
    // a user whose stored token is empty.
    if (token.isEmpty())
        return nullptr;
    for (const auto& entry : users_) {
        const auto* object = entry.if_object();
        const auto* data = object && object->contains("data") ? object->at("data").if_object() : nullptr;
        if (data && data->contains("token") && textOf(data->at("token")) == token)
            return object;
    }
    return nullptr;
}

// ---- what the server was asked -------------------------------------------------------------

void AskCounter::count(const QString& what)
{
    // The first request starts the clock, so times count from about zero and do not jump with the
    // system's time.
    if (!clock_.isValid())
        clock_.start();
    countAt(what, clock_.elapsed());
}

// Updates the totals, the longest steady run and the worst bursts for one kind of request. Times
// must not decrease from call to call, because the kept ones are searched as a sorted list.
void AskCounter::countAt(const QString& what, qint64 at)
{
    Asked& asked = asked_[what];
    ++asked.total;
    if (!asked.recent.empty()) { // the previous request's time is the newest kept
        const qint64 gap = at - asked.recent.back();
        // Steady means at least steadyGap long and between two thirds and one and a half times the
        // gap that began the run, written with whole numbers to avoid division. For a first gap of
        // 3000 ms, that is 2000 to 4500 ms. Comparing with the first gap, not the previous one,
        // stops a run from drifting slowly.
        const bool steady = asked.runGap > 0 && gap >= steadyGap.count() && 3 * gap >= 2 * asked.runGap && 2 * gap <= 3 * asked.runGap;
        if (steady) {
            asked.worstRun = std::max(asked.worstRun, ++asked.run);
        } else {
            // A gap that breaks the run may begin the next: its two ends already count as 2
            // requests. Gaps of 3000, 3100 and 9000 ms, all above steadyGap, give runs of 2, 3 and
            // again 2. A gap that is too short leaves a run of 1.
            asked.runGap = gap >= steadyGap.count() ? gap : 0;
            asked.run = asked.runGap > 0 ? 2 : 1;
            asked.worstRun = std::max(asked.worstRun, asked.run);
        }
    }
    // Added before the old times are dropped, so the list never runs empty in the loop and the
    // next call can still measure its gap after a long silence.
    asked.recent.push_back(at);
    while (asked.recent.front() <= at - longWindow.count())
        asked.recent.pop_front();
    // Finds the first time strictly inside the short window. With a window of 1000 ms and a
    // request at 5000, one at 4000 no longer counts but one at 4001 does.
    const auto secondAgo = std::upper_bound(asked.recent.begin(), asked.recent.end(), at - shortWindow.count());
    asked.worstShort = std::max(asked.worstShort, int(asked.recent.end() - secondAgo));
    asked.worstLong = std::max(asked.worstLong, int(asked.recent.size()));
}

int AskCounter::total(const QString& what) const
{
    return asked_.value(what).total;
}

AskCounter::Burst AskCounter::worst(std::chrono::milliseconds window) const
{
    Burst burst;
    for (auto it = asked_.constBegin(); it != asked_.constEnd(); ++it) {
        // Any window other than the long one gets the figures of the short one. Ties go to the
        // name that sorts first, so the answer does not depend on the order of the map.
        const int count = window == longWindow ? it->worstLong : it->worstShort;
        if (count > burst.count || (count == burst.count && it.key() < burst.what))
            burst = {it.key(), count};
    }
    return burst;
}

AskCounter::Burst AskCounter::steadiest(const QString& prefix) const
{
    Burst run;
    for (auto it = asked_.constBegin(); it != asked_.constEnd(); ++it)
        if (it.key().startsWith(prefix) && (it->worstRun > run.count || (it->worstRun == run.count && it.key() < run.what)))
            run = {it.key(), it->worstRun};
    return run;
}

// ---- endpoint sets --------------------------------------------------------------------------

namespace {
std::vector<EndpointSet::Installer>& installers()
{
    // Created on first use, so an EndpointSet defined at namespace scope in another source file
    // can register itself whichever file is initialised first.
    static std::vector<EndpointSet::Installer> list;
    return list;
}
} // namespace

EndpointSet::EndpointSet(Installer installer)
{
    installers().push_back(std::move(installer));
}

void EndpointSet::installAll(Server& server)
{
    for (const auto& install : installers())
        install(server);
}

// ---- server ---------------------------------------------------------------------------------

Server::Server(const QString& seedDir, QObject* parent)
    : QAbstractHttpServer(parent)
    , seedDir_(seedDir)
{
    // The order matters: an endpoint set that registers the same path and method replaces the
    // default route, because it comes later.
    store_.load(seedDir_);
    installDefaultRoutes();
    EndpointSet::installAll(*this);
}

Server::~Server()
{
    // Runs while the store, the requests and the counters still exist, so the callback can read
    // them.
    if (onEnd_)
        onEnd_(*this);
}

QString Server::defaultSeedDir()
{
    return QStringLiteral(DEVSERVER_SEED_DIR);
}

quint16 Server::listenLocal(quint16 port)
{
    // Port 0 lets the system choose a free one. The result is kept because baseUrl() is built from
    // it; 0 means that listening failed, and then no signal is sent.
    port_ = listen(QHostAddress::LocalHost, port);
    if (port_ != 0)
        emit listening(port_);
    return port_;
}

QString Server::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

QString Server::apiUrl() const
{
    return baseUrl() + QStringLiteral("api/");
}

void Server::route(const QByteArray& method, const QString& path, Handler handler)
{
    // A second handler for the same method and path replaces the first. Paths are given without a
    // leading slash, and "*" as the method serves those without a handler of their own.
    routes_[path][method] = std::move(handler);
}

void Server::routePrefix(const QString& prefix, Handler handler)
{
    // Prefixes are tried in the order they were added and the first match answers, so a longer one
    // has to be added before a shorter one that covers it.
    prefixRoutes_.append({prefix, std::move(handler)});
}

void Server::setOverride(const QString& path, Override answer)
{
    overrides_[path] = std::move(answer);
}

void Server::clearOverride(const QString& path)
{
    overrides_.remove(path);
}

void Server::clearOverrides()
{
    overrides_.clear();
}

void Server::hold(const QString& path)
{
    // Holding a path that is already held must not throw away the replies waiting there.
    if (!held_.contains(path))
        held_.insert(path, {});
}

void Server::release(const QString& path)
{
    // The path is taken out first, so requests that come in from now on are answered directly. The
    // waiting replies go out in order of arrival.
    const QList<std::function<void()>> replies = held_.take(path);
    for (const auto& reply : replies)
        reply();
}

int Server::heldCount(const QString& path) const
{
    const auto it = held_.constFind(path);
    return it == held_.constEnd() ? 0 : int(it->size());
}

void Server::setChaos(std::optional<Chaos> chaos)
{
    chaos_ = std::move(chaos);
    // Seeding anew makes the same seed give the same rolls again for the same sequence of
    // requests.
    if (chaos_)
        dice_.seed(chaos_->seed);
}

QList<Request> Server::requestsTo(const QString& path) const
{
    QList<Request> out;
    for (const Request& r : requests_)
        if (r.path == path)
            out.append(r);
    return out;
}

void Server::setDomainList(QStringList lines)
{
    domainList_ = std::move(lines);
}

Response Server::dispatch(const Request& request)
try {
    // An exact path comes before the prefixes, and an exact method before "*". Once the path is
    // known, a method without a handler ends in 405 and the prefixes are not tried.
    if (auto it = routes_.constFind(request.path); it != routes_.constEnd()) {
        if (auto h = it->constFind(request.method); h != it->constEnd())
            return (*h)(request);
        if (auto h = it->constFind("*"); h != it->constEnd())
            return (*h)(request);
        return Response::json(405, boost::json::object{{"message", "Method not allowed"}});
    }
    for (const auto& [prefix, handler] : prefixRoutes_)
        if (request.path.startsWith(prefix))
            return handler(request);
    return Response::json(404, boost::json::object{{"message", "Not found"}});
} catch (const std::exception& error) {
    // A handler that met a stored value of a shape it does not expect.
    return Response::json(500, boost::json::object{{"message", error.what()}});
}

bool Server::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    Request request;
    request.method = methodName(httpRequest.method());
    request.path = httpRequest.url().path();
    if (request.path.startsWith('/'))
        request.path.remove(0, 1);
    request.query = httpRequest.query();
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    // Noted before the answer is chosen, so requests that are dropped, kept silent or failed on
    // purpose are seen by requestsTo() and the counter as well.
    requests_.append(request);
    asked_.count(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    // Counts down per path: with 3 set, two requests are answered as usual and the third takes the
    // server offline. The entry is removed then, so it happens once.
    if (auto at = offlineAt_.find(request.path); at != offlineAt_.end() && --*at <= 0) {
        offlineAt_.erase(at);
        // Unanswered: the connection goes down with the others once this call has returned.
        QMetaObject::invokeMethod(this, &Server::goOffline, Qt::QueuedConnection);
        return true;
    }

    Response response;
    std::chrono::milliseconds delay{0};
    if (auto it = overrides_.find(request.path); it != overrides_.end()) {
        // A positive number is used up one request at a time: with 2, two connections are closed
        // and the third request gets the rest of the override. A negative number closes every
        // time, and 0 closes none.
        if (it->closeWithoutReply != 0) {
            if (it->closeWithoutReply > 0)
                --it->closeWithoutReply;
            // The request has been read in full; the connection ends once this call has returned.
            QMetaObject::invokeMethod(
                socket,
                [socket = QPointer<QTcpSocket>(socket)] {
                    if (socket)
                        socket->disconnectFromHost();
                },
                Qt::QueuedConnection);
            return true;
        }
        if (it->never) {
            keepSilent(httpRequest, socket);
            return true;
        }
        delay = it->delay;
        // Copied, like the delay above, before the handler runs, since a handler that changes the
        // overrides would leave `it` invalid.
        if (const auto reshape = it->reshape) {
            response = dispatch(request);
            reshape(response);
        } else {
            response = {it->status, it->body, it->contentType};
        }
    } else if (chaos_) {
        const int roll = std::uniform_int_distribution(0, 99)(dice_);
        // Drawn before the roll is looked at, so each request without an override takes both draws
        // whatever becomes of it, and the sequence stays repeatable.
        delay = std::chrono::milliseconds(std::uniform_int_distribution<qint64>(0, chaos_->maxDelay.count())(dice_));
        if (roll < chaos_->neverPercent) {
            keepSilent(httpRequest, socket);
            return true;
        }
        // With 10 percent never and 20 percent fail, rolls 0 to 9 stay silent, 10 to 29 fail and
        // 30 to 99 are answered normally. Failed requests do not reach a handler, so they change
        // nothing in the store.
        if (roll < chaos_->neverPercent + chaos_->failPercent)
            response = roll % 2 ? Response::json(429, boost::json::object{{"message", "Too Many Attempts."}})
                                : Response::json(500, boost::json::object{{"message", "Server Error"}});
        else
            response = dispatch(request);
    } else {
        response = dispatch(request);
    }

    // Shared, because a responder can be moved but not copied, while the std::function that may
    // keep this reply needs a copyable callable.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(httpRequest, socket));
    auto write = [responder, response, socket = QPointer<QTcpSocket>(socket), sendsDate = sendsDate_] {
        // A delayed or held reply may come due after the client has gone; the guarded pointer is
        // null by then.
        if (!socket)
            return;
        const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
        if (!sendsDate) {
            responder->write(response.body, response.contentType, status);
            return;
        }
        // As web servers write it (RFC 9110): the time the reply goes, in whole seconds.
        const QByteArray date =
            QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
        responder->write(response.body, {{"Content-Type", response.contentType}, {"Date", date}}, status);
    };
    // The handler has already run, so its changes are in the store while the reply waits. A delay
    // on a held path begins only at release().
    if (auto kept = held_.find(request.path); kept != held_.end())
        kept->append(delay.count() > 0 ? std::function<void()>([this, delay, write] { QTimer::singleShot(delay, this, write); })
                                       : std::function<void()>(write));
    else if (delay.count() > 0)
        QTimer::singleShot(delay, this, write);
    else
        write();
    return true;
}

void Server::keepSilent(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // The responder lives, silent, until the client gives up.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The empty slot owns the responder through its capture; when the socket is destroyed the
    // connection goes, and the responder with it.
    connect(socket, &QObject::destroyed, this, [responder] {});
}

void Server::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void Server::installDefaultRoutes()
{
    route("GET", "domains.txt", [this](const Request&) {
        // Read at request time, because the port is not known yet when the routes are installed. A
        // list set to empty gives an empty body, not the server's own address.
        const QStringList lines = domainList_.value_or(QStringList{baseUrl()});
        return Response::text(200, lines.join('\n').toUtf8());
    });

    route("POST", "api/login", [this](const Request& request) {
        const QUrlQuery form = request.form();
        const QString username = form.queryItemValue("username", QUrl::FullyDecoded);
        const QString password = form.queryItemValue("password", QUrl::FullyDecoded);
        const boost::json::object* user = store_.user(username);
        // An unknown user and a wrong password get the same answer. The comparison as text also
        // accepts a password seeded as a number.
        if (!user || !user->contains("password") || textOf(user->at("password")) != password)
            return Response::json(401, boost::json::object{{"status", false}, {"message", "Invalid credentials"}, {"data", nullptr}});
        return Response::json(200, boost::json::object{{"status", true}, {"message", "Login successful"}, {"data", user->at("data")}});
    });

    routePrefix("storage/", [this](const Request& request) {
        // Only files inside the storage folder are served.
        const QDir root(seedDir_ + QStringLiteral("/storage"));
        // Cleaning resolves the dots before the check: "a/../b.png" becomes "b.png" and is served,
        // while "a/../../b.png" becomes "../b.png" and gets 404.
        const QString relative = QDir::cleanPath(request.path.mid(int(qstrlen("storage/"))));
        if (relative.startsWith("..") || QDir::isAbsolutePath(relative))
            return Response::json(404, boost::json::object{{"message", "Not found"}});
        QFile file(root.filePath(relative));
        if (!file.open(QIODevice::ReadOnly))
            return Response::json(404, boost::json::object{{"message", "Not found"}});
        const QByteArray type = QMimeDatabase().mimeTypeForFile(file.fileName()).name().toUtf8();
        return Response::text(200, file.readAll(), type);
    });
}

} // namespace devserver
