#pragma once
// Small screen elements of the home screens: pictures from the tenant's storage, text cut after a
// number of lines, layered children, a page carousel and the items of the bottom bar.

#include <QAbstractButton>
#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QVariantAnimation;
class QTimer;

namespace home {

// A picture of the tenant's storage; none when it cannot be loaded. Each address is fetched once and
// kept while memory allows.
QCoro::Task<std::optional<QImage>> fetchPicture(QUrl url);

// A compiled-in asset ("assets/images/home/1.jpeg", or an SVG drawn at `size` in `tint`).
QImage assetPicture(const QString& assetPath);
QPixmap assetIcon(const QString& assetPath, const QColor& tint, int size);

// A picture drawn to cover its box, clipped to rounded corners; empty until one is set.
class PictureBox final : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    void setImage(QImage image);
    // Loads the picture at the address; `failed` runs when it cannot be loaded.
    void setUrl(const QUrl& url, std::function<void()> failed = {});
    void setRadius(qreal radius);
    void setCircle(bool circle);
    bool hasImage() const { return !image_.isNull(); }
    QUrl url() const { return url_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QUrl url, std::function<void()> failed);

    QImage image_;
    QUrl url_;
    qreal radius_ = 0;
    bool circle_ = false;
};

// Text on at most `maxLines` lines, the last one cut with an ellipsis.
class ElidedText final : public QWidget {
    Q_OBJECT
public:
    ElidedText(QString text, int maxLines, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList lines(int width) const;

    QString text_;
    int maxLines_;
    QColor color_;
};

// Children layered from the top, the first one at the bottom. A layer fills the width, or keeps its
// own width at the start corner (mirrored in right-to-left layouts) or at the right corner (never
// mirrored). The box is as high as its highest layer.
class StackBox final : public QWidget {
    Q_OBJECT
public:
    enum class Placement { TopStart, TopRight, FillWidth };
    explicit StackBox(QWidget* parent = nullptr);
    void addLayer(QWidget* layer, Placement placement, QPoint offset = {});
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        Placement placement;
        QPoint offset;
    };
    QRect layerRect(const Layer& layer, int width) const;
    void place();

    QList<Layer> layers_;
};

// Pages side by side: the current one in the centre, its neighbours peeking in at the sides. The
// pages wrap around; the carousel can advance on its own.
class PageCarousel final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int height = 250;
        qreal viewportFraction = 0.8;
        bool enlargeCenterPage = true;
        qreal enlargeFactor = 0.3;
        bool autoPlay = false;
        std::chrono::milliseconds autoPlayInterval{4000};
        std::chrono::milliseconds animationDuration{800};
        QEasingCurve curve = QEasingCurve::OutCubic;
    };

    explicit PageCarousel(Options options, QWidget* parent = nullptr);

    // Takes the pages; the current page goes back to the first.
    void setPages(const QList<QWidget*>& pages);
    int count() const { return int(pages_.size()); }
    QWidget* page(int index) const { return pages_.value(index); }
    int currentPage() const { return current_; }
    const Options& options() const { return options_; }

    void nextPage();
    void previousPage();
    void animateToPage(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();
    void moveBy(int steps);

    Options options_;
    QList<QWidget*> pages_;
    int current_ = 0;
    qreal position_ = 0; // the page in the centre, fractional while animating
    QVariantAnimation* slide_ = nullptr;
    QTimer* autoPlay_ = nullptr;
    QPoint pressAt_;
};

// An item of the home screen's bottom bar: an icon (any widget) with a tooltip and no label, raised on
// a faint rounded background while it is the selected one.
class NavBarItem final : public QAbstractButton {
    Q_OBJECT
public:
    NavBarItem(QWidget* icon, const QString& tooltip, int index, QWidget* parent = nullptr);

    int index() const { return index_; }
    QWidget* iconWidget() const { return icon_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // A small red box with the count over the icon's top end corner; none hides it.
    void setBadge(std::optional<std::int64_t> count);
    QString badgeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* icon_;
    int index_;
    bool selected_ = false;
    qreal emphasis_ = 0; // 0 at rest, 1 selected; animated
    QVariantAnimation* animation_ = nullptr;
    QWidget* badge_ = nullptr;
    QString badgeText_;
};

} // namespace home
