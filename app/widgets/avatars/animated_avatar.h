#pragma once
// A round picture of a person, or their initials when there is no picture. It grows a little while it
// is pressed; it has no tap action of its own.

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AnimatedAvatar final : public QWidget {
    Q_OBJECT
public:
    // `imagePath` is a path below the tenant's file storage, as a record's "image" holds it.
    explicit AnimatedAvatar(std::optional<QString> name, std::optional<QString> imagePath = std::nullopt, QWidget* parent = nullptr);

    // The initials shown without a picture: the first letters of the first two words of the name,
    // upper-cased; the first letter of a one-word name; "-" for no name or a blank one.
    static QString buildAvatarByName(const std::optional<QString>& name);

    // The storage base read when the avatar was created: the preference "link" + "storage/".
    const QString& storageUrl() const { return storageUrl_; }
    // The picture once it has loaded; null before, and when there is none or it could not load.
    const QPixmap& picture() const { return picture_; }
    qreal scale() const { return scale_; }

    QSize sizeHint() const override;

signals:
    void pictureLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> loadPicture(QUrl url);
    void animateScaleTo(qreal target);

    std::optional<QString> name_;
    std::optional<QString> imagePath_;
    QString storageUrl_;
    QPixmap picture_;
    bool loadFinished_ = false;
    qreal scale_ = 1.0;
    QVariantAnimation scaleAnimation_;
};
