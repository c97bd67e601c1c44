#pragma once
// The ticket's media shown in full: MediaImageScreen (a picture of the "Media Support" column), the
// ImageDetailScreen of pictures in ticket notes, VideoPlayerScreen and the video box ChewieVideoWidget.
// Every picture is fetched from its address; the zoomable view keeps the scale between 0.8 times the
// fitted picture and twice the covering one.

#include "widgets/media/image_detail_page.h"

#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;
class ZoomableImageView;

class MediaImageScreen final : public QWidget {
    Q_OBJECT
public:
    MediaImageScreen(QString storedPath, QString imageAddress, QWidget* parent = nullptr);

    const QString storedPath;
    const QString imageAddress;
    ZoomableImageView* viewer() const { return viewer_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeClose();
    ZoomableImageView* viewer_;
    QToolButton* close_;
};

namespace tickets {

// A picture of a ticket note, with a black close mark.
class ImageDetailScreen final : public ImageDetailPage {
    Q_OBJECT
public:
    explicit ImageDetailScreen(QString imageSrc, QWidget* parent = nullptr);
};

} // namespace tickets

// The box that stands for a video: a progress ring until it has started (within its first frames), then a
// box 0.8 times the window's width wide and 0.6 times that width high reading "Not Supported". The
// desktop plays no ticket video.
class ChewieVideoWidget final : public QWidget {
    Q_OBJECT
public:
    explicit ChewieVideoWidget(QUrl videoUrl = {}, QWidget* parent = nullptr);

    bool isInitialised() const { return isInitialised_; }
    QUrl videoUrl() const { return videoUrl_; }
    // The text the box shows: "Not Supported" once started, empty before.
    QString boxText() const;
    QSize sizeHint() const override;

signals:
    void initialised();
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _initializePlayer();

    QUrl videoUrl_;
    bool isInitialised_ = false;
    QStackedLayout* pages_;
    QLabel* box_;
};

class VideoPlayerScreen final : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlayerScreen(QUrl videoUrl, QWidget* parent = nullptr);
    const QUrl videoUrl;
    ChewieVideoWidget* video() const { return video_; }

private:
    ChewieVideoWidget* video_;
};
