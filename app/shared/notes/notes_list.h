#pragma once
// The notes of a record (customer, lead, task, employee, ticket) as one list: a model of the notes, a
// delegate that draws each note's HTML as a card with its date at the trailing edge, and the view.
//
// A page can hold a thousand notes: only the notes in view are laid out. Every other note is given a
// height guessed from its text until it comes into view; a laid-out height is kept per note and width.
// The HTML follows the note view's rules (widgets/html/note_html_view.h): pictures come only from the
// tenant's own address, nothing is read from the disk, a link opens only an http or https address in the
// system browser, and a click on a picture is reported.

#include "core/json.h"

#include <boost/json/array.hpp>

#include <QAbstractListModel>
#include <QHash>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QUrl>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <vector>

namespace notes {

// The notes in the order given. A note's text is the HTML under `textKey`; one without it (or null) shows
// `absentText`. The line beside it is what `dateOf` gives for the note.
class NotesModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using DateOf = std::function<QString(const boost::json::object&)>;
    // KeyRole: a number that stays with the note while the model lives (appending keeps it).
    // PlainTextRole: the note's text without its markup.
    enum Role { HtmlRole = Qt::UserRole + 1, PlainTextRole, DateRole, KeyRole, GuessRole };

    NotesModel(std::string_view textKey, DateOf dateOf, QString absentText = QStringLiteral("N/A"), QObject* parent = nullptr);

    void setNotes(const boost::json::array& notes);
    void appendNotes(const boost::json::array& notes, std::size_t from = 0);
    // What a note without text shows from the next notes set on ("N/A" at first).
    void setAbsentText(const QString& text) { absentText_ = text; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // DisplayRole and AccessibleTextRole: the note's plain text and its date.
    QVariant data(const QModelIndex& index, int role) const override;

private:
    struct Note {
        QString html;
        QString date;
        quint64 key;
        mutable std::optional<QString> plain; // worked out when first asked for
        mutable std::optional<QPoint> guess;  // the same
    };
    void add(const boost::json::array& notes, std::size_t from);
    const QString& plainOf(const Note& note) const;

    std::string textKey_;
    DateOf dateOf_;
    QString absentText_;
    std::vector<Note> notes_;
    quint64 nextKey_ = 1;
};

// How the notes of a screen look.
struct NoteLook {
    // The documents' default style sheet ("body { font-size: 12px; }" and the like).
    QString styleSheet;
    // Every picture drawn this wide, its height in proportion; 0 keeps their own sizes.
    int pictureWidth = 0;
    QColor border;
};

// A picture a note asked for: fetched once per address for every note of the list.
class NotePictures final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The picture at the address once it is kept; a null image before (it is then asked for once, and
    // `arrived` follows).
    QImage picture(const QUrl& address);

signals:
    void arrived(const QUrl& address);

private:
    QHash<QUrl, QImage> pictures_;
    QSet<QUrl> asked_;
};

// A note's document: the resource rule of the note view (the tenant's pictures only, nothing from the
// disk); the addresses it asked for are kept so that an arriving picture lays it out again.
class NoteDocument final : public QTextDocument {
public:
    NoteDocument(const QUrl& base, NotePictures* pictures, QObject* parent = nullptr);
    const QSet<QUrl>& asked() const { return asked_; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QUrl base_;
    NotePictures* pictures_;
    QSet<QUrl> asked_;
};

class NoteDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NoteDelegate(NoteLook look, QObject* parent = nullptr);

    void setTenantBase(const QUrl& base);
    QUrl tenantBase() const { return base_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Lays the note out at the option's width unless it was already; whether its height differs from the
    // one sizeHint gave before.
    bool measure(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool isMeasured(const QModelIndex& index, int width) const;
    // The note's document laid out for the option's width, and where its text sits in the option's rect.
    QTextDocument* document(const QStyleOptionViewItem& option, const QModelIndex& index, QRect* textRect = nullptr) const;
    // Forgets every height and document (the notes changed).
    void forget();

    // How many notes were laid out (their HTML read and sized) and drawn; for checks.
    int layouts() const { return layouts_; }
    int paints() const { return paints_; }

signals:
    // A note's height changed after a picture arrived.
    void heightsChanged();

private:
    struct Sizes {
        int width;
        int height;
    };
    QRect textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    NoteDocument* documentFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    int guess(const QModelIndex& index, int textWidth, const QFont& font) const;
    void pictureArrived(const QUrl& address);

    NoteLook look_;
    QUrl base_;
    NotePictures* pictures_;
    // Heights laid out, per note and width (a few widths per note).
    mutable QHash<quint64, std::vector<Sizes>> heights_;
    // The documents of the notes last drawn, the most recent first.
    mutable std::list<std::pair<quint64, std::unique_ptr<NoteDocument>>> documents_;
    int dateWidth(const QString& date) const;
    int dateHeight() const;

    mutable QHash<QString, int> dateWidths_;
    mutable int dateHeight_ = 0;
    mutable QFont metricsFont_;
    mutable int averageWidth_ = 0;
    mutable int lineSpacing_ = 0;
    mutable int layouts_ = 0;
    mutable int paints_ = 0;
};

// The list. By default it fills its place and scrolls itself; with a fitting height (for notes under
// other parts of a page) it is as tall as its notes up to that height, and scrolls beyond it; while the
// page shows none of it, its notes keep their guessed heights and are laid out when it is drawn.
class NotesView final : public QListView {
    Q_OBJECT
public:
    NotesView(std::string_view textKey, NotesModel::DateOf dateOf, NoteLook look = {}, QWidget* parent = nullptr);

    NotesModel* notesModel() const { return model_; }
    NoteDelegate* noteDelegate() const { return delegate_; }
    void setNotes(const boost::json::array& notes);
    void appendNotes(const boost::json::array& notes, std::size_t from = 0);
    void setFittingHeight(int maximum);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The width of the rows: the viewport's with room kept for the scroll bar whether it shows or not, so
    // that the bar coming and going does not change the notes' heights (and bring the bar back).
    static int rowWidth(const QAbstractScrollArea* view);

signals:
    void pictureClicked(const QUrl& address);
    void linkOpened(const QUrl& address); // handed to the system browser

public slots:
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QStyleOptionViewItem optionFor(const QModelIndex& index) const;
    // Lays out the notes in view (with a fitting height: unless the page shows none of the list).
    void measureInView();
    bool outOfWindow() const;

    NotesModel* model_;
    NoteDelegate* delegate_;
    int fitting_ = 0;
    int laidWidth_ = -1;
    bool measuring_ = false;
};

} // namespace notes
