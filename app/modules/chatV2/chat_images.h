#pragma once
// Images of the chat by address: loaded once over HTTP, decoded off the interface thread and kept in a
// cache bounded by memory. Screens ask for an address and redraw when it has finished.

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>

class ChatImages final : public QObject {
    Q_OBJECT
public:
    static ChatImages& instance();

    // The decoded image; null while it loads, when it failed or when it has left the cache.
    QImage cached(const QString& url) const;
    bool hasFailed(const QString& url) const;
    bool isLoading(const QString& url) const;
    // Starts loading the address unless it is cached, loading or has failed; `finished` follows.
    void request(const QString& url);
    // Forgets every image and failure (tests).
    void clear();

signals:
    void finished(const QString& url, bool ok);

private:
    ChatImages();
    ~ChatImages() override;
    void load(QString url);

    struct Impl;
    std::unique_ptr<Impl> d;
};
