/*
 * Fetches and decodes pictures by address and reports each result through `finished`. An address
 * is in `loading` from request() until its result is in, then in the cache or in `failed`. One
 * that the cache has evicted is in none of them, so the next request() loads it again.
 */
#include "modules/chatV2/chat_images.h"

#include "core/detach.h"
#include "core/http.h"

#include <QCache>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// Kilobytes, the same unit as the cost given to insert() in load().
constexpr int cacheKilobytes = 96 * 1024; // decoded pixels kept
constexpr int largestSide = 4096;         // larger pictures are scaled down once decoded
constexpr auto loadTimeout = std::chrono::seconds(30);

// Runs on a pool thread, so it works on its argument alone. An empty result means the bytes are no
// readable image.
QImage decode(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    if (image.width() > largestSide || image.height() > largestSide)
        image = image.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

struct ChatImages::Impl {
    QCache<QString, QImage> cache{cacheKilobytes};
    QSet<QString> loading;
    QSet<QString> failed;
    int generation = 0; // a load started before clear() stores nothing
};

ChatImages& ChatImages::instance()
{
    static ChatImages* images = new ChatImages; // lives as long as the process
    return *images;
}

ChatImages::ChatImages()
    : d(std::make_unique<Impl>())
{
}

ChatImages::~ChatImages() = default;

QImage ChatImages::cached(const QString& url) const
{
    const QImage* image = d->cache.object(url);
    return image ? *image : QImage();
}

bool ChatImages::hasFailed(const QString& url) const
{
    return d->failed.contains(url);
}

bool ChatImages::isLoading(const QString& url) const
{
    return d->loading.contains(url);
}

void ChatImages::request(const QString& url)
{
    if (d->cache.contains(url) || d->loading.contains(url) || d->failed.contains(url))
        return;
    // Must come before load(): an address that is not http or https can finish before load()
    // returns, and its mark would then never be removed.
    d->loading.insert(url);
    load(url);
}

void ChatImages::clear()
{
    d->cache.clear();
    d->loading.clear();
    d->failed.clear();
    ++d->generation;
}

void ChatImages::load(QString url)
{
    const QUrl address(url, QUrl::StrictMode);
    const bool web = address.isValid() && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
    const int generation = d->generation;
    // The values are parameters, not captures, because a coroutine keeps its parameters while the
    // lambda itself is gone after this statement.
    detach([](QString url, QUrl address, bool web, int generation) -> QCoro::Task<> {
        QImage image;
        if (web) {
            auto reply = net::send(net::HttpRequest("GET", address).withTimeout(loadTimeout));
            const net::HttpResponse response = co_await reply;
            if (response.isStatus(200)) {
                QFuture<QImage> decoding = QtConcurrent::run(decode, response.body);
                image = co_await decoding;
            }
        }
        ChatImages& self = ChatImages::instance();
        if (generation != self.d->generation)
            co_return;
        self.d->loading.remove(url);
        const bool ok = !image.isNull();
        // A 1000 by 1000 picture of 4 bytes a pixel costs 3906; tiny ones cost at least 1.
        if (ok)
            self.d->cache.insert(url, new QImage(image), int(std::max<qsizetype>(1, image.sizeInBytes() / 1024)));
        else
            self.d->failed.insert(url);
        emit self.finished(url, ok);
    }(std::move(url), address, web, generation));
}
