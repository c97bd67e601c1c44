#pragma once
// Tells screens that a value of the local document store was written (a cached list page refreshed by
// the change log, a list fetch, a removal of deleted rows), so that a list showing that page can bring
// its rows up to date. Only the UI thread uses it.

#include <QObject>
#include <QString>

class CacheEvents : public QObject {
    Q_OBJECT
public:
    static CacheEvents& instance();

signals:
    // The value under the key was written.
    void stored(const QString& key);

private:
    CacheEvents() = default;
};
