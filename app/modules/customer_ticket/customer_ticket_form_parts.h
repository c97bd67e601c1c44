#pragma once
// What the customer-portal ticket forms share: the progress dialog that covers a form while it saves, the
// pictures' uploads (a picture stored by one attempt is not sent again by the next), the note that names
// the pictures left out, and the form's wide button.

#include "Api/api_types.h"
#include "Api/write_outcome.h"
#include "modules/ticket/ticket_detail_parts.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace portalforms {

// The page of a portal ticket form: the bar with the title over a white scrolling body (16-pixel margins)
// that holds the Subject and Content fields, then a row of the media column ("Media Support" heading) and
// the choices column, aligned as given. The form adds the media box, its choices and its button.
struct FormPage {
    QWidget* body;
    QVBoxLayout* column;
    ticketparts::SubjectAndContent texts;
    QWidget* media;
    QVBoxLayout* mediaColumn;
    QWidget* choices;
    QVBoxLayout* choiceColumn;
};
FormPage formPage(QWidget* screen, const QString& title, Qt::Alignment rowAlignment);

// A ticket's record: "images", "subject", "content", then the choices in the order given.
RecordMap ticketRecord(const QStringList& images, const QString& subject, const QString& content,
                       std::initializer_list<std::pair<const char*, QString>> choices);

// A modal dialog over the form's window with a turning ring and the text; neither Escape nor the window's
// close dismisses it. The form deletes it when its save ends.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* form, const QString& text, const QString& objectName);
    void reject() override {}
};

// The pictures earlier attempts stored: local path -> stored path. Shared with the uploads running, so that
// a form closed meanwhile leaves nothing dangling.
using StoredPictures = std::shared_ptr<QHash<QString, QString>>;

struct PictureRound {
    QStringList stored;                  // stored paths, in the order of the pictures
    QStringList leftOut;                 // file names of the pictures left out
    std::optional<WriteOutcome> failure; // what ended the round early (NoReply::Stop)
};

// What a picture whose request got no reply, or whose reply names no stored picture, does to the round:
// it is left out like a missing or refused one, or it ends the round.
enum class NoReply { LeaveOut, Stop };

// Uploads the pictures one after the other with "upload-image" and the token. A missing file ("File does
// not exist: ") and a status other than 200 ("Failed to upload image: … Status code: … Response: …")
// leave the picture out; a picture in `known` is not sent again; each stored one joins `known`.
QCoro::Task<PictureRound> uploadPictures(QStringList paths, QString token, NoReply noReply, StoredPictures known);

// "Not attached: " and the names, in a red bar; nothing when there are none.
void showNotAttached(const QWidget* form, const QStringList& names);

// The full-width action of a form ("Create", "Save").
QPushButton* wideButton(const QString& text, const QString& objectName, QWidget* parent);

} // namespace portalforms
