#pragma once
// What the staff ticket forms (create and edit) share: the page (bar, Subject and Content, the "Media
// Support" column with the attachments in a bordered box, the choice column and the full-width button),
// the modal progress panel, and the uploads of the picked files. A file is stored once per form: a later
// attempt takes what the earlier one stored and sends only the files still missing.

#include "modules/ticket/ticket_attachments.h"
#include "modules/ticket/ticket_detail_parts.h"

#include <boost/json/array.hpp>

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ticketparts {

struct TicketFormPage {
    SubjectAndContent texts;
    TicketAttachments* attachments;
    QVBoxLayout* choices; // the right-hand column
    QPushButton* button;  // below the columns, full width
    QVBoxLayout* column;  // the body's column: fields, columns, button
};
// Builds the page into the screen (which must have no layout yet).
TicketFormPage buildTicketForm(QWidget* screen, const QString& title, TicketAttachments::Form form, const QString& buttonText,
                               const QString& buttonName);

// Shows a modal progress panel with the text over the form's window, which the user cannot dismiss;
// close it with ui::closePopup.
QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName);

// The files stored by a form's earlier attempts: upload kind and local path -> what the upload answered.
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
    QString failedPath;
    TicketAttachments::Upload failedKind = TicketAttachments::Upload::Image;
};

// The staff forms' uploads in their order: the new images, the new videos, then the new documents
// ("upload-file" on the create form, "upload-ticket-file" on the edit form).
std::vector<UploadStep> pickedUploads(const TicketAttachments& attachments);

// Uploads the steps' files in order, one at a time, reusing what `stored` holds and adding what arrives.
// `stopAtFailure`: the first file that does not upload ends the pass; otherwise it is left out and the
// next goes. `announce`: the "Uploading image: " lines and the refusal lines go to the debug console.
QCoro::Task<UploadPass> uploadPicked(std::vector<UploadStep> steps, QString token, StoredUploads stored, bool stopAtFailure,
                                     bool announce);

} // namespace ticketparts
