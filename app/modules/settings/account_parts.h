#pragma once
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
inline const QString user = QStringLiteral("assets/icons/Icons - Settings/user.svg");
inline const QString translation = QStringLiteral("assets/icons/Icons - Settings/Translation.svg");
inline const QString infoCircle = QStringLiteral("assets/icons/Icons - Settings/info-circle.svg");
inline const QString policy = QStringLiteral("assets/icons/Icons - Settings/Policy.svg");
inline const QString logConfigurations = QStringLiteral("assets/icons/log-configurations.png");
inline const QString selectedFile = QStringLiteral("assets/icons/selected-file.svg");
inline const QString lockReset = QStringLiteral("assets/icons/account/lock-reset.svg");
inline const QString chevronUp = QStringLiteral("assets/icons/account/chevron-up.svg");
inline const QString chevronDown = QStringLiteral("assets/icons/account/chevron-down.svg");
inline const QString chevronLeft = QStringLiteral("assets/icons/account/chevron-left.svg");
inline const QString chevronRight = QStringLiteral("assets/icons/account/chevron-right.svg");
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
