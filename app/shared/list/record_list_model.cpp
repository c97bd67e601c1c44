/*
 * Turns JSON records into keyed rows for Qt views and, when a new set arrives, signals the
 * removals, moves, inserts and changes that lead from the old rows to the new ones instead of a
 * model reset. Incoming arrays pass through keyed(), and the key it gives a row ties old and new
 * rows together. The key-to-row index is refreshed lazily: edits lower staleFrom_, and rowOfKey()
 * reindexes from there when it must. Records are shared and const, so a change swaps the pointer.
 * The proxy filters by text and by a predicate, reaching the record through recordOf().
 */
#include "shared/list/record_list_model.h"

#include "core/json.h"

#include <QSet>

#include <algorithm>
#include <limits>

RecordListModel::RecordListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and a row of a flat list has no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    if (role == Qt::DisplayRole || role == KeyRole)
        return rows_[std::size_t(index.row())].key;
    return {};
}

// A missing or null id gives "#" and the position, so the fourth row of a first page becomes "#3".
// Such a key names a place, not a record.
QString RecordListModel::keyOf(const boost::json::object& record, qsizetype position)
{
    const auto* id = record.if_contains("id");
    return id && !id->is_null() ? json::textOf(*id) : QStringLiteral("#") + QString::number(position);
}

// The first holder keeps the plain key and later ones get a count: three rows with id 7 become 7,
// 7#1 and 7#2. setKeyedRows() matches rows by key and relies on distinct ones.
void RecordListModel::makeKeysUnique(std::vector<Row>& rows)
{
    // The same id twice in one set of rows keeps both rows apart.
    QHash<QString, int> seen;
    seen.reserve(qsizetype(rows.size()));
    for (Row& row : rows)
        if (const int times = seen[row.key]++; times > 0)
            row.key += QStringLiteral("#") + QString::number(times);
}

std::vector<RecordListModel::Row> RecordListModel::keyed(boost::json::array rows, qsizetype firstPosition)
{
    std::vector<Row> out;
    out.reserve(rows.size());
    for (boost::json::value& value : rows) {
        auto* record = value.if_object();
        // An element that is not an object becomes an empty record, so later positions still match
        // the array.
        auto held = std::make_shared<const boost::json::object>(record ? std::move(*record) : boost::json::object());
        // Braces evaluate left to right, so the key is read before held is moved away.
        out.push_back({keyOf(*held, firstPosition + qsizetype(out.size())), std::move(held)});
    }
    makeKeysUnique(out);
    return out;
}

std::vector<RecordListModel::Row> RecordListModel::keyed(const std::shared_ptr<const boost::json::value>& owner,
                                                         const boost::json::array& rows)
{
    // Static because rows may point at it for as long as they live, and the owner does not keep it
    // alive.
    static const boost::json::object none;
    std::vector<Row> out;
    out.reserve(rows.size());
    for (const boost::json::value& value : rows) {
        const auto* record = value.if_object();
        // Shares the owner's lifetime: no copy of the record.
        std::shared_ptr<const boost::json::object> held(owner, record ? record : &none);
        out.push_back({keyOf(*held, qsizetype(out.size())), std::move(held)});
    }
    makeKeysUnique(out);
    return out;
}

// Starts at staleFrom_ if that is lower than the row asked for. Only a rebuild from row 0 drops
// old entries, so code that removes rows must take their keys out itself or rebuild from 0. The
// largest int in staleFrom_ means no row is stale.
void RecordListModel::reindex(int from) const
{
    from = std::min(from, staleFrom_);
    if (from == 0)
        rowOf_.clear();
    for (int row = from; row < int(rows_.size()); ++row)
        rowOf_.insert(rows_[std::size_t(row)].key, row);
    staleFrom_ = std::numeric_limits<int>::max();
}

int RecordListModel::rowOfKey(const QString& key) const
{
    // Rows before staleFrom_ are where the index says; from there on they may have moved since.
    if (staleFrom_ != std::numeric_limits<int>::max()) {
        // With staleFrom_ at 4, a key indexed at row 2 is answered at once; one indexed at 6, or
        // not found, has rows 4 onwards indexed first.
        if (const int row = rowOf_.value(key, -1); row >= 0 && row < staleFrom_)
            return row;
        reindex(staleFrom_);
    }
    return rowOf_.value(key, -1);
}

void RecordListModel::setRows(boost::json::array rows)
{
    setKeyedRows(keyed(std::move(rows), 0));
}

void RecordListModel::setRows(std::shared_ptr<const boost::json::value> owner, const boost::json::array& rows)
{
    setKeyedRows(keyed(owner, rows));
}

// From A B C D to C A X D: B is removed, C moves to the front, A matches, X is inserted and D
// matches. Persistent indexes of the rows that stay survive this, which a reset would not allow.
void RecordListModel::setKeyedRows(std::vector<Row> target)
{
    if (rows_.empty()) {
        // The first rows (or rows after none): put in at once.
        if (target.empty())
            return;
        beginInsertRows({}, 0, int(target.size()) - 1);
        rows_ = std::move(target);
        rowOf_.clear();
        staleFrom_ = 0; // indexed by key when first asked
        endInsertRows();
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(qsizetype(target.size()));
    for (const Row& row : target)
        wanted.insert(row.key);

    // Rows that are gone, in runs from the end.
    for (int i = int(rows_.size()) - 1; i >= 0;) {
        if (wanted.contains(rows_[std::size_t(i)].key)) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !wanted.contains(rows_[std::size_t(i)].key))
            --i;
        beginRemoveRows({}, i + 1, last);
        rows_.erase(rows_.begin() + (i + 1), rows_.begin() + (last + 1));
        endRemoveRows();
    }
    QSet<QString> present;
    present.reserve(qsizetype(rows_.size()));
    for (const Row& row : rows_)
        present.insert(row.key);

    // Every row left is wanted: walk the target, changing, moving up or inserting rows in place.
    for (std::size_t i = 0; i < target.size();) {
        Row& want = target[i];
        const int at = int(i);
        if (i < rows_.size() && rows_[i].key == want.key) {
            // The pointer check spares a deep comparison when both rows share one stored record;
            // equal content read anew sends no signal.
            if (rows_[i].record != want.record && *rows_[i].record != *want.record) {
                rows_[i].record = std::move(want.record);
                emit dataChanged(index(at), index(at));
            }
            ++i;
            continue;
        }
        if (!present.contains(want.key)) {
            // A run of new rows goes in at once.
            std::size_t end = i + 1;
            while (end < target.size() && !present.contains(target[end].key))
                ++end;
            beginInsertRows({}, at, int(end) - 1);
            rows_.insert(rows_.begin() + at, std::make_move_iterator(target.begin() + qsizetype(i)),
                         std::make_move_iterator(target.begin() + qsizetype(end)));
            endInsertRows();
            i = end;
            continue;
        }
        // A loaded row further down moves up to here.
        std::size_t from = i + 1;
        // The rows before i already hold the target's earlier keys, all different from this one,
        // so a present key must be further down.
        while (from < rows_.size() && rows_[from].key != want.key)
            ++from;
        beginMoveRows({}, int(from), int(from), {}, at);
        Row moved = std::move(rows_[from]);
        // The row leaves from below the destination, so position at is still right after the
        // erase.
        rows_.erase(rows_.begin() + qsizetype(from));
        rows_.insert(rows_.begin() + at, std::move(moved));
        endMoveRows();
        // Compare the record on the next pass at the same position.
    }
    // Any row may have shifted and removed keys are still indexed, so the index is rebuilt from
    // nothing.
    reindex(0);
}

void RecordListModel::appendRows(boost::json::array rows)
{
    // Positions continue from the loaded rows: with 20 loaded, a first incoming row without an id
    // is "#20" and cannot be taken for "#0".
    std::vector<Row> incoming = keyed(std::move(rows), qsizetype(rows_.size()));
    std::vector<Row> fresh;
    for (Row& row : incoming) {
        const int at = rowOfKey(row.key);
        if (at < 0) {
            // New rows are only collected here, so row numbers hold during the loop and views get
            // a single insert.
            fresh.push_back(std::move(row));
        } else if (*rows_[std::size_t(at)].record != *row.record) {
            rows_[std::size_t(at)].record = std::move(row.record);
            emit dataChanged(index(at), index(at));
        }
    }
    if (fresh.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    endInsertRows();
    reindex(first);
}

void RecordListModel::changeRecord(int row, boost::json::object record)
{
    changeRecord(row, std::make_shared<const boost::json::object>(std::move(record)));
}

// The key stays even if the new record carries another id, so the index needs no update. The
// signal goes out without comparing the records.
void RecordListModel::changeRecord(int row, std::shared_ptr<const boost::json::object> record)
{
    if (row < 0 || row >= int(rows_.size()) || !record)
        return;
    rows_[std::size_t(row)].record = std::move(record);
    emit dataChanged(index(row), index(row));
}

void RecordListModel::insertRecord(int row, boost::json::object record)
{
    insertRecord(row, std::make_shared<const boost::json::object>(std::move(record)));
}

void RecordListModel::insertRecord(int row, std::shared_ptr<const boost::json::object> record)
{
    if (!record)
        return;
    // A negative row lands at the front, one past the end is appended.
    row = std::clamp(row, 0, int(rows_.size()));
    Row added{keyOf(*record, qsizetype(rows_.size())), std::move(record)};
    // A taken key gets the row count as suffix: id 7 again among 5 rows becomes 7#5.
    if (rowOfKey(added.key) >= 0)
        added.key += QStringLiteral("#") + QString::number(rows_.size());
    beginInsertRows({}, row, row);
    rowOf_.insert(added.key, row);
    rows_.insert(rows_.begin() + row, std::move(added));
    staleFrom_ = std::min(staleFrom_, row);
    endInsertRows();
}

void RecordListModel::removeKeys(const QStringList& keys)
{
    std::vector<int> rows;
    rows.reserve(std::size_t(keys.size()));
    // Every key is looked up before any row goes, so the numbers all refer to the same state;
    // unknown keys are skipped.
    for (const QString& key : keys)
        if (const int row = rowOfKey(key); row >= 0)
            rows.push_back(row);
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    // A key named twice gives its row twice, and a second removal would hit whichever row had
    // taken its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Runs of neighbouring rows go at once, from the end, so the earlier rows keep their numbers.
    for (int i = int(rows.size()) - 1; i >= 0;) {
        const int last = rows[std::size_t(i)];
        int first = last;
        while (i > 0 && rows[std::size_t(i - 1)] == first - 1)
            first = rows[std::size_t(--i)];
        --i;
        beginRemoveRows({}, first, last);
        // Done while rows_ still holds the keys, since a partial reindex would leave them behind.
        for (int row = first; row <= last; ++row)
            rowOf_.remove(rows_[std::size_t(row)].key);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        staleFrom_ = std::min(staleFrom_, first);
        endRemoveRows();
    }
}

void RecordListModel::clear()
{
    if (rows_.empty())
        return;
    beginRemoveRows({}, 0, int(rows_.size()) - 1);
    rows_.clear();
    rowOf_.clear();
    staleFrom_ = std::numeric_limits<int>::max();
    endRemoveRows();
}

boost::json::array RecordListModel::toArray() const
{
    boost::json::array out;
    out.reserve(rows_.size());
    for (const Row& row : rows_)
        out.emplace_back(*row.record);
    return out;
}

// Follows the index down through any chain of proxies; an invalid index or another kind of model
// gives null. The pointer refers to the record the row holds now, so do not keep it across model
// changes.
const boost::json::object* RecordListModel::recordOf(const QModelIndex& index)
{
    QModelIndex source = index;
    while (source.isValid()) {
        if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model())) {
            source = proxy->mapToSource(source);
            continue;
        }
        const auto* model = qobject_cast<const RecordListModel*>(source.model());
        if (!model || source.row() >= model->rowCount())
            return nullptr;
        return &model->record(source.row());
    }
    return nullptr;
}

RecordSearchProxy::RecordSearchProxy(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void RecordSearchProxy::setSearch(const QString& key, const QString& text)
{
    if (key == key_ && text == text_)
        return;
    key_ = key;
    // Converted once here, as the filter needs it for each row it tests.
    stdKey_ = key.toStdString();
    text_ = text;
    invalidateRowsFilter();
}

void RecordSearchProxy::setRowFilter(std::function<bool(const boost::json::object& record)> accepts)
{
    rowFilter_ = std::move(accepts);
    // Function objects cannot be compared, so each call filters again.
    invalidateRowsFilter();
}

void RecordSearchProxy::setSearching(bool searching)
{
    if (searching == searching_)
        return;
    searching_ = searching;
    // Without a row filter the flag does not affect which rows pass.
    if (rowFilter_)
        invalidateRowsFilter();
}

bool RecordSearchProxy::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    // The source may itself be a proxy over the records (a status filter under the search).
    const boost::json::object* record = sourceModel() ? RecordListModel::recordOf(sourceModel()->index(sourceRow, 0)) : nullptr;
    if (!record)
        return true;
    // A search sets the row filter aside, so it also finds rows that filter would hide.
    if (!searching_ && rowFilter_ && !rowFilter_(*record))
        return false;
    if (text_.isEmpty())
        return true;
    const boost::json::value* value = json::find(*record, stdKey_);
    // Once there is a search text, a record without a value under the key cannot match.
    if (!value || value->is_null())
        return false;
    return json::textOf(*value).contains(text_, Qt::CaseInsensitive);
}
