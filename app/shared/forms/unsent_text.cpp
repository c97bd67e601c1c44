/*
 * Holds texts whose sending failed after their screen was gone, in one process-wide table keyed by
 * place. The closure from noteTeller fills it when a write's outcome arrives, and a screen opened
 * later empties its place with takeUnsent. The table lives in memory and has no lock, so its users
 * have to share one thread.
 */
#include "shared/forms/unsent_text.h"

#include "Api/write_outcome.h"
#include "ui/message_bar.h"
#include "ui/root.h"

#include <QHash>

namespace forms {

namespace {

struct Unsent {
    QString text;
    session::Work work;
};

QHash<QString, Unsent>& kept()
{
    static QHash<QString, Unsent> texts;
    return texts;
}

} // namespace

void keepUnsent(const QString& place, const QString& text, const session::Work& work)
{
    // An empty text leaves an earlier one kept for the same place as it was.
    if (work.ended() || text.isEmpty())
        return;
    kept().insert(place, Unsent{text, work});
}

std::optional<QString> takeUnsent(const QString& place)
{
    // What another session kept is never shown: it goes as soon as it is found.
    for (auto it = kept().begin(); it != kept().end();)
        it = it->work.ended() ? kept().erase(it) : std::next(it);
    const auto found = kept().find(place);
    if (found == kept().end())
        return std::nullopt;
    QString text = found->text;
    kept().erase(found);
    return text;
}

void dropUnsent(const QString& place)
{
    kept().remove(place);
}

std::function<void(const ui::NoticeOwner& where, const WriteOutcome& outcome)> noteTeller(ui::WriteNotice notice, QString place,
                                                                                          QString text, QString keptAfter)
{
    return [notice = std::move(notice), place = std::move(place), text = std::move(text),
            keptAfter = std::move(keptAfter)](const ui::NoticeOwner& where, const WriteOutcome& outcome) {
        if (outcome.stored()) {
            if (!notice.storedText.isEmpty())
                ui::showSnackBar(where, {.text = notice.storedText});
            return;
        }
        // Left (its route gone from the navigator, or the window with it): the note waits for the next
        // opening of its screen.
        const auto* root = qobject_cast<const ui::Root*>(where.root.data());
        // Without a ui::Root to ask, a screen that once existed counts as left. A write that had
        // no screen does not, so its text is not kept.
        const bool left = where.hadScreen && (!root || where.screenGone(root->navigator()));
        // A copy, since the captured notice is const inside the closure and the ending belongs to
        // this outcome alone.
        ui::WriteNotice told = notice;
        if (left && !where.sessionEnded()) {
            keepUnsent(place, text, where.work);
            told.unstoredAfter = keptAfter;
        }
        ui::showWriteOutcome(where, outcome, told);
    };
}

QString noteKeptAfter(const QString& record)
{
    return QStringLiteral("Your note is back in the note field when you add a note to this %1 again.").arg(record);
}

} // namespace forms
