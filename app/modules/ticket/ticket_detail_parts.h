#pragma once
// What the staff and the customer-portal ticket details share: how a ticket record's values read
// (dates, status, sizes, media addresses), the notes fetch with its status rule, the notes area and the
// pictures of the media column.

#include "Api/api_types.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QLayout;
class QScrollArea;
class QVBoxLayout;

namespace ticketparts {

// The text form of the value under the key; empty when absent or null.
QString textAt(const RecordMap& record, std::string_view key);
// The empty text unchanged, else the first character upper-cased and the rest as it is.
QString capitalize(const QString& text);
// "yyyy-MM-dd HH:mm" of an ISO 8601 date-time in the zone the text carries ("…Z" stays UTC); empty
// when the key is absent or the value is not a date-time text.
QString dateTimeText(const RecordMap& record, std::string_view key);
// The part of a note's "created_at" before the first "T".
QString noteDate(const RecordMap& note);
// A file's "size" in bytes as kilobytes: the quotient in its shortest decimal form, never rounded,
// with ".0" for a whole number (1536 -> "1.5", 2048 -> "2.0"); "0.0" when not a number.
QString kilobytes(const boost::json::value* size);
// An image's or a video's address: storageUrl followed directly by the stored path.
QString mediaAddress(const QString& storageUrl, const QString& storedPath);
// A file's address: storageUrl, "/" and the stored path.
QString fileAddress(const QString& storageUrl, const QString& storedPath);
// The last "/"-separated part of a stored path.
QString fileTitle(const QString& storedPath);
// The texts of a list under the key (entries that are not texts are skipped).
QStringList texts(const RecordMap& record, std::string_view key);

// The preference "link" followed by "storage/".
QString storageUrl();

// One read of a ticket's notes (first page): the rows, and whether the notice shows in their place
// (a status other than 200, or a failed read). A record without "id" reads nothing and has no notes.
struct NotesRead {
    boost::json::array notes;
    bool hasError = false;
};
QCoro::Task<NotesRead> fetchNotes(RecordMap ticket, int page, QString token);

// The notes area: a progress ring while loading, the server-busy notice on an error, else one card per
// note (its HTML, "N/A" without "notes", and its date). Pictures in notes are reported when tapped only
// when `picturesOpen`.
class NotesPanel final : public QWidget {
    Q_OBJECT
public:
    NotesPanel(bool picturesOpen, int notePixelSize, QWidget* parent = nullptr);
    void setLoading();
    void setNotes(const boost::json::array& notes, bool hasError);
    int cardCount() const;
    bool showsNotice() const;

signals:
    void pictureClicked(const QUrl& address);

private:
    void clear();
    QVBoxLayout* column_;
    bool picturesOpen_;
    int pixelSize_;
};

// A picture of the media column, fetched from its address (or read from a local file's) and shown at
// most `maxWidth` wide; a tap is reported. An address that cannot be fetched shows a grey box with an error mark.
class MediaThumbnail final : public QWidget {
    Q_OBJECT
public:
    MediaThumbnail(QUrl address, int maxWidth, QWidget* parent = nullptr);
    bool isLoaded() const { return !image_.isNull(); }
    bool hasFailed() const { return failed_; }
    QSize sizeHint() const override;

signals:
    void clicked();
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int maxWidth_;
    QImage image_;
    bool failed_ = false;
};

// A badge of a ticket card (status, priority), named for tests and styles.
QLabel* badge(QWidget* parent, const QString& name);

// The names of the priorities, or none after a refused or failed read (its error written to the debug
// output).
QCoro::Task<std::optional<boost::json::object>> loadPriorityNames(QString baseUrl);

// A details screen's page: white, its layout holding one scrolling area (the bar goes above it).
QScrollArea* detailsPage(QWidget* screen);
// The "Notes" heading with the "+" that runs `onAdd`.
QLayout* notesHeading(QWidget* parent, std::function<void()> onAdd);
// Pushes the full view of the record's image at `index` over `from`; nullptr for no such image.
QWidget* openMediaImage(QWidget* from, const RecordMap& record, const QString& storageUrl, int index);
// Pushes the add-note screen for the ticket over `from`; a stored note runs `reload`.
QWidget* openNotesCreate(QWidget* from, const RecordMap& record, std::function<QCoro::Task<>()> reload);

// The subject in bold, centred in a bordered box (its label is named "subject").
QWidget* subjectBox(const QString& subject, QWidget* parent);
// The "Details" heading and the bordered box, at least 300 pixels high, with "content" as HTML in body
// text of `pixelSize` ("No content available" when absent).
void addContent(QLayout* column, const RecordMap& record, int pixelSize, QWidget* parent);

// The leading edge of a label's text: the start of the interface's direction, whatever the direction
// was when the label was made (a Latin text in the Arabic interface starts at the right).
Qt::Alignment startEdge();

// A heading of the details page (18 px, bold).
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// A form field's caption at the start edge.
QLabel* caption(const QString& text, QWidget* parent);
// Fills a choice box with a lookup's items (the name shown, the id as data), keeping the chosen id
// when the new items still carry it.
void fillChoices(QComboBox* box, const boost::json::array& items);
// A form field's red error line, hidden until it has something to say.
QLabel* fieldError(const QString& field, QWidget* parent);
struct SubjectAndContent {
    QLineEdit* subject;
    QPlainTextEdit* content;
    QLabel* subjectError;
};
// The ticket forms' "Subject" (at most 255 characters, with its counter and error line) and "Content"
// fields, added to the column.
SubjectAndContent addSubjectAndContent(QVBoxLayout* column, QWidget* body);
// A bordered, rounded box around one widget.
QWidget* borderedBox(QWidget* content, const QString& objectName, QWidget* parent = nullptr);
// A caption over a value in a tinted box; the value label is named `objectName`.
QWidget* captionedBox(const QString& caption, const QString& value, const QString& objectName, QWidget* parent = nullptr);
// A grey, centred "Not Found …" line.
QLabel* noneLine(const QString& text, const QString& objectName, QWidget* parent = nullptr);

} // namespace ticketparts
