#pragma once
// The room's message list: a model over the room's entries, a delegate that lays each bubble out once
// per width (row heights cached; bodies were decoded when the entry was made; images load lazily into
// the shared bounded cache) and a view that turns taps, long presses and the context-menu key into the
// room's actions. Rows off screen cost no layout beyond their cached height.

#include "ui/bubble_text.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <unordered_map>
#include <vector>

class ChatScreen;
class WindowsAudioPlayerWidget;
struct ChatMessageEntry;

// One row: the spinner row while paging, else an entry with its date separator and bubble. The room
// tells the model of every change to its entries, around the change itself, so the list inserts,
// changes or removes just those rows.
class ChatMessageModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatMessageModel(ChatScreen* screen, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The entry of a row; nullptr for the spinner row.
    const ChatMessageEntry* entryAt(int row) const;
    // The entry's index in the room's list; -1 for the spinner row.
    int messageIndex(int row) const;
    // The row of an entry's index in the room's list.
    int rowOf(int messageIndex) const { return spinner_ ? messageIndex + 1 : messageIndex; }
    bool hasSpinnerRow() const { return spinner_; }

    // Around a change of the room's entries [first, last] (indexes in the room's list).
    void beginInsertEntries(int first, int last);
    void endInsertEntries();
    void beginRemoveEntries(int first, int last);
    void endRemoveEntries();
    // Entries [first, last] changed in place; `geometry` when their size may have changed too.
    void entriesChanged(int first, int last, bool geometry);
    // The spinner row above the entries while older messages are asked for.
    void setSpinner(bool shown);

signals:
    // A changed entry may need another height: the view lays its rows out again.
    void geometryChanged();

private:
    ChatScreen* screen_;
    bool spinner_ = false;
};

// The height of each line of a bubble's text.
int bubbleTextLineHeight();

// The parts of one row, in row coordinates, left to right as in a left-to-right screen.
struct BubbleLayout {
    int width = 0; // the width it was made for
    int height = 0;
    bool own = false;
    bool separator = false; // the date separator above the bubble
    QString separatorText;
    qint64 labelDay = 0; // the day (Julian) the separator's label was made for: "Today" changes at midnight
    QRect separatorRect;
    QRect avatar;
    QString avatarText;
    QRect bubble;
    QRect name; // another's bubble: the sender's name
    QString sender;
    std::vector<QRect> tiles;
    QStringList tileUrls; // the address of each tile
    int more = 0;         // "+N" on the last tile
    std::vector<QRect> documents;
    QStringList documentNames;
    QStringList documentUrls;
    QRect audio; // 350 by 100; empty when there is no voice message
    QString audioUrl;
    QRect text;
    QString textValue;
    std::vector<ui::BubbleTextLine> textLines; // drawn from text's top, bubbleTextLineHeight() apart
    QRect time;
    QString timeText;
};

class ChatBubbleDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    ChatBubbleDelegate(ChatScreen* screen, ChatMessageModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's layout for a view width: made once per entry and width, then cached (a new date
    // separator above the entry makes it anew). Only rows on screen and near it need one. Making it changes
    // nothing the list lays the rows out by: a player or a hit test may measure a row the list still places
    // by its estimate.
    const BubbleLayout& layoutFor(int row, int width) const;
    // The height the list lays the row out by at a view width, kept until the width or the row's date
    // separator changes; the list asks it of every row. Asked first, it is the height of the lines the row
    // paints when its layout at that width is made already, else an estimate (ui::BubbleText::estimateText:
    // the rows of a room of thousands, in any script, are sized without shaping or measuring their lines).
    int heightFor(int row, int width) const;
    // The row is laid out by the height of the lines it paints from now on: true when that is another height
    // than the list laid it out by, which the list must then lay its rows out again for.
    bool settle(int row, int width) const;
    // Whether the list lays the row out by the height it paints at that width already.
    bool settled(int row, int width) const;
    // An entry left the list or changed: its layout goes.
    void forget(quint64 rowKey);
    void clearCache();
    int spinnerAngle = 0;

private:
    // The whole layout, or with `heightOnly` just its rows' heights (no texts, addresses or widths).
    BubbleLayout makeLayout(const ChatMessageEntry& entry, bool separator, int width, bool heightOnly = false) const;

    struct Measure {
        int width = 0;
        bool separator = false;
        int height = 0;
        bool painted = false; // the painted lines' height, not an estimate
    };

    ChatScreen* screen_;
    ChatMessageModel* model_;
    // By the entry's row key; node-based, so a layout handed out stays where it is while others are added.
    mutable std::unordered_map<quint64, BubbleLayout> layouts_;
    mutable std::unordered_map<quint64, Measure> heights_;
};

class ChatMessageView final : public QListView {
    Q_OBJECT
public:
    ChatMessageView(ChatScreen* screen, QWidget* parent = nullptr);

    ChatMessageModel* messageModel() const { return model_; }
    ChatBubbleDelegate* bubbleDelegate() const { return delegate_; }
    // The entry at the top of the viewport and where its row ends in the viewport; restore() puts it
    // back there after rows above it came or went.
    struct Anchor {
        quint64 rowKey = 0;
        qint64 sentAt = 0;
        int offset = 0;
    };
    Anchor anchor();
    void restore(const Anchor& anchor);
    // The width the rows were last laid out at: the list places them, and sizes them, at that width until it
    // lays them out again (at once when the viewport's width changes, whatever changed it).
    int placedWidth() const { return placedWidth_ >= 0 ? placedWidth_ : viewport()->width(); }
    // A row's layout placed in viewport coordinates (mirrored in right-to-left screens).
    QRect placed(int row, const QRect& part) const;
    // Where a row lies in the viewport.
    QRect rowRect(int row) const { return visualRect(model_->index(row)); }
    // The voice players of the rows on screen and of those within this distance of it; the others are
    // freed (a playing one stops as it goes).
    static constexpr int keepPlayersWithin = 250;

signals:
    void senderTapped(const QString& sender);
    void imageTapped(int messageIndex, int tile);
    void documentTapped(const QString& url, const QString& name);
    void actionsRequested(int messageIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // where the user's scrolls start
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void updateGeometries() override; // after each layout of the rows
    void doItemsLayout() override;

private:
    void placeAudioPlayers(); // the voice players follow the rows on screen
    // The rows in view are laid out by the height of the lines they paint; where one was sized by an estimate,
    // the rows are laid out again. The list at its end stays there; else a row that was in view before the
    // list moved (in view or next to it now) keeps its place, so that a step moves what was in view by the
    // step exactly; failing that a row laid out so already, failing that the row at the top.
    void measureRowsInView();
    // Where the list stands, as the last layout placed its rows: at its end, at its top, else the row at the top.
    struct Place {
        bool atEnd = false;
        bool atTop = false;
        Anchor kept;
    };
    Place place();
    Anchor anchorAsPlaced() const;
    // The rows laid out again now: the list at its end or its top stays there, else the row `kept` names keeps its
    // place.
    void layOutAgain(const Place& place);
    // The width the rows are laid out at: the viewport's, less the scroll bar's where the rows surely overflow the
    // viewport and the bar is not shown yet (so that a room of thousands of rows is laid out once, not again when the
    // bar comes).
    int widthToLayOutAt() const;
    void repaintAtMidnight(); // the date labels name the new day
    bool hits(int row, const QRect& part, const QPoint& point) const;
    void requestActionsAt(const QPoint& point);

    ChatScreen* screen_;
    ChatMessageModel* model_;
    ChatBubbleDelegate* delegate_;
    QTimer longPress_;
    QPoint pressPoint_;
    bool longPressed_ = false;
    QTimer midnight_;
    QHash<quint64, QPointer<WindowsAudioPlayerWidget>> players_; // voice players by row key
    bool measuring_ = false;
    QSet<quint64> inView_;   // the rows in view when they were last measured, by row key
    bool layingOut_ = false; // the rows are being laid out, or the list resized: the width is seen to after
    int placedWidth_ = -1;
};
