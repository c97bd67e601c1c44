#include "shared/notes/notes_list.h"

#include "core/detach.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/pictures/picture_loader.h"
#include "shared/screen_parts/html_text.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/style_roles.h"
#include "widgets/html/note_html_view.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextOption>

#include <cmath>
#include <memory>

namespace notes {

namespace {

// Gap and vertical padding add 2 * (4 + 8) = 24 pixels to each row. textRect, sizeHint, measure
// and paint all build on the same sum, so a change has to reach all four or texts are cut off.
constexpr int cardGap = 4;      // above and below every card
constexpr int cardPadding = 10; // inside a card, at its sides
constexpr int cardPaddingV = 8; // inside a card, above and below
constexpr int dateSpacing = 8;  // between the text and the date
// Limits the documents only. A note's measured height outlives its document, so coming back to a
// dropped note costs one new layout but does not move the rows.
constexpr int documentsKept = 40;

QFont dateFont()
{
    return styles::dmSansFont(11);
}

// What the guessed height of a note not laid out yet goes by, in one pass over its HTML: the characters
// outside tags (x), and the tags that start a line of their own plus 1000 for each picture (y).
QPoint guessOf(const QString& html)
{
    // Example: "<p>Hi</p><img>" gives 2 characters, one break and one picture, so the answer is
    // (2, 1001). Closing tags count for nothing, because the character after "<" is then a slash.
    int characters = 0;
    int breaks = 0;
    int pictures = 0;
    const qsizetype size = html.size();
    for (qsizetype at = 0; at < size; ++at) {
        if (html.at(at) != u'<') {
            ++characters;
            continue;
        }
        const QChar c = at + 1 < size ? html.at(at + 1).toLower() : QChar();
        const QChar d = at + 2 < size ? html.at(at + 2).toLower() : QChar();
        // Two characters are enough to tell the tags apart; the test that no letter follows "p"
        // keeps "<pre>" from counting as a paragraph.
        if ((c == u'p' && !d.isLetter()) || (c == u'l' && d == u'i') || (c == u'b' && d == u'r') || (c == u'd' && d == u'i') ||
            (c == u't' && d == u'r') || (c == u'h' && d.isDigit()))
            ++breaks;
        else if (c == u'i' && d == u'm')
            ++pictures;
        // A "<" that is never closed ends the count, and what follows it is ignored.
        const qsizetype end = html.indexOf(u'>', at);
        if (end < 0)
            break;
        at = end;
    }
    // The cap at 999 keeps a note with very many breaks from spilling into the thousands, where
    // guess() reads the number of pictures.
    return {characters, std::min(breaks, 999) + 1000 * pictures};
}

// Every picture of the document drawn `width` pixels wide, its height in proportion.
void drawPicturesAt(QTextDocument* document, int width)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            picture.setWidth(width);
            // With no height set, the layout derives it from the picture's own proportions. The
            // format is then set, not merged, since a merge would leave the old height property in
            // place.
            picture.clearProperty(QTextFormat::ImageHeight);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
}

} // namespace

// ---- NotesModel

NotesModel::NotesModel(std::string_view textKey, DateOf dateOf, QString absentText, QObject* parent)
    : QAbstractListModel(parent)
    , textKey_(textKey)
    , dateOf_(std::move(dateOf))
    , absentText_(std::move(absentText))
{
}

// The key counter is not restarted here, so a note of the new list never shares a key with one of
// the old list, even if the texts are equal.
void NotesModel::setNotes(const boost::json::array& notes)
{
    beginResetModel();
    notes_.clear();
    add(notes, 0);
    endResetModel();
}

// Adds the elements from index `from` on, for a caller that holds the grown array. The rows have
// to be announced before they are added, so the objects are counted first: with 20 rows held, 25
// elements, from = 20 and one element that is not an object, rows 20 to 23 are announced. A `from`
// past the end adds nothing.
void NotesModel::appendNotes(const boost::json::array& notes, std::size_t from)
{
    int count = 0;
    for (std::size_t i = from; i < notes.size(); ++i)
        count += notes[i].is_object() ? 1 : 0;
    if (count == 0)
        return;
    beginInsertRows({}, int(notes_.size()), int(notes_.size()) + count - 1);
    add(notes, from);
    endInsertRows();
}

void NotesModel::add(const boost::json::array& notes, std::size_t from)
{
    // The std::min keeps the unsigned subtraction from wrapping round when `from` is larger than
    // the array.
    notes_.reserve(notes_.size() + notes.size() - std::min(from, notes.size()));
    for (std::size_t i = from; i < notes.size(); ++i) {
        const auto* note = notes[i].if_object();
        // Must skip exactly what appendNotes leaves out of its count, or the announced rows and
        // the stored notes differ.
        if (!note)
            continue;
        const auto* text = note->if_contains(textKey_);
        // A missing text and a null one both show the absent text. Plain text and guess are not
        // worked out here but on first demand, so a long list is cheap to load.
        notes_.push_back(
            {text && !text->is_null() ? json::textOf(*text) : absentText_, dateOf_ ? dateOf_(*note) : QString(), nextKey_++, std::nullopt});
    }
}

int NotesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(notes_.size());
}

// Strips the HTML once and keeps the result in the note. The reference points into notes_, so it
// must not be held across a reset or an append.
const QString& NotesModel::plainOf(const Note& note) const
{
    if (!note.plain)
        note.plain = html::bodyText(note.html).simplified();
    return *note.plain;
}

QVariant NotesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Note& note = notes_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Display and accessible text carry the date on a second line, since a screen reader has
        // no other way to the date the delegate paints.
        return note.date.isEmpty() ? plainOf(note) : plainOf(note) + u'\n' + note.date;
    case HtmlRole:
        return note.html;
    case PlainTextRole:
        return plainOf(note);
    case DateRole:
        return note.date;
    case KeyRole:
        return note.key;
    case GuessRole:
        if (!note.guess)
            note.guess = guessOf(note.html);
        return *note.guess;
    default:
        return {};
    }
}

// ---- NotePictures

QImage NotePictures::picture(const QUrl& address)
{
    if (const auto found = pictures_.constFind(address); found != pictures_.constEnd())
        return *found;
    // Asked for but not here: either still on its way or failed. A failed address stays in the
    // set, so this object does not request it again.
    if (asked_.contains(address))
        return {};
    asked_.insert(address);
    // The shared loader fetches each address once and decodes it off the interface thread, at the size
    // it was stored. A picture it keeps already comes back at once: it is returned here, not announced,
    // since the document asking is being laid out.
    auto asking = std::make_shared<bool>(true);
    // The flag is shared with the callback because the callback may run after this function has
    // returned. Run during the call, it only stores the picture for the return below; run later,
    // it also announces it.
    pictures::Loader::shared().stored(address, QSize(), pictures::Fit::Width, this, [this, address, asking](const QImage& image) {
        if (image.isNull())
            return;
        QImage shown = image;
        shown.setDevicePixelRatio(1.0); // drawn one pixel a pixel, as the note view draws it
        pictures_.insert(address, shown);
        if (!*asking)
            emit arrived(address);
    });
    *asking = false;
    return pictures_.value(address);
}

// ---- NoteDocument

NoteDocument::NoteDocument(const QUrl& base, NotePictures* pictures, QObject* parent)
    : QTextDocument(parent)
    , base_(base)
    , pictures_(pictures)
{
    setBaseUrl(base);
}

QVariant NoteDocument::loadResource(int type, const QUrl& name)
{
    // As the note view: nothing from the disk or another host; a picture stands in until the tenant's
    // arrives (an empty answer would make the document open the picture's name as a file).
    if (type == QTextDocument::ImageResource) {
        const QUrl address = base_.resolved(name);
        if (NoteHtmlView::isTenantPicture(base_, address)) {
            // Noted even when the picture is at hand; pictureArrived goes by this set to find the
            // documents that have to be rebuilt.
            asked_.insert(address);
            const QImage image = pictures_->picture(address);
            if (!image.isNull())
                return image;
        }
        QImage placeholder(1, 1, QImage::Format_ARGB32);
        placeholder.fill(Qt::transparent);
        return placeholder;
    }
    return QByteArray();
}

// ---- NoteDelegate

NoteDelegate::NoteDelegate(NoteLook look, QObject* parent)
    : QStyledItemDelegate(parent)
    , look_(std::move(look))
    , pictures_(new NotePictures(this))
{
    // A look without a valid border colour gets the light grey one, so paint can use the colour
    // unchecked.
    if (!look_.border.isValid())
        look_.border = ColorManager::material::grey300;
    // Without the preference the base stays empty until setTenantBase is called.
    if (const auto link = CacheHelper::getString(QStringLiteral("link")))
        base_ = QUrl(*link);
    connect(pictures_, &NotePictures::arrived, this, &NoteDelegate::pictureArrived);
}

// Links and pictures in the kept documents were resolved against the old base, so documents and
// heights are dropped with it.
void NoteDelegate::setTenantBase(const QUrl& base)
{
    base_ = base;
    forget();
}

void NoteDelegate::forget()
{
    heights_.clear();
    documents_.clear();
}

int NoteDelegate::dateWidth(const QString& date) const
{
    if (const auto found = dateWidths_.constFind(date); found != dateWidths_.constEnd())
        return *found;
    // Many notes share a date, so widths are kept by text. Past 4096 entries the whole table is
    // emptied, which bounds its memory without tracking use.
    if (dateWidths_.size() > 4096)
        dateWidths_.clear();
    const int width = QFontMetrics(dateFont()).horizontalAdvance(date);
    dateWidths_.insert(date, width);
    return width;
}

int NoteDelegate::dateHeight() const
{
    if (dateHeight_ == 0)
        dateHeight_ = QFontMetrics(dateFont()).height();
    return dateHeight_;
}

// The room for the note's text within its row. In a row 360 wide the inner width is 340; a date 60
// wide takes 68 with its spacing and leaves 272 for the text. The text keeps at least 40 pixels
// however narrow the row is. In a right-to-left interface visualRect mirrors the result, which
// puts the text at the right and the date at the left.
QRect NoteDelegate::textRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect inner = option.rect.adjusted(cardPadding, cardGap + cardPaddingV, -cardPadding, -(cardGap + cardPaddingV));
    const QString date = index.data(NotesModel::DateRole).toString();
    const int dateRoom = date.isEmpty() ? 0 : dateWidth(date) + dateSpacing;
    QRect text = inner;
    text.setWidth(std::max(40, inner.width() - dateRoom));
    return QStyle::visualRect(option.direction, inner, text);
}

// Answers the note's document, building it when it is not among the kept ones. The list runs from
// the most to the least recently used. It owns the documents, so the pointer is good only until
// the document is pushed out, forget() runs or one of its pictures arrives.
NoteDocument* NoteDelegate::documentFor(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const quint64 key = index.data(NotesModel::KeyRole).toULongLong();
    for (auto it = documents_.begin(); it != documents_.end(); ++it)
        if (it->first == key) {
            // Moves the entry to the front without copying it; the iterator stays valid, so it can
            // still be read afterwards.
            documents_.splice(documents_.begin(), documents_, it);
            return it->second.get();
        }
    auto document = std::make_unique<NoteDocument>(base_, pictures_);
    document->setDefaultFont(option.font);
    document->setDocumentMargin(2);
    // Each paragraph reads from its own leading edge: an English note in the Arabic interface starts at
    // the left of its room, an Arabic one at the right, whatever the interface's direction.
    QTextOption reading = document->defaultTextOption();
    reading.setTextDirection(Qt::LayoutDirectionAuto);
    reading.setAlignment(Qt::AlignLeading);
    document->setDefaultTextOption(reading);
    // Has to come before setHtml: a default style sheet applies only to HTML set after it.
    if (!look_.styleSheet.isEmpty())
        document->setDefaultStyleSheet(look_.styleSheet);
    document->setHtml(index.data(NotesModel::HtmlRole).toString());
    // Has to come after setHtml, as it works on the picture fragments the parsed note contains.
    if (look_.pictureWidth > 0)
        drawPicturesAt(document.get(), look_.pictureWidth);
    documents_.emplace_front(key, std::move(document));
    // The new document stands at the front, so the one dropped here is never the one returned.
    if (int(documents_.size()) > documentsKept)
        documents_.pop_back();
    return documents_.front().second.get();
}

// Gives the document laid out at the width of textRect. Measuring, painting and finding what was
// clicked all go through here, so they work on the same line breaks.
QTextDocument* NoteDelegate::document(const QStyleOptionViewItem& option, const QModelIndex& index, QRect* textRectOut) const
{
    const QRect text = textRect(option, index);
    NoteDocument* document = documentFor(option, index);
    // Setting the width makes the document lay itself out again, so it is left alone when it
    // already fits.
    if (!qFuzzyCompare(document->textWidth(), qreal(text.width())))
        document->setTextWidth(text.width());
    if (textRectOut)
        *textRectOut = text;
    return document;
}

// Estimates the text height without a layout. Example: 400 characters of average width 7 in 280
// pixels fill 10 lines, 2 breaks make 12, and at a line spacing of 16 that is 192; one picture
// without a set width adds 120 and the document margins (2 above, 2 below) add 4, giving 316.
int NoteDelegate::guess(const QModelIndex& index, int textWidth, const QFont& font) const
{
    const QPoint sizes = index.data(NotesModel::GuessRole).toPoint();
    // The font's metrics are kept until another font is asked for. 0 marks them as not read yet,
    // which is why the average width is held at 1 or more.
    if (averageWidth_ == 0 || font != metricsFont_) {
        const QFontMetrics fm(font);
        metricsFont_ = font;
        averageWidth_ = std::max(1, fm.averageCharWidth());
        lineSpacing_ = fm.lineSpacing();
    }
    const int characters = sizes.x();
    // Takes apart the packed number of guessOf: 1001 is one break and one picture.
    const int breaks = sizes.y() % 1000;
    const int pictures = sizes.y() / 1000;
    const int lines = std::max(1, breaks + int(std::ceil(double(characters) * averageWidth_ / std::max(1, textWidth))));
    // Pictures of a set width are taken to be 4:3, so a width of 200 counts as 150 high.
    const int pictureHeight = look_.pictureWidth > 0 ? look_.pictureWidth * 3 / 4 : 120;
    return lines * lineSpacing_ + pictures * pictureHeight + 4;
}

bool NoteDelegate::isMeasured(const QModelIndex& index, int width) const
{
    const auto found = heights_.constFind(index.data(NotesModel::KeyRole).toULongLong());
    if (found == heights_.constEnd())
        return false;
    for (const Sizes& sizes : *found)
        if (sizes.width == width)
            return true;
    return false;
}

QSize NoteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // For a NotesView the width comes from the view, not from the option's rectangle, so that the
    // answer follows the room the view has now.
    int width = option.rect.width();
    if (const auto* view = qobject_cast<const NotesView*>(option.widget))
        width = NotesView::rowWidth(view);
    else if (const auto* list = qobject_cast<const QListView*>(option.widget))
        width = list->viewport()->width();
    const quint64 key = index.data(NotesModel::KeyRole).toULongLong();
    if (const auto found = heights_.constFind(key); found != heights_.constEnd())
        for (const Sizes& sizes : *found)
            if (sizes.width == width)
                return {width, sizes.height};
    QStyleOptionViewItem opt(option);
    // The height can be 0 because only the width of the text rectangle is read here.
    opt.rect = QRect(0, 0, width, 0);
    const int text = guess(index, textRect(opt, index).width(), option.font);
    return {width, 2 * (cardGap + cardPaddingV) + std::max(text, dateHeight())};
}

// Lays the note out and records its real height for this width. True means that the height differs
// from what sizeHint answered so far, so the view has to lay its rows out again; a row already
// measured at this width answers false and costs nothing more.
bool NoteDelegate::measure(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width();
    if (width <= 0 || isMeasured(index, width))
        return false;
    // Read before the new height is stored; afterwards sizeHint could answer with the new one and
    // the change would go unseen.
    const int before = sizeHint(option, index).height();
    QRect text;
    QTextDocument* laid = document(option, index, &text);
    ++layouts_;
    // Rounded up so that the last line is not cut, and never lower than the date beside the text.
    const int height = 2 * (cardGap + cardPaddingV) + std::max(int(std::ceil(laid->size().height())), dateHeight());
    auto& sizes = heights_[index.data(NotesModel::KeyRole).toULongLong()];
    // Up to three widths are kept for each note, so going back to a recent width needs no new
    // layout. With 300, 320 and 340 held, measuring at 360 drops 300.
    if (sizes.size() >= 3)
        sizes.erase(sizes.begin());
    sizes.push_back({width, height});
    return height != before;
}

void NoteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    ++paints_;
    // Only a height that differs from the space the row was given asks for a new layout. The call
    // is queued because moving the rows in the middle of a paint would change the geometry being
    // drawn.
    if (!isMeasured(index, option.rect.width()) && measure(option, index)) {
        // Drawn before the view laid it out: the view lays the rows out again once this paint is done.
        QMetaObject::invokeMethod(const_cast<NoteDelegate*>(this), &NoteDelegate::heightsChanged, Qt::QueuedConnection);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the centre of a one-pixel pen on the pixels, which keeps the antialiased
    // border sharp.
    const QRectF card = QRectF(option.rect.adjusted(0, cardGap, 0, -cardGap)).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->setPen(QPen(focused ? ColorManager::mainColor : look_.border, focused ? 2 : 1));
    painter->setBrush(ColorManager::white);
    painter->drawRoundedRect(card, 10, 10);

    QRect text;
    QTextDocument* laid = document(option, index, &text);
    const QString date = index.data(NotesModel::DateRole).toString();
    if (!date.isEmpty()) {
        // The same inner rectangle textRect starts from. Trailing alignment together with the
        // painter's direction keeps the date on the side opposite the text in both reading
        // directions.
        const QRect inner = option.rect.adjusted(cardPadding, cardGap + cardPaddingV, -cardPadding, -(cardGap + cardPaddingV));
        painter->setLayoutDirection(option.direction);
        painter->setFont(dateFont());
        painter->setPen(ColorManager::material::grey);
        painter->drawText(inner, int(Qt::AlignTrailing | Qt::AlignTop), date);
    }
    // From here on the painter works in the document's coordinates, so the card and the date have
    // to be drawn before this.
    painter->translate(text.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    // Text without a colour of its own is black whatever the palette, since the card behind it is
    // always light.
    context.palette.setColor(QPalette::Text, Qt::black);
    context.clip = QRectF(0, 0, text.width(), option.rect.height());
    // The context's clip lets the layout skip blocks out of range; the painter's clip is what
    // really cuts off content that is too wide or too tall.
    painter->setClipRect(context.clip);
    laid->documentLayout()->draw(painter, context);
    painter->restore();
}

void NoteDelegate::pictureArrived(const QUrl& address)
{
    // The notes that showed a stand-in for it are laid out again.
    bool any = false;
    for (auto it = documents_.begin(); it != documents_.end();) {
        if (it->second->asked().contains(address)) {
            heights_.remove(it->first);
            it = documents_.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any)
        emit heightsChanged();
}

// ---- NotesView

NotesView::NotesView(std::string_view textKey, NotesModel::DateOf dateOf, NoteLook look, QWidget* parent)
    : QListView(parent)
    , model_(new NotesModel(textKey, std::move(dateOf), QStringLiteral("N/A"), this))
    , delegate_(new NoteDelegate(std::move(look), this))
{
    setObjectName(QStringLiteral("notesList"));
    setAccessibleName(QStringLiteral("Notes"));
    setModel(model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass); // the rows not in view give guessed heights: a pass is cheap
    setResizeMode(QListView::Adjust);
    // A single card can be taller than the list, and scrolling by whole rows would make its lower
    // part unreachable.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    ui::setRole(this, "notes-list");
    viewport()->setAutoFillBackground(false);
    // The delayed layout gathers several requests, such as a number of pictures arriving together,
    // into one pass.
    connect(delegate_, &NoteDelegate::heightsChanged, this, [this] { scheduleDelayedItemsLayout(); });
    // After a reset the old keys are never looked up again, so what is kept under them would only
    // take up memory.
    connect(model_, &QAbstractItemModel::modelReset, delegate_, &NoteDelegate::forget);
}

void NotesView::setNotes(const boost::json::array& notes)
{
    model_->setNotes(notes);
}

void NotesView::appendNotes(const boost::json::array& notes, std::size_t from)
{
    model_->appendNotes(notes, from);
}

// With a maximum above 0 the list asks for the height of its notes up to that maximum, for use
// inside a longer page; 0 or less makes it an ordinary list that fills its room.
void NotesView::setFittingHeight(int maximum)
{
    fitting_ = std::max(0, maximum);
    setSizePolicy(QSizePolicy::Expanding, fitting_ > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

QSize NotesView::sizeHint() const
{
    const QSize hint = QListView::sizeHint();
    if (fitting_ <= 0)
        return hint;
    // With a maximum of 400, notes 250 high give 250, and notes 900 high give 400 and scroll
    // inside the list. The content height is that of the last layout, so doItemsLayout reports its
    // changes.
    return {hint.width(), std::min(fitting_, contentsSize().height() + 2 * frameWidth())};
}

QSize NotesView::minimumSizeHint() const
{
    if (fitting_ > 0)
        return {0, sizeHint().height()};
    return {0, 80};
}

// Builds outside a paint the option the delegate needs: font and palette of the view and the row's
// rectangle in viewport coordinates.
QStyleOptionViewItem NotesView::optionFor(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.direction = layoutDirection();
    return option;
}

// Keeps room for the scroll bar even while it is hidden, so its appearing does not change the
// width and undo every measured height. With a bar 14 wide, a viewport of 400 gives 386; once the
// bar shows, the viewport itself is 386 and nothing more is taken off.
int NotesView::rowWidth(const QAbstractScrollArea* view)
{
    const QScrollBar* bar = view->verticalScrollBar();
    const int room = bar->isVisibleTo(view) ? 0 : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    return std::max(1, view->viewport()->width() - room);
}

void NotesView::doItemsLayout()
{
    const int before = contentsSize().height();
    laidWidth_ = rowWidth(this);
    QListView::doItemsLayout();
    measureInView();
    // Only a real change is reported; reporting each pass could keep the parent's layout and this
    // one calling each other.
    if (fitting_ > 0 && contentsSize().height() != before)
        updateGeometry();
}

bool NotesView::outOfWindow() const
{
    // The viewport's rectangle clipped by every parent up to the window (an outer scroll area's viewport
    // among them); empty when the page is scrolled away from the list.
    QRect shown = viewport()->rect();
    // Each step moves the rectangle into the parent's coordinates and then clips it. A list 300
    // high placed at 700 in an outer viewport 600 high leaves nothing of it, so it counts as out
    // of sight.
    for (const QWidget* widget = viewport(); !widget->isWindow() && widget->parentWidget(); widget = widget->parentWidget()) {
        shown.translate(widget->pos());
        shown &= widget->parentWidget()->rect();
    }
    return shown.isEmpty();
}

void NotesView::measureInView()
{
    // The layouts below can scroll or resize the list, and both lead back here; the flag stops
    // that from nesting.
    if (measuring_ || model_->rowCount() == 0 || viewport()->width() <= 0)
        return;
    // A list under other parts of a page, scrolled out of sight: its notes are laid out when it is drawn.
    if (fitting_ > 0 && outOfWindow())
        return;
    measuring_ = true;
    // Until the list has its height, what it will show is its fitting height.
    const int bottom = std::max(viewport()->height(), fitting_);
    // Real heights move the rows: when they are smaller than the guesses, further rows come into
    // view and need measuring too. The passes end once nothing changes, and after four at the
    // latest.
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        // The search starts at the row under the top edge; when no row is found there, it starts
        // at the first.
        const QModelIndex top = indexAt(QPoint(viewport()->width() / 2, 0));
        for (int row = top.isValid() ? top.row() : 0; row < model_->rowCount(); ++row) {
            const QModelIndex index = model_->index(row, 0);
            const QStyleOptionViewItem option = optionFor(index);
            if (option.rect.top() >= bottom)
                break;
            // measure() has to stand first: the other way round, the first change would keep the
            // remaining rows from being measured at all.
            changed = delegate_->measure(option, index) || changed;
        }
        if (!changed)
            break;
        // Calls the base class on purpose; the override would start measuring again from within
        // this loop.
        QListView::doItemsLayout();
    }
    measuring_ = false;
}

void NotesView::paintEvent(QPaintEvent* event)
{
    // Come into sight by the page's scrolling: the notes drawn are laid out first, at their real heights.
    if (fitting_ > 0)
        measureInView();
    QListView::paintEvent(event);
}

void NotesView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A new width makes the measured heights unfit. When only the height changed, it is enough to
    // measure the rows that came into view.
    if (rowWidth(this) != laidWidth_)
        doItemsLayout(); // the heights follow the width
    else
        measureInView();
}

void NotesView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    measureInView();
}

void NotesView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        QRect text;
        QTextDocument* laid = delegate_->document(optionFor(index), index, &text);
        // The same origin that paint moves the painter to, so a click lands on what was drawn
        // there.
        const QPointF at = event->position() - QPointF(text.topLeft());
        const QString anchor = laid->documentLayout()->anchorAt(at);
        const QUrl base = delegate_->tenantBase();
        // Links are looked for before pictures, so a picture inside a link opens the link. A link
        // with a refused address still uses up the click and does nothing more.
        if (!anchor.isEmpty()) {
            const QUrl target = base.isValid() ? base.resolved(QUrl(anchor)) : QUrl(anchor);
            if (platform::isWebAddress(target)) { // javascript:, file: and the like are never opened
                emit linkOpened(target);
                detach(platform::openWebAddress(target));
            }
            event->accept();
            return;
        }
        // Only an exact hit counts, so a click in the empty space beside a picture does not open
        // it.
        const QString picture = NoteHtmlView::pictureNameAt(*laid, laid->documentLayout()->hitTest(at, Qt::ExactHit));
        if (!picture.isEmpty()) {
            emit pictureClicked(base.resolved(QUrl(picture)));
            event->accept();
            return;
        }
    }
    QListView::mouseReleaseEvent(event);
}

} // namespace notes
