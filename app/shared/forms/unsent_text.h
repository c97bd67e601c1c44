#pragma once
// A message or note whose screen was left while it was being sent, and which the server did not take
// (refused, or not reached): its text is kept, for the session it was typed in only, and goes back into
// the field when that screen is opened again, so that nothing typed is lost.
//
//     const session::Work work = session::Work::now(); // as the send starts
//     …
//     if (!self && !outcome.stored())
//         forms::keepUnsent(place, text, work);
//     …
//     if (const auto kept = forms::takeUnsent(place)) // a new screen for the same place
//         field->setPlainText(*kept);

#include "core/session_work.h"
#include "ui/outcome_messages.h"

#include <QString>

#include <functional>
#include <optional>

struct WriteOutcome;

namespace forms {

// Keeps the text for `place` (the screen and its record: "sms-reply:12"), unless the session `work`
// belongs to has ended. A later text for the same place takes the earlier one's place.
void keepUnsent(const QString& place, const QString& text, const session::Work& work);
// The text kept for `place` in the session signed in now, taken out; none when there is none.
std::optional<QString> takeUnsent(const QString& place);
// Nothing is kept for `place` any more (a text of it was stored after all).
void dropUnsent(const QString& place);

// What a note screen tells of its note, made as the note is sent and holding nothing of the screen (a
// form's outcome teller): told where `where` says, stored, the notice's stored text (nothing when it
// has none) in a plain bar; refused or not reached, the notice's failure with the server's words
// (ui::showWriteOutcome). When the screen's route has left its navigator by then (closed, Back,
// replaced), `text` is kept for `place` in the session of `where` and the failure ends with `keptAfter`;
// after a sign-out nothing is told or kept.
std::function<void(const ui::NoticeOwner& where, const WriteOutcome& outcome)> noteTeller(ui::WriteNotice notice, QString place,
                                                                                          QString text, QString keptAfter);
// The words that say where a note that was not sent comes back: "Your note is back in the note field
// when you add a note to this <record> again."
QString noteKeptAfter(const QString& record);

} // namespace forms
