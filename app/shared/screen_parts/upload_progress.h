#pragma once
// What every form that uploads files shows while it saves: a dialog over the form with a turning ring,
// its text and, while the uploads run, a "Cancel" button (named "cancelUpload"); Escape cancels too. It is
// a dialog of the form's route: it closes with the route whichever way that ends (Back, replaced,
// removed, sign-out, the window closing), and uploads still running then are cancelled. A save that a
// cancel or a stalled upload ended says so in a red bar; the form keeps everything the user entered, and
// its next attempt sends only what is not stored yet.

#include "Api/write_outcome.h"
#include "core/http.h"

#include <QPointer>
#include <QString>

class QWidget;
class TapCard;

namespace uploads {

// Shows the dialog. Without a cancellation it has no Cancel and Escape does nothing; nothing but the
// end of the save or of the form's route closes it.
QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName, net::CancelHandle cancel = {});
// The uploads are over and the record is being sent: Cancel no longer applies, nor does the route's end
// stop anything (the save's outcome is told as the form kit tells it).
void endCancel(const QPointer<QWidget>& progress);
// The save has ended: the dialog closes, cancelling nothing.
void closeProgress(const QPointer<QWidget>& progress);
// The red bar of a save that a cancel or a stalled upload ended (writes::stoppedText).
void showStopped(const QWidget* form, const WriteOutcome& outcome);

// The area a tap on which offers the ways to attach files: the upload icon over `text` (its lines), named
// "attachArea" with the look `role`; the screen reader hears the text on one line.
TapCard* attachArea(const QString& text, const char* role, QWidget* parent = nullptr);

} // namespace uploads
