#pragma once
// One picture shown full size and zoomable: fetched from an http or https address (nothing else is
// read), drawn on a white box, zoomed with the wheel or a pinch and panned by dragging. The scale stays
// between 0.8 times the scale at which the whole picture fits ("contained") and twice the scale at which
// it covers the whole view ("covered"). While the picture loads a progress ring turns; a picture that
// cannot be fetched or read shows an error mark and a short text instead.

#include <QImage>
#include <QPointF>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ZoomableImageView final : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };

    explicit ZoomableImageView(QWidget* parent = nullptr);

    // Fetches the picture at the address (any earlier load is dropped).
    void load(const QUrl& address);
    // Shows a picture at once; a null image shows the error display.
    void setImage(const QImage& image);

    State state() const { return state_; }
    const QImage& image() const { return image_; }

    double scale() const { return scale_; }
    double containedScale() const;
    double coveredScale() const;
    double minScale() const { return 0.8 * containedScale(); }
    double maxScale() const { return 2.0 * coveredScale(); }
    // Sets the scale, kept within the limits, around the view's centre.
    void setScale(double scale);
    // Multiplies the scale, kept within the limits, around a point of the view.
    void zoomBy(double factor, QPointF around);

signals:
    void stateChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> fetch(QUrl address, quint64 generation);
    void fit();
    void clampOffset();

    State state_ = State::Loading;
    QImage image_;
    double scale_ = 1.0;
    QPointF offset_; // the picture's centre relative to the view's centre
    QPointF dragFrom_;
    bool dragging_ = false;
    bool userZoomed_ = false;
    quint64 generation_ = 0;
    QWidget* ring_;
};
