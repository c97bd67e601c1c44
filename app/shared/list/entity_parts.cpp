/*
 * Reads display text and dates out of JSON records, and builds the small widgets that cards, forms
 * and details pages are put together from. The reading functions answer an empty text or the
 * fallback for values they cannot use. ElidedLabel holds the bounded full text and cuts it afresh
 * whenever its size, font, direction or alignment changes, so the shortened text is never the
 * source of the next cut. RecordCard paints from its Look alone, and SendButton keeps a button and
 * a ring in one row with one of them hidden.
 */
#include "shared/list/entity_parts.h"

#include "core/json.h"
#include "core/server_text.h"
#include "modules/login/progress_indicator.h"
#include "shared/components/components.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "widgets/container/custom_container_border.h"
#include "ui/page_parts.h"
#include "ui/text.h"

#include <boost/json/object.hpp>

#include <cmath>

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace entity {

QString textOr(const boost::json::object& record, const char* key, const QString& fallback)
{
    return json::textOr(record, key, fallback);
}

// Cuts without checking: "2024-05-06T10:00" gives "2024-05-06", and a text with no "T" comes back
// whole. dateOfDateTime() is the one that validates.
QString datePart(const boost::json::object& record, const char* key)
{
    const QString text = textOr(record, key, QString());
    const qsizetype at = text.indexOf(QLatin1Char('T'));
    return at < 0 ? text : text.left(at);
}

QString dateOfDateTime(const boost::json::value* value)
{
    if (!value || !value->is_string())
        return {};
    // Compiled once and kept. Groups 1 to 3 are the date, 4 and 5 the hour and minute. Seconds,
    // fraction and offset are accepted but do not move the date: "2024-05-06T23:30:00-05:00" stays
    // 2024-05-06.
    static const QRegularExpression dateTime(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,]\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const auto match = dateTime.match(json::textOf(*value).trimmed());
    if (!match.hasMatch())
        return {};
    // The pattern only settles the shape. "2024-02-30" matches it, and is refused here because
    // QDate knows the calendar.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return {};
    // A bare date leaves group 4 uncaptured and skips this check. With a time, 23:59 passes and
    // 24:00 is refused.
    if (match.hasCaptured(4) && (match.captured(4).toInt() > 23 || match.captured(5).toInt() > 59))
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName, int margin, const QColor& background)
{
    const QString fill = styles::css(background.isValid() ? background : ColorManager::material::pureWhite);
    // Selecting by object name keeps the fill off the other widgets on the page. Both values go
    // into one arg() call, so a "%" inside the name is not taken for a place marker.
    screen->setStyleSheet(QStringLiteral("#%1, #%1Content { background: %2; }").arg(objectName, fill));
    return ui::scrollingPage(screen, bar, objectName, margin, 0);
}

// The row takes over both widgets and has no parent itself, so the caller must place it in a
// layout or own it.
QWidget* pairRow(QWidget* start, QWidget* end)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(start, 1);
    layout->addWidget(end, 0, Qt::AlignTrailing);
    return row;
}

QLabel* label(const QString& text, int pixelSize, int weight, const QColor& color)
{
    auto* label = ui::plainLabel(text);
    // Keeps Qt from reading markup in a text: "<b>" shows as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(styles::dmSansFont(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1;")
                             .arg(styles::css(color.isValid() ? color : ColorManager::black)));
    label->setAccessibleName(label->text()); // as bounded as what it shows
    return label;
}

CustomContainerBorder* box(const QString& caption, QWidget* content, const QColor& border, Qt::Alignment across)
{
    return new CustomContainerBorder(
        {.borderColor = border, .crossAxisAlignment = across, .alignment = Qt::AlignTop | across, .caption = caption, .child = content});
}

// The inner label is in no layout; elide() sets its geometry. It is watched because a font change
// made on it does not reach this widget's own events.
ElidedLabel::ElidedLabel(QWidget* parent)
    : QWidget(parent)
    , label_(ui::plainLabel({}, this))
{
    label_->setTextFormat(Qt::PlainText);
    label_->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool ElidedLabel::eventFilter(QObject* watched, QEvent* event)
{
    // Styling may give the label another font once it is polished: measure again.
    if (watched == label_ && (event->type() == QEvent::FontChange || event->type() == QEvent::Polish)) {
        updateGeometry();
        // The parent's layout may still hold the width measured with the old font.
        if (QWidget* parent = parentWidget(); parent && parent->layout())
            parent->layout()->invalidate();
        elide();
    }
    return QWidget::eventFilter(watched, event);
}

// The text is stored first because sizeHint() and elide() both read it. Accessible names get the
// text before the ellipsis cut. elide() runs here directly, since a new text that leaves the width
// unchanged brings no resize event.
void ElidedLabel::setFullText(const QString& text)
{
    full_ = servertext::cut(text, ui::oneLineLimit); // more than one line can show is never kept
    setAccessibleName(full_);
    label_->setAccessibleName(full_);
    updateGeometry();
    elide();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    // Measured in fractions and rounded up: a width rounded down would make elide() cut a text that fits.
    const QFontMetricsF metrics(label_->font());
    // The 5 pixels of slack cover the 4 that elide() takes off: an advance of 80.3 asks for 86,
    // elide() then allows 82, and the text stays whole.
    const int width = int(std::ceil(metrics.horizontalAdvance(full_))) + 5;
    return QSize(std::min(width, maximumWidth()), label_->fontMetrics().height() + 2);
}

// A width of 0 lets a layout squeeze the text down to its ellipsis instead of widening the card.
QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, label_->fontMetrics().height() + 2);
}

void ElidedLabel::resizeEvent(QResizeEvent*)
{
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        elide();
}

void ElidedLabel::elide()
{
    // Leading and trailing taken from this widget's direction, as the screen's mirror wants them.
    label_->setAlignment(QStyle::visualAlignment(layoutDirection(), alignment_) | Qt::AlignAbsolute);
    label_->setGeometry(rect());
    // The 4 pixels held back must stay below the slack in sizeHint(), or a label at its hinted
    // width would be cut. Widths under 4 count as 0.
    label_->setText(label_->fontMetrics().elidedText(full_, Qt::ElideRight, std::max(0, width() - 4)));
}

ElidedLabel* cardText(QWidget* parent, int pixelSize, int weight, int maxWidth, const QString& objectName)
{
    auto* text = new ElidedLabel(parent);
    text->setObjectName(objectName);
    text->label()->setObjectName(objectName);
    // sizeHint() measures with the inner label's font, so the font has to be set on both widgets.
    text->setFont(styles::dmSansFont(pixelSize, weight));
    text->label()->setFont(text->font());
    text->updateGeometry();
    text->setMaximumWidth(maxWidth);
    return text;
}

RecordCard::RecordCard(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// Asks for a repaint only: a larger `outside` shrinks the painted box but does not by itself move
// the card's children.
void RecordCard::setLook(const Look& look)
{
    look_ = look;
    update();
}

void RecordCard::relayout()
{
    if (QLayout* layout = this->layout()) {
        // Drops the cached sizes and places the children at once, without waiting for a layout
        // event.
        layout->invalidate();
        layout->activate();
    }
}

void RecordCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the 1-pixel outline on whole pixels. With an elevation, one more
    // pixel is kept at the bottom: at height 100 and no margin the box ends at 98.5, and its
    // shadow, 1.5 lower, at 100, just inside the widget.
    const QRectF box = QRectF(rect()).adjusted(look_.outside + 0.5, look_.outside + 0.5, -look_.outside - 0.5,
                                               -look_.outside - 0.5 - (look_.elevation > 0 ? 1 : 0));
    if (look_.elevation > 0) {
        QPainterPath shadow;
        shadow.addRoundedRect(box.translated(0, 1.5), look_.radius, look_.radius);
        QColor shade = ColorManager::black;
        shade.setAlphaF(0.12f);
        painter.fillPath(shadow, shade);
    }
    QPainterPath path;
    path.addRoundedRect(box, look_.radius, look_.radius);
    painter.fillPath(path, look_.fill);
    if (look_.border.isValid()) {
        painter.setPen(QPen(look_.border, 1));
        painter.drawPath(path);
    }
}

SendButton::SendButton(const QString& text, std::function<void()> onPress, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    button_ = components::defaultButton(std::move(onPress), text);
    button_->setObjectName(QStringLiteral("sendButton"));
    row->addWidget(button_);
    ring_ = new ProgressIndicator(this, 40);
    ring_->setObjectName(QStringLiteral("savingRing"));
    ring_->setAccessibleName(QStringLiteral("Saving"));
    ring_->hide();
    row->addWidget(ring_, 0, Qt::AlignCenter);
    // Holds the height when the button gives way to the ring, so the form below does not jump up.
    setMinimumHeight(50);
}

// Nothing here ends the saving state by itself: the caller must pass false after a failed save to
// bring the button back.
void SendButton::setSaving(bool saving)
{
    saving_ = saving;
    button_->setVisible(!saving);
    ring_->setVisible(saving);
}

} // namespace entity
