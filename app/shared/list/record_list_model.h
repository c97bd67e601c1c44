#pragma once
// The rows of a module list, held once and keyed by record id, and the search over them.
//
// RecordListModel holds the records of the pages a list has loaded. setRows() and appendRows() bring
// it up to a new set of records row by row (inserts, in-place changes, moves and removals, never a
// reset), so the views keep their scroll position and selection when a page is reloaded or the change
// log updates it; changeRecord(), insertRecord() and removeKeys() touch the named rows alone. A
// record's key is its "id" as text; records without one are keyed by position.
//
// RecordSearchProxy filters the model by the lower-case text under one key (the rule of
// SearchFieldWithFilter: a record without the key matches only the empty text). Views sit on the
// proxy; recordOf() reads a record through any chain of proxies.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QAbstractListModel>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QString>

#include <functional>
#include <memory>
#include <limits>
#include <vector>

class RecordListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The record's key under this role (text); Qt::DisplayRole gives the same.
    static constexpr int KeyRole = Qt::UserRole + 1;

    explicit RecordListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Makes the model hold exactly these records, in this order, changing only what differs.
    void setRows(boost::json::array rows);
    // The same for rows held inside a shared value that is never changed in place (a cached page of
    // the document store): the records are shared with it, not copied, and a record that is the very
    // one already held is not compared.
    void setRows(std::shared_ptr<const boost::json::value> owner, const boost::json::array& rows);
    // Adds the records after the loaded ones; a record whose key is loaded already is changed in place.
    void appendRows(boost::json::array rows);
    void clear();

    // Changes by key, for updates that name the rows they touch (the change log): each costs the rows
    // it touches, not the rows loaded.
    // Replaces the record of a row (dataChanged for that row).
    void changeRecord(int row, boost::json::object record);
    void changeRecord(int row, std::shared_ptr<const boost::json::object> record);
    // Inserts a record at a row (0 to rowCount()); keyed by its id.
    void insertRecord(int row, boost::json::object record);
    void insertRecord(int row, std::shared_ptr<const boost::json::object> record);
    // Removes the rows of these keys; keys not loaded are skipped.
    void removeKeys(const QStringList& keys);

    const boost::json::object& record(int row) const { return *rows_[std::size_t(row)].record; }
    // The row of a key; -1 when none.
    int rowOfKey(const QString& key) const;
    // Every record, in order (a copy).
    boost::json::array toArray() const;

    // The record behind an index of this model or of any proxy chain over it; nullptr when none.
    static const boost::json::object* recordOf(const QModelIndex& index);

private:
    struct Row {
        QString key;
        std::shared_ptr<const boost::json::object> record; // never null; may live inside a shared page
    };
    static std::vector<Row> keyed(boost::json::array rows, qsizetype firstPosition);
    static std::vector<Row> keyed(const std::shared_ptr<const boost::json::value>& owner, const boost::json::array& rows);
    static void makeKeysUnique(std::vector<Row>& rows);
    void setKeyedRows(std::vector<Row> target);
    static QString keyOf(const boost::json::object& record, qsizetype position);
    void reindex(int from) const;

    std::vector<Row> rows_;
    mutable QHash<QString, int> rowOf_;
    mutable int staleFrom_ = std::numeric_limits<int>::max(); // rows from here on may not be where rowOf_ says
};

class RecordSearchProxy final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RecordSearchProxy(QObject* parent = nullptr);

    // Shows the records whose value under `key` contains `text` (compared in lower case); an empty text
    // shows every record.
    void setSearch(const QString& key, const QString& text);
    const QString& searchKey() const { return key_; }
    const QString& searchText() const { return text_; }

    // A selection the list keeps besides the search (the employees' status): while the search field is
    // closed only the records it accepts are shown; an open search looks through every record.
    void setRowFilter(std::function<bool(const boost::json::object& record)> accepts);
    void setSearching(bool searching);
    bool isSearching() const { return searching_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString key_;
    std::string stdKey_;
    QString text_;
    std::function<bool(const boost::json::object&)> rowFilter_;
    bool searching_ = false;
};
