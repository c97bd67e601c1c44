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

#include <QString>

#include <optional>

namespace forms {

// Keeps the text for `place` (the screen and its record: "sms-reply:12"), unless the session `work`
// belongs to has ended. A later text for the same place takes the earlier one's place.
void keepUnsent(const QString& place, const QString& text, const session::Work& work);
// The text kept for `place` in the session signed in now, taken out; none when there is none.
std::optional<QString> takeUnsent(const QString& place);
// Nothing is kept for `place` any more (a text of it was stored after all).
void dropUnsent(const QString& place);

} // namespace forms
