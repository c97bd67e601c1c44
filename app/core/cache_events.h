#pragma once
// Tells screens that a value of the local document store was written (a cached list page refreshed by
// the change log, a list fetch, a removal of deleted rows), so that a list showing that page can bring
// its rows up to date. Only the UI thread uses it.
//
// A writer that knows which rows of a cached page changed says so (rowsChanged, just before stored):
// a list then changes those rows alone instead of reading the whole page again.

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

// What changed in the rows of a cached page ({"data": {"data": [rows]}}) with one write.
struct RowChanges {
    // Rows changed or new in the page: the id (as text) and the row's position in the page as stored.
    QList<QPair<QString, int>> upserted;
    // Ids of the rows no longer in the page.
    QStringList removed;

    bool isEmpty() const { return upserted.isEmpty() && removed.isEmpty(); }
};

class CacheEvents final : public QObject {
    Q_OBJECT
public:
    static CacheEvents& instance();

signals:
    // The value under the key was written.
    void stored(const QString& key);
    // The page under the key was written with these row changes; `stored` follows for the same key.
    void rowsChanged(const QString& key, const RowChanges& changes);

private:
    CacheEvents() = default;
};
