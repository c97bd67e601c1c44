#pragma once
// What every form that uploads files shows while it saves: a modal dialog over the form's window with a
// turning ring, its text and, while the uploads run, a "Cancel" button (named "cancelUpload"); Escape and
// the window's close cancel too. A save that a cancel or a stalled upload ended says so in a red bar;
// the form keeps everything the user entered, and its next attempt sends only what is not stored yet.

#include "Api/write_outcome.h"
#include "core/http.h"

#include <QPointer>
#include <QString>

class QWidget;
class TapCard;

namespace uploads {

// Shows the dialog. Without a cancellation it has no Cancel, and neither Escape nor the close dismisses
// it. The form deletes it when its save ends.
QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName, net::CancelHandle cancel = {});
// The uploads are over and the record is being sent: Cancel no longer applies.
void endCancel(const QPointer<QWidget>& progress);
// The red bar of a save that a cancel or a stalled upload ended (writes::stoppedText).
void showStopped(const QWidget* form, const WriteOutcome& outcome);

// The area a tap on which offers the ways to attach files: the upload icon over `text` (its lines), named
// "attachArea" with the look `role`; the screen reader hears the text on one line.
TapCard* attachArea(const QString& text, const char* role, QWidget* parent = nullptr);

} // namespace uploads
