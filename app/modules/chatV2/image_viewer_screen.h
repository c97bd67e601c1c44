#pragma once
// The full-screen gallery of one message's images: pages with zoom and pan, the position in the title,
// a strip of thumbnails when there is more than one, and saving the image on show to the documents
// folder.

#include <boost/json/array.hpp>

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QScrollArea;
class QToolButton;
class ChatSpinner;
class ImageGallery;
class ImageThumbnail;

class ImageViewerScreen final : public QWidget {
    Q_OBJECT
public:
    ImageViewerScreen(boost::json::array imagePaths, int openIndex, QString storageBase, QWidget* parent = nullptr);
    ~ImageViewerScreen() override;

    const boost::json::array imagePaths;
    const int openIndex;
    const QString storageBase;

    // The address to load for an entry: a text as it stands, a map's "imageUrl" (its text form when
    // that is null), any other value's text form; storageBase in front unless it begins with "http".
    QString _getImageUrl(const boost::json::value& entry) const;
    // Saves the entry on show as "image_<ms>.jpg" in the documents folder; one save at a time.
    QCoro::Task<> _downloadImage();
    void _showErrorSnackBar(const QString& text);
    void _showSuccessSnackBar(const QString& savedPath);

    int currentIndex() const { return _currentIndex; }
    bool isDownloading() const { return _isDownloading; }
    QString titleText() const;
    // Moves to the page; with `animate` it slides there in 300 ms.
    void goToPage(int index, bool animate = true);
    ImageGallery* gallery() const { return gallery_; }
    // The thumbnail strip; nullptr with a single image.
    QWidget* thumbnailStrip() const { return strip_; }
    QList<ImageThumbnail*> thumbnails() const { return thumbnails_; }

signals:
    void currentIndexChanged(int index);
    void downloadFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onPageChanged(int index);
    void setDownloading(bool downloading);

    int _currentIndex;
    bool _isDownloading = false;
    ImageGallery* gallery_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* download_ = nullptr;
    ChatSpinner* downloadSpinner_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* strip_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    QList<ImageThumbnail*> thumbnails_;
};

// The pages of the gallery, drawn side by side at a sliding position. The page on show zooms from
// "contained" up to three times "covered" with the wheel (or a double click) and pans by dragging;
// unzoomed, a drag or the arrow keys turn the page.
class ImageGallery final : public QWidget {
    Q_OBJECT
public:
    ImageGallery(QStringList urls, int page, QWidget* parent = nullptr);
    ~ImageGallery() override;

    int page() const { return page_; }
    int count() const { return int(urls_.size()); }
    void animateTo(int page);
    void jumpTo(int page);
    bool isLoaded(int page) const;
    bool hasFailed(int page) const;
    qreal zoom() const { return zoom_; }           // 1 = contained
    void setZoom(qreal zoom, QPointF anchor = {}); // clamped to its bounds

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QStringList urls_;
    int page_;
    qreal position_;
    qreal zoom_ = 1.0;
};

// One thumbnail of the strip: the image cropped to fill a square, framed in white when current.
class ImageThumbnail final : public QWidget {
    Q_OBJECT
public:
    ImageThumbnail(QString url, int index, QWidget* parent = nullptr);
    bool isFramed() const { return framed_; }
    void setFramed(bool framed);
    QSize sizeHint() const override { return QSize(56, 56); }

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString url_;
    int index_;
    bool framed_ = false;
};
