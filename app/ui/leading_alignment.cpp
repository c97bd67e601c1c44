#include "ui/leading_alignment.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace ui {

namespace {
// The alignment the label was given, and the absolute one put in its place.
constexpr char kGiven[] = "_quenridge_givenAlignment";
constexpr char kApplied[] = "_quenridge_appliedAlignment";

class LeadingAlignment : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::LayoutDirectionChange:
            if (auto* label = qobject_cast<QLabel*>(watched))
                alignByLeadingEdge(label);
            break;
        default:
            break;
        }
        return false;
    }
};
} // namespace

void installLeadingAlignment()
{
    static LeadingAlignment* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new LeadingAlignment(qApp);
    qApp->installEventFilter(filter);
}

void alignByLeadingEdge(QLabel* label)
{
    if (!label)
        return;
    const Qt::Alignment current = label->alignment();
    Qt::Alignment given = current;
    const QVariant applied = label->property(kApplied);
    if (applied.isValid() && Qt::Alignment::fromInt(applied.toInt()) == current)
        given = Qt::Alignment::fromInt(label->property(kGiven).toInt()); // ours: place it again for the direction now
    else if (current & Qt::AlignAbsolute)
        return; // an edge chosen on purpose
    const Qt::Alignment horizontal = given & Qt::AlignHorizontal_Mask;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight)
        return; // centred or justified
    const bool rtl = label->layoutDirection() == Qt::RightToLeft;
    const bool toRight = (horizontal == Qt::AlignRight) != rtl;
    const Qt::Alignment placed = Qt::AlignAbsolute | (toRight ? Qt::AlignRight : Qt::AlignLeft) | (given & Qt::AlignVertical_Mask);
    label->setProperty(kGiven, int(given));
    label->setProperty(kApplied, int(placed));
    if (placed != current)
        label->setAlignment(placed);
}

} // namespace ui
