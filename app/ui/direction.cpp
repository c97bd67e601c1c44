/*
 * Ties text to the start edge of its layout: an event filter owned by the label sets an absolute
 * alignment at once and again when the layout direction changes.
 */
#include "ui/direction.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace ui {

namespace {
class StartAligner : public QObject {
public:
    explicit StartAligner(QLabel* label)
        : QObject(label)
        , label_(label)
    {
        label->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::LayoutDirectionChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const Qt::Alignment vertical = label_->alignment() & Qt::AlignVertical_Mask;
        // A label with no vertical flag gets AlignVCenter.
        label_->setAlignment(startAlignment(label_->layoutDirection()) | (vertical ? vertical : Qt::AlignVCenter));
    }

    QLabel* label_;
};
} // namespace

void alignToStart(QLabel* label)
{
    if (label && !label->findChild<StartAligner*>(QString(), Qt::FindDirectChildrenOnly))
        new StartAligner(label);
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction)
{
    // AlignAbsolute stops Qt from mirroring the side; without it, AlignRight in a right-to-left
    // label would end up at the left.
    return Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

void useTextDirection(QPainter* painter, const QString& text)
{
    painter->setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

} // namespace ui
