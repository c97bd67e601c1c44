#include "widgets/formFields/typing_limit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QValidator>

#include <algorithm>
#include <optional>

namespace {

// The limit as the line edit's validator, so that the excess is taken back before the line edit tells
// anyone of the change: every textEdited and textChanged carries the text the field then shows (a
// listener that took the excess back itself would leave the line edit to tell the rest of the text from
// before the cut). The line edit reads a text set into it (setText) as not modified and an edit as
// modified: a set text gives the room, an edit may not make the text longer than the room; what goes past
// it is taken back, the characters inserted last, before the cursor, as many whole characters as it takes.
//
// The line edit forgets its undo steps when its validator changes the text, so once it has told of a cut
// the edit is made again, unheard, as the text before it and the part of the edit that was kept: undo
// then takes back the whole edit.
class TypingLimit final : public QValidator {
public:
    TypingLimit(QLineEdit* edit, int limit)
        : QValidator(edit)
        , edit_(edit)
        , limit_(limit)
        , room_(std::max<qsizetype>(limit, edit->text().size()))
        , shown_(edit->text())
    {
        connect(edit, &QLineEdit::textChanged, this, &TypingLimit::remakeCutEdit);
    }

    State validate(QString& text, int& cursor) const override
    {
        // A cut text, as the line edit sets it in place of the edit, and the edit made again are kept as
        // they are, in the room they were cut for.
        if (!remaking_ && !(cut_ && text == cut_->text)) {
            cut_.reset();
            if (!edit_->isModified())
                room_ = std::max<qsizetype>(limit_, text.size());
            else if (text.size() > room_ && !cut(text, cursor))
                return Invalid; // none of the edit fits: the line edit takes it back whole
        }
        shown_ = text;
        return Acceptable;
    }

private:
    // An edit that was cut: it put `kept` (and more) in place of the `replaced` characters at `from` of
    // `before`, and left `text`.
    struct Cut {
        QString before;
        qsizetype from = 0;
        qsizetype replaced = 0;
        QString kept;
        QString text;
    };

    // Takes back what the edit brought past the room; false when none of what it inserted fits.
    bool cut(QString& text, int& cursor) const
    {
        const qsizetype end = std::clamp<qsizetype>(cursor, 0, text.size());
        const qsizetype tail = text.size() - end;
        if (tail > shown_.size() || QStringView(shown_).right(tail) != QStringView(text).mid(end)) {
            // Not an insertion before the cursor: the end goes.
            text.truncate(wholeCharactersUpTo(text, room_));
            cursor = std::min(cursor, int(text.size()));
            return true;
        }
        // The edit inserted text[from, end) where the text stops reading as it did.
        const qsizetype rest = shown_.size() - tail;
        qsizetype from = 0;
        while (from < std::min(end, rest) && text.at(from) == shown_.at(from))
            ++from;
        const qsizetype keep = std::max(from, wholeCharactersUpTo(text, end - (text.size() - room_)));
        if (keep == from)
            return false;
        cut_ = Cut{shown_, from, rest - from, text.mid(from, keep - from), QString()};
        text.remove(keep, end - keep);
        cursor = int(keep);
        cut_->text = text;
        return true;
    }

    void remakeCutEdit()
    {
        const std::optional<Cut> cut = std::exchange(cut_, std::nullopt);
        if (!cut || edit_->text() != cut->text)
            return;
        const QSignalBlocker quiet(edit_);
        remaking_ = true;
        edit_->setText(cut->before);
        edit_->setSelection(int(cut->from), int(cut->replaced));
        edit_->insert(cut->kept);
        edit_->setModified(true); // so that undo leaves the room as it was
        remaking_ = false;
    }

    QLineEdit* edit_;
    int limit_;
    mutable qsizetype room_;
    mutable QString shown_; // the text as the line edit last showed it
    mutable std::optional<Cut> cut_;
    bool remaking_ = false;
};

} // namespace

void limitTyping(QLineEdit* edit, int limit)
{
    edit->setValidator(new TypingLimit(edit, limit));
}

qsizetype wholeCharactersUpTo(const QString& text, qsizetype at)
{
    at = std::clamp<qsizetype>(at, 0, text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(at);
    return finder.isAtBoundary() ? at : finder.toPreviousBoundary();
}
