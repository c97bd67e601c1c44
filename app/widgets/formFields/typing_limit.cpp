#include "widgets/formFields/typing_limit.h"

#include <QLineEdit>

#include <algorithm>

namespace {

// Watches what the user types (textEdited) apart from what is set (setText): typing may not make the text
// longer than the limit or than the text last set, whichever is more; what goes past it is taken back,
// the characters inserted last, before the cursor. The line edit tells of an edit before it tells of the
// changed text.
class TypingLimit final : public QObject {
public:
    TypingLimit(QLineEdit* edit, int limit)
        : QObject(edit)
        , limit_(limit)
        , room_(std::max<qsizetype>(limit, edit->text().size()))
    {
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            edited_ = true;
            const qsizetype excess = text.size() - room_;
            if (excess <= 0)
                return;
            const int end = edit->cursorPosition();
            const int from = std::max(0, end - int(excess));
            edit->setSelection(from, end - from);
            edit->del();
        });
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!edited_)
                room_ = std::max<qsizetype>(limit_, edit->text().size());
            edited_ = false;
        });
    }

private:
    int limit_;
    qsizetype room_;
    bool edited_ = false;
};

} // namespace

void limitTyping(QLineEdit* edit, int limit)
{
    new TypingLimit(edit, limit);
}
