/*
 * Turns a file or a web address into an image sized for a box, and hands it to a callback. Each
 * request becomes a key; a kept image answers at once, a request already running gains another
 * waiter, and otherwise a decode starts, after a download for an address. Decoding runs on the
 * worker, while deliver ends each started request, keeping the result and calling the waiters. A
 * callback can therefore run before the request returns, and is dropped if its context is gone.
 */
#include "shared/pictures/picture_loader.h"

#include "core/detach.h"
#include "core/http.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace pictures {

namespace {

qreal pictureRatio()
{
    return qGuiApp ? std::max<qreal>(1.0, qGuiApp->devicePixelRatio()) : 1.0;
}

// Box, fit and screen ratio are part of the key because the same picture decodes to different
// pixels for each.
QString pictureBoxKey(QSize box, Fit fit, qreal ratio)
{
    return QStringLiteral("|%1x%2|%3|%4").arg(box.width()).arg(box.height()).arg(int(fit)).arg(ratio);
}

// The size to decode at, in the picture's upright orientation.
QSize pictureDecodedSize(QSize shown, QSize box, Fit fit)
{
    // A box without a width asks for the picture's own size.
    if (shown.isEmpty() || box.width() <= 0)
        return shown;
    // Crop covers the box and leaves the excess to decode: 4000x3000 for 200x200 gives 266x200.
    if (fit == Fit::Crop)
        return box.height() > 0 ? shown.scaled(box, Qt::KeepAspectRatioByExpanding) : shown;
    // Otherwise the picture fits inside the box and is never enlarged. A very flat one, 4000x10 in
    // 200x200, would come to 200x0, so each side is held to at least 1.
    const QSize bound(std::min(box.width(), shown.width()), box.height() > 0 ? std::min(box.height(), shown.height()) : shown.height());
    return shown.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

Loader& Loader::shared()
{
    // Never deleted, so its destructor does not run while the program's statics are being torn
    // down.
    static auto* loader = new Loader;
    return *loader;
}

Loader::Loader()
{
    // One worker: many pictures picked at once decode one after the other, so that only one photo's
    // working memory is in use at a time, and that memory is taken again by the next one.
    workers_.setMaxThreadCount(1);
}

QImage Loader::decode(const QString& path, const QByteArray& bytes, QSize box, Fit fit, qreal pixelRatio)
{
    QBuffer buffer;
    QImageReader reader;
    if (bytes.isEmpty()) {
        reader.setFileName(path);
    } else {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
    }
    reader.setAutoTransform(true);
    const QSize pixelBox(qRound(box.width() * pixelRatio), qRound(box.height() * pixelRatio));
    QSize stored = reader.size();
    // The reader gives and takes sizes as stored, before the rotation it applies on reading. A
    // photo stored 4000x3000 with a quarter turn is fitted as 3000x4000, and the result is
    // transposed back. The flag is also set for a 270 degree turn.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QImage image;
    if (stored.isValid()) {
        const QSize target = pictureDecodedSize(turned ? stored.transposed() : stored, pixelBox, fit);
        reader.setScaledSize(turned ? target.transposed() : target);
        image = reader.read();
    } else {
        // A format that names no size before it is read: read whole, then scaled.
        image = reader.read();
        if (!image.isNull())
            image = image.scaled(pictureDecodedSize(image.size(), pixelBox, fit), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (image.isNull())
        return {};
    // Cuts the middle out of the covering image: 266x200 for a 200x200 box starts at x = 33.
    if (fit == Fit::Crop && pixelBox.height() > 0 && image.size() != pixelBox)
        image = image.copy((image.width() - pixelBox.width()) / 2, (image.height() - pixelBox.height()) / 2, pixelBox.width(),
                           pixelBox.height());
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

void Loader::local(const QString& path, QSize box, Fit fit, QObject* context, Done done)
{
    const QFileInfo info(path);
    const qreal ratio = pictureRatio();
    // A file changed in place is another picture.
    const QString key = QStringLiteral("file:") + path + u'|' + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' +
        QString::number(info.size()) + pictureBoxKey(box, fit, ratio);
    if (answerOrJoin(key, context, done))
        return;
    // Checked after joining, so that the caller is already among the waiters deliver answers.
    if (!info.isFile()) {
        deliver(key, {}, false);
        return;
    }
    startDecode(key, path, {}, box, fit);
}

void Loader::stored(const QUrl& address, QSize box, Fit fit, QObject* context, Done done)
{
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Never a local file or a share named by a record.
        if (context)
            done({});
        return;
    }
    const QString key = QStringLiteral("url:") + address.toString(QUrl::FullyEncoded) + pictureBoxKey(box, fit, pictureRatio());
    if (answerOrJoin(key, context, done))
        return;
    detach(fetch(key, address, box, fit));
}

void Loader::clear()
{
    kept_.clear();
}

// True when nothing is left for the caller to start: the image was kept or the same key is already
// running. On false the caller must see that deliver is reached for this key, or later requests
// would join and wait forever.
bool Loader::answerOrJoin(const QString& key, QObject* context, Done& done)
{
    if (const QImage* image = kept_.object(key)) {
        if (context)
            done(*image);
        return true;
    }
    const bool running = waiting_.contains(key);
    waiting_[key].append({QPointer<QObject>(context), std::move(done)});
    return running;
}

void Loader::startDecode(const QString& key, QString path, QByteArray bytes, QSize box, Fit fit)
{
    ++decodes_;
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        deliver(key, watcher->result(), true);
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(&workers_, &Loader::decode, std::move(path), std::move(bytes), box, fit, pictureRatio()));
}

QCoro::Task<> Loader::fetch(QString key, QUrl address, QSize box, Fit fit)
{
    ++fetches_;
    auto sending = net::send(net::HttpRequest("GET", address).withTimeout(std::chrono::seconds(30)));
    const net::HttpResponse reply = co_await sending;
    // An empty body must stop here, since decode takes empty bytes to mean that it should read
    // from the path.
    if (!reply.isStatus(200) || reply.body.isEmpty()) {
        deliver(key, {}, false);
        co_return;
    }
    startDecode(key, {}, reply.body, box, fit);
}

void Loader::deliver(const QString& key, const QImage& image, bool keep)
{
    // The cost is in kilobytes, at least 1, so a null image from a failed decode is kept too; a
    // missing file or failed download is not, and the next request tries again.
    if (keep)
        kept_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    // Taken out before the calls, so a callback may ask for the same key again without touching
    // the list being walked.
    const QList<Waiter> waiters = waiting_.take(key);
    for (const Waiter& waiter : waiters)
        if (waiter.context)
            waiter.done(image);
}

} // namespace pictures
