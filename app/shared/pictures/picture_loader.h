#pragma once
// The one loader of the pictures that forms and details show small: picked files in the attach lists
// and stored pictures beside them. A picture is decoded on a worker thread, straight at the size it is
// shown (a 12-megapixel photo never lands whole in memory), and kept: a picked file by its path and
// modification time, a stored picture by its address, each at the size asked. Asking again, while it is
// decoding or after, decodes and fetches nothing more. The answer goes to a context object and is dropped
// when that object is gone by then.

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace pictures {

enum class Fit {
    Crop,  // fills the box, the overflow cut off evenly on both sides
    Width, // at most the box's width (and its height, when it has one), keeping the proportions
};

class Loader final : public QObject {
public:
    // The picture in device-independent pixels, its device pixel ratio set; a null image when the file or
    // the address gives no picture.
    using Done = std::function<void(const QImage&)>;

    static Loader& shared();

    // The picture of a local file. Runs `done` on the interface thread while `context` lives: at once when
    // it is kept already, later otherwise.
    void local(const QString& path, QSize box, Fit fit, QObject* context, Done done);
    // A stored picture, fetched once from its http(s) address; another scheme gives a null image and
    // opens nothing. A failed fetch is not kept: a later ask fetches again.
    void stored(const QUrl& address, QSize box, Fit fit, QObject* context, Done done);

    // How many pictures were decoded (a file read or a fetched reply), for tests and benchmarks.
    int decodeCount() const { return decodes_; }
    // How many stored pictures were fetched.
    int fetchCount() const { return fetches_; }
    // Forgets what is kept (decodes already running still answer).
    void clear();

    // Decodes outside a loader, on the calling thread: the picture in `bytes`, or the file at `path` when
    // `bytes` is empty.
    static QImage decode(const QString& path, const QByteArray& bytes, QSize box, Fit fit, qreal pixelRatio);

private:
    Loader();
    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };
    // Answers from the cache, or joins a decode or fetch already running; whether the ask is settled.
    bool answerOrJoin(const QString& key, QObject* context, Done& done);
    void startDecode(const QString& key, QString path, QByteArray bytes, QSize box, Fit fit);
    QCoro::Task<> fetch(QString key, QUrl address, QSize box, Fit fit);
    void deliver(const QString& key, const QImage& image, bool keep);

    QThreadPool workers_;
    QCache<QString, QImage> kept_{64 * 1024}; // in kilobytes
    QHash<QString, QList<Waiter>> waiting_;
    int decodes_ = 0;
    int fetches_ = 0;
};

} // namespace pictures
