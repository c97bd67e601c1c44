#pragma once
// The room's message list: a model over the room's entries, a delegate that lays each bubble out once
// per width (row heights cached; bodies were decoded when the entry was made; images load lazily into
// the shared bounded cache) and a view that turns taps, long presses and the context-menu key into the
// room's actions. Rows off screen cost no layout beyond their cached height.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTimer>

#include <vector>

class ChatScreen;
struct ChatMessageEntry;

// One row: the spinner row while paging, else an entry with its date separator and bubble.
class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ChatMessageModel(ChatScreen* screen, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The entry of a row; nullptr for the spinner row.
    const ChatMessageEntry* entryAt(int row) const;
    // The entry's index in the room's list; -1 for the spinner row.
    int messageIndex(int row) const;
    bool hasSpinnerRow() const { return spinner_; }
    // Takes the room's list anew.
    void refresh();

private:
    ChatScreen* screen_;
    bool spinner_ = false;
};

// The parts of one row, in row coordinates, left to right as in a left-to-right screen.
struct BubbleLayout {
    int width = 0;         // the width it was made for
    int height = 0;
    bool own = false;
    bool separator = false;
    QString separatorText;
    QRect separatorRect;
    QRect avatar;
    QString avatarText;
    QRect bubble;
    QRect name;            // another's bubble: the sender's name
    QString sender;
    std::vector<QRect> tiles;
    QStringList tileUrls;  // the address of each tile
    int more = 0;          // "+N" on the last tile
    std::vector<QRect> documents;
    QStringList documentNames;
    QStringList documentUrls;
    QRect audio;           // 350 by 100; empty when there is no voice message
    QString audioUrl;
    QRect text;
    QString textValue;
    QRect time;
    QString timeText;
};

class ChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ChatBubbleDelegate(ChatScreen* screen, ChatMessageModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row's layout for a view width (made once, then cached).
    const BubbleLayout& layoutFor(int row, int width) const;
    void clearCache() { cache_.clear(); }
    int spinnerAngle = 0;

private:
    BubbleLayout makeLayout(const ChatMessageEntry& entry, int messageIndex, int width) const;
    QString keyOf(const ChatMessageEntry& entry, int messageIndex) const;

    ChatScreen* screen_;
    ChatMessageModel* model_;
    mutable QHash<QString, BubbleLayout> cache_;
};

class ChatMessageView : public QListView {
    Q_OBJECT
public:
    ChatMessageView(ChatScreen* screen, QWidget* parent = nullptr);

    ChatMessageModel* messageModel() const { return model_; }
    ChatBubbleDelegate* bubbleDelegate() const { return delegate_; }
    // Takes the room's list anew, keeping the entries on screen where they stand.
    void refresh();
    // A row's layout placed in viewport coordinates (mirrored in right-to-left screens).
    QRect placed(int row, const QRect& part) const;
    // Where a row lies in the viewport.
    QRect rowRect(int row) const { return visualRect(model_->index(row)); }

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
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeAudioPlayers();
    bool hits(int row, const QRect& part, const QPoint& point) const;
    void requestActionsAt(const QPoint& point);

    ChatScreen* screen_;
    ChatMessageModel* model_;
    ChatBubbleDelegate* delegate_;
    QTimer longPress_;
    QPoint pressPoint_;
    bool longPressed_ = false;
    QHash<QString, QWidget*> players_; // voice players by row key
};
