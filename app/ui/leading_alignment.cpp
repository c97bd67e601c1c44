#include "ui/leading_alignment.h"

#include <optional>

#include <QApplication>
#include <QEvent>
#include <QTextOption>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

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
            else if (auto* line = qobject_cast<QLineEdit*>(watched))
                alignByLeadingEdge(line);
            else if (auto* edit = qobject_cast<QTextEdit*>(watched))
                alignByLeadingEdge(edit, edit->document());
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(watched))
                alignByLeadingEdge(plain, plain->document());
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

namespace {
// The absolute alignment that puts `current` (as given, or as we placed it before) at the leading or
// trailing edge of `widget`'s direction; nothing when it is centred or an edge chosen on purpose.
std::optional<Qt::Alignment> placed(QWidget* widget, Qt::Alignment current)
{
    Qt::Alignment given = current;
    const QVariant applied = widget->property(kApplied);
    if (applied.isValid() && Qt::Alignment::fromInt(applied.toInt()) == current)
        given = Qt::Alignment::fromInt(widget->property(kGiven).toInt()); // ours: place it again for the direction now
    else if (current & Qt::AlignAbsolute)
        return std::nullopt; // an edge chosen on purpose
    const Qt::Alignment horizontal = given & Qt::AlignHorizontal_Mask;
    if (horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight)
        return std::nullopt; // centred or justified
    const bool rtl = widget->layoutDirection() == Qt::RightToLeft;
    const bool toRight = (horizontal == Qt::AlignRight) != rtl;
    const Qt::Alignment result = Qt::AlignAbsolute | (toRight ? Qt::AlignRight : Qt::AlignLeft) | (given & Qt::AlignVertical_Mask);
    widget->setProperty(kGiven, int(given));
    widget->setProperty(kApplied, int(result));
    return result;
}
} // namespace

void alignByLeadingEdge(QLabel* label)
{
    if (!label)
        return;
    if (const auto alignment = placed(label, label->alignment()); alignment && *alignment != label->alignment())
        label->setAlignment(*alignment);
}

void alignByLeadingEdge(QLineEdit* edit)
{
    if (!edit)
        return;
    if (const auto alignment = placed(edit, edit->alignment()); alignment && *alignment != edit->alignment())
        edit->setAlignment(*alignment);
}

void alignByLeadingEdge(QWidget* editor, QTextDocument* document)
{
    if (!editor || !document)
        return;
    QTextOption option = document->defaultTextOption();
    if (const auto alignment = placed(editor, option.alignment()); alignment && *alignment != option.alignment()) {
        option.setAlignment(*alignment);
        document->setDefaultTextOption(option);
    }
}

} // namespace ui
