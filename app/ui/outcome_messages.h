#pragma once
// What the user sees of a server call's outcome: the one place that turns a WriteOutcome, or a refused
// burst of requests, into a message bar.

#include "ui/notice_owner.h"

#include <QString>

class QWidget;
struct WriteOutcome;

namespace ui {

// The words of a write's messages: "Failed to <verb> <subject>: …" and the text shown when stored.
struct WriteNotice {
    QString verb;
    QString subject;
    QString storedText;
    // Said after a refused or unreached outcome's words (where the text that was not sent is kept).
    QString unstoredAfter;
    // Said in place of "Failed to <verb> <subject>" before a refused or unreached outcome's words.
    QString failedText;

    // The generic create and edit: "create"/"update" the model, "Created/Updated successfully".
    static WriteNotice created(QString model);
    static WriteNotice updated(QString model);
};

// The words that name a text the user typed whose screen has gone while it was being sent, for
// WriteNotice::unstoredAfter, so that nothing typed is lost: "What you wrote: “…”".
QString namingUnsent(const QString& typed);

// Shows the outcome on the screen's window (on the application's window once the screen has gone):
// - stored: the notice's stored text, green with a check mark, floating, rounded, 3 s;
// - refused: "Failed to <verb> <subject>: <the server's words>", red with an error sign, floating, rounded,
//   5 s; a refused burst shows the rate-limit message instead;
// - not reached: "❌ Failed to <verb> <subject>: <why>", a plain red bar for the default time
// (the notice's failedText, when it has one, in place of "Failed to <verb> <subject>").
// The words after the colon are WriteOutcome::sentence(): never a page's markup nor "{}".
void showWriteOutcome(const QWidget* context, const WriteOutcome& outcome, const WriteNotice& notice);
// The same for the owner taken when the write started: nothing once its session has ended.
void showWriteOutcome(const NoticeOwner& owner, const WriteOutcome& outcome, const WriteNotice& notice);
// After a wait, take the owner before it (see showSnackBar).
template <typename T>
void showWriteOutcome(const QPointer<T>& context, const WriteOutcome& outcome, const WriteNotice& notice) = delete;

// "Too many attempts. Please wait one minute before trying again." for 5 s on the screen's window
// (orange, floating); on the application's window when the screen has gone.
void showRateLimitMessage(const QWidget* context);
void showRateLimitMessage(const NoticeOwner& owner);
template <typename T>
void showRateLimitMessage(const QPointer<T>& context) = delete;

} // namespace ui
