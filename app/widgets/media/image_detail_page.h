#pragma once
// The full-screen view of a picture found inside a note: a bar with an empty title and a close mark at
// its start, and the zoomable picture fetched from the note's address under it (the tenant's own
// address only, as the note view shows it). The modules that show
// notes with pictures each name their own screen after it.

#include <QColor>
#include <QString>
#include <QWidget>

class QToolButton;
class ZoomableImageView;

class ImageDetailPage : public QWidget {
    Q_OBJECT
public:
    // `closeColor` invalid: the bar's usual icon colour.
    ImageDetailPage(QString imageSrc, QColor closeColor, QWidget* parent = nullptr);

    const QString imageSrc;
    ZoomableImageView* viewer() const { return viewer_; }
    QToolButton* closeButton() const { return close_; }

private:
    ZoomableImageView* viewer_;
    QToolButton* close_;
};
