/*
 * Turns the outcome of a write into a single message bar. The overloads that take a widget derive
 * its owner on the spot and pass it to the overloads that take an owner, which choose the words,
 * colour and duration and hand the bar to showSnackBar(). A rate-limited refusal branches off
 * first and gets a fixed message.
 */
#include "ui/outcome_messages.h"

#include "Api/write_outcome.h"
#include "ui/icons.h"
#include "ui/message_bar.h"

namespace ui {

WriteNotice WriteNotice::created(QString model)
{
    return {QStringLiteral("create"), std::move(model), QStringLiteral("Created successfully")};
}

WriteNotice WriteNotice::updated(QString model)
{
    return {QStringLiteral("update"), std::move(model), QStringLiteral("Updated successfully")};
}

QString namingUnsent(const QString& typed)
{
    return QStringLiteral("What you wrote: \u201C%1\u201D").arg(typed);
}

void showWriteOutcome(const QWidget* context, const WriteOutcome& outcome, const WriteNotice& notice)
{
    showWriteOutcome(NoticeOwner::of(context), outcome, notice);
}

void showWriteOutcome(const NoticeOwner& owner, const WriteOutcome& outcome, const WriteNotice& notice)
{
    if (outcome.refused() && outcome.rateLimited) {
        showRateLimitMessage(owner);
        return;
    }
    // With created("task") and no failedText this gives "Failed to create task". The two-argument
    // arg() fills both places in one pass, so a "%2" within the verb stays as it is.
    const QString failed = notice.failedText.isEmpty() ? QStringLiteral("Failed to %1 %2").arg(notice.verb, notice.subject)
                                                       : notice.failedText;
    SnackBar bar;
    bar.replacesOwn = true; // a screen's latest write outcome is the one that holds (a retry's success)
    bar.background = ColorManager::argb(outcome.stored() ? 0xFF43A047 : 0xFFD32F2F);
    switch (outcome.kind) {
    case WriteOutcome::Kind::Stored:
    case WriteOutcome::Kind::Refused: {
        const bool stored = outcome.stored();
        bar.text = stored ? notice.storedText : failed + QStringLiteral(": ") + outcome.sentence();
        bar.icon = materialIcon(stored ? MaterialIcon::CheckCircle : MaterialIcon::Error, Qt::white);
        bar.duration = stored ? std::chrono::seconds(3) : std::chrono::seconds(5);
        bar.floating = true;
        bar.rounded = true;
        break;
    }
    // Sets neither icon, duration nor shape, so the bar keeps SnackBar's defaults for them.
    case WriteOutcome::Kind::NotReached:
        bar.text = QStringLiteral("❌ ") + failed + QStringLiteral(": ") + outcome.sentence();
        break;
    }
    // Runs after the switch because it extends the text of both failing cases; a stored outcome
    // never carries these words.
    if (!outcome.stored() && !notice.unstoredAfter.isEmpty())
        bar.text += QLatin1Char(' ') + notice.unstoredAfter;
    showSnackBar(owner, std::move(bar));
}

void showRateLimitMessage(const QWidget* context)
{
    showRateLimitMessage(NoticeOwner::of(context));
}

void showRateLimitMessage(const NoticeOwner& owner)
{
    SnackBar bar;
    bar.text = QStringLiteral("Too many attempts. Please wait one minute before trying again.");
    bar.background = ColorManager::argb(0xFFEF6C00);
    bar.duration = std::chrono::seconds(5);
    bar.floating = true;
    // Like a write's outcome, this takes the place of the same screen's earlier notices.
    bar.replacesOwn = true;
    bar.once = true; // several lists of one screen refused at once say it once
    showSnackBar(owner, std::move(bar));
}

} // namespace ui
