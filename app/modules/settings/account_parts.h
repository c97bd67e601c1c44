#pragma once

#include "shared/assets/asset_names.h"
// Small parts shared by the account pages: their icons, a one-line label that ends in an ellipsis,
// and the top bar with a back arrow, an icon and a title.

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QToolButton;
class QVBoxLayout;

namespace account {

// Registers the icons of the account pages once; later calls do nothing.
void initResources();

// Sets an account page up: its icons, object name and white background. Answers the page's
// column, without margins or spacing, for the bar and the body.
QVBoxLayout* setUpPage(QWidget* page, const QString& name);

// Asset paths of the account pages.
namespace icons {
inline const QString user = assets::icons::settingsUser;
inline const QString translation = assets::icons::settingsTranslation;
inline const QString infoCircle = assets::icons::settingsInfoCircle;
inline const QString policy = assets::icons::settingsPolicy;
inline const QString logConfigurations = assets::icons::logConfigurations;
inline const QString selectedFile = assets::icons::selectedFile;
inline const QString lockReset = assets::icons::accountLockReset;
inline const QString chevronUp = assets::icons::accountChevronUp;
inline const QString chevronDown = assets::icons::accountChevronDown;
inline const QString chevronLeft = assets::icons::accountChevronLeft;
inline const QString chevronRight = assets::icons::accountChevronRight;
} // namespace icons

// One line of text, shown as written, cut with an ellipsis at the end edge when it does not fit.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Puts the label's text at the start edge of the interface (the right in Arabic), whatever the
// direction of the text itself, so that English text lines up with the mirrored layout.
void alignToStart(QLabel* label, Qt::Alignment vertical = Qt::AlignTop);

// A tool button with the back arrow that closes the page holding it.
QToolButton* backButton(QWidget* page, const QString& objectName = QStringLiteral("backButton"));

// The top bar of a support page: 80 high in the light background colour, the back arrow, an icon
// in the main colour and the title in capitals.
class PageBar final : public QWidget {
    Q_OBJECT
public:
    PageBar(const QString& iconPath, const QString& title, QWidget* parent = nullptr);
    QLabel* titleLabel() const { return title_; }

private:
    QLabel* title_ = nullptr;
};

} // namespace account

namespace account {

// A picture fetched from an address. Until it arrives, and when it cannot be loaded, it shows a
// placeholder: the person icon in a ring (round pictures) or a grey box with an error mark.
class NetworkImage final : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Circle, Plain };
    // A Circle is `size` wide and high; a Plain picture is at most size.width() wide, in proportion.
    NetworkImage(const QString& url, Shape shape, QSize size, QWidget* parent = nullptr);

    bool isLoaded() const { return !image_.isNull(); }
    bool hasFailed() const { return failed_; }
    QSize sizeHint() const override;

    // A round picture's stand-in where there is no address or the picture cannot be loaded: initials in
    // bold on a filled disc (the person icon in a ring when none are set).
    struct Initials {
        QString text;
        QColor background;
        int pixelSize = 16;
    };
    void setInitials(Initials initials);
    const std::optional<Initials>& initials() const { return initials_; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> load(QString url);

    Shape shape_;
    QSize size_;
    QImage image_;
    bool failed_ = false;
    std::optional<Initials> initials_;
};

} // namespace account
