#pragma once
// What the ticket forms (staff and customer portal, create and edit) share: the page (bar, Subject and
// Content, the "Media Support" column and the choice column, the full-width button), the subject check,
// the uploads of the picked files and the note that names the files left out.
// A file is stored once per form: a later attempt takes what the earlier one stored and sends only the
// files still missing.

#include "Api/api_types.h"
#include "core/http.h"
#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"
#include "shared/screen_parts/upload_progress.h"
#include "ui/notice_owner.h"

#include <boost/json/array.hpp>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ticketparts {

// The page of a ticket form: the bar with the title over a white scrolling body (16-pixel margins) that
// holds the Subject and Content fields, then a row of the media column ("Media Support" heading) and the
// choices column, aligned as given. The form adds the media box, its choices and its button.
struct FormPage {
    QWidget* body;
    QVBoxLayout* column;
    SubjectAndContent texts;
    QWidget* media;
    QVBoxLayout* mediaColumn;
    QWidget* choices;
    QVBoxLayout* choiceColumn;
};
// Builds the page into the screen (which must have no layout yet).
FormPage formPage(QWidget* screen, const QString& title, Qt::Alignment rowAlignment);

// The full-width action of a form ("Create", "Save").
QPushButton* wideButton(const QString& text, const QString& objectName, QWidget* parent);

// Shows the message under a field, or hides the line when it is empty; whether it is empty.
bool showFieldError(QLabel* error, const QString& message);
// "Please enter a subject" under an empty subject, nothing otherwise; whether a subject was given.
bool checkSubject(const QLineEdit* subject, QLabel* error);

// The progress dialog with its Cancel, and the bar of a stopped save, shared with every form that uploads.
using uploads::endCancel;
using uploads::showProgress;
using uploads::showStopped;

// The files stored by a form's earlier attempts: upload kind and local path -> what the upload answered.
// Shared with the uploads running, so that a form closed meanwhile leaves nothing dangling.
using StoredUploads = std::shared_ptr<QHash<QString, boost::json::value>>;

struct UploadStep {
    TicketAttachments::Upload kind;
    QStringList paths;
};

struct UploadPass {
    std::vector<boost::json::array> results; // per step, in path order: the stored values
    QStringList leftOut;                     // file names that did not upload
    // The first failure, when the pass stops there.
    std::optional<TicketAttachments::Result> failure;
    bool stopped = false; // the user cancelled, or an upload stalled: the save ends whatever the rules say
    QString failedPath;
    TicketAttachments::Upload failedKind = TicketAttachments::Upload::Image;
};

// How a pass treats the files that do not upload and what it writes to the debug console.
struct UploadRules {
    // Which failure ends the pass; any other leaves its file out and the next one goes. `NoReply`: no
    // reply, or a reply of 200 that names nothing stored.
    enum class Stop { Never, AtFailure, AtNoReply };
    Stop stop = Stop::Never;
    // "Uploading image: " before each request and "Failed to upload image: … Status code: … Response: …"
    // after an answered failure.
    bool announce = true;
    // A missing file is named ("File does not exist: ") and left out before its request is announced, and
    // only a status other than 200 counts as an answered failure.
    bool checkFilesFirst = false;
};

// The forms' uploads in their order: the new images, the new videos, then the new documents
// ("upload-file" on the staff create form, "upload-ticket-file" on the staff edit form); on the portal
// forms, the new images only.
std::vector<UploadStep> pickedUploads(const TicketAttachments& attachments);

// Uploads the steps' files in order, one at a time, reusing what `stored` holds and adding what arrives.
// A cancel or a stalled upload ends the pass at once, with `stopped` set.
QCoro::Task<UploadPass> uploadPicked(std::vector<UploadStep> steps, QString token, StoredUploads stored, UploadRules rules,
                                     net::CancelHandle cancel = {});

// "Not attached: " and the names, in a red bar; nothing when there are none.
void showNotAttached(const ui::NoticeOwner& where, const QStringList& names);

} // namespace ticketparts
