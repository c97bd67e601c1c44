#include "widgets/formFields/typing_limit.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// The limit as the line edit's validator, so that the excess is taken back before the line edit tells
// anyone of the change: every textEdited and textChanged carries the text the field then shows (a
// listener that took the excess back itself would leave the line edit to tell the rest of the text from
// before the cut). The line edit reads a text set into it (setText) as not modified and an edit as
// modified: a set text gives the room, an edit may not make the text longer than the room; what goes past
// it is taken back, the characters inserted last, before the cursor.
class TypingLimit final : public QValidator {
public:
    TypingLimit(QLineEdit* edit, int limit)
        : QValidator(edit)
        , edit_(edit)
        , limit_(limit)
        , room_(std::max<qsizetype>(limit, edit->text().size()))
    {
    }

    State validate(QString& text, int& cursor) const override
    {
        if (!edit_->isModified()) {
            room_ = std::max<qsizetype>(limit_, text.size());
            return Acceptable;
        }
        const qsizetype excess = text.size() - room_;
        if (excess <= 0)
            return Acceptable;
        const int end = std::clamp(cursor, 0, int(text.size()));
        const int from = std::max(0, end - int(excess));
        text.remove(from, end - from);
        cursor = from;
        if (text.size() > room_) // more than was inserted before the cursor: the end goes
            text.truncate(room_);
        cursor = std::min(cursor, int(text.size()));
        return Acceptable;
    }

private:
    QLineEdit* edit_;
    int limit_;
    mutable qsizetype room_;
};

} // namespace

void limitTyping(QLineEdit* edit, int limit)
{
    edit->setValidator(new TypingLimit(edit, limit));
}
