/*
 * Places a turning arc and a text side by side in a dialog panel and centres that panel in the
 * widget. The arc runs its own animation while it is visible, so the owner only has to show or
 * hide the message.
 */
#include "modules/messages_errors/uploading_message.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// A small turning arc, the activity indicator.
class ActivityIndicator : public QWidget {
public:
    explicit ActivityIndicator(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(22, 22);
        turn_.setStartValue(0.0);
        turn_.setEndValue(360.0);
        turn_.setDuration(1000);
        turn_.setLoopCount(-1);
        // QWidget::update has several overloads; qOverload<>() picks the one without arguments,
        // which repaints the whole indicator at each animation step.
        connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // Tying the endless animation to visibility stops the repaints while the indicator is hidden.
    void showEvent(QShowEvent*) override { turn_.start(); }
    void hideEvent(QHideEvent*) override { turn_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorManager::mainColor, 2.5, Qt::SolidLine, Qt::RoundCap));
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock; the
        // minus sign makes the arc turn clockwise. At 90 degrees the start is -1440, which is six
        // o'clock, and the span stays 4320, or 270 degrees.
        painter.drawArc(ring, int(-turn_.currentValue().toDouble() * 16), 270 * 16);
    }

private:
    QVariantAnimation turn_;
};

} // namespace

UploadingMessage::UploadingMessage(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);
    rowLayout->setAlignment(Qt::AlignCenter);
    rowLayout->addWidget(new ActivityIndicator(row));
    auto* text = ui::plainLabel(QStringLiteral("Loading..."), row);
    text->setFont(styles::dmSansFont(16, 500));
    ui::setRole(text, "uploading-text");
    rowLayout->addWidget(text);

    auto* panel = new ui::AlertDialog(this);
    panel->setContent(row);

    auto* centre = new QVBoxLayout(this);
    centre->addWidget(panel, 0, Qt::AlignCenter);
}
