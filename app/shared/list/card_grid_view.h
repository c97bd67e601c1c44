#pragma once
// A scrolling grid of cards over a list model: the view of a module list on any width. Only the cards
// in view exist: a small pool of card widgets is bound to whichever rows are visible, so a list of
// 10,000 records opens as fast as one of 50. The column count comes from the window width, the card
// height from the card width; right-to-left windows fill each row from the right.
//
//     auto* grid = new CardGridView({
//         .columnsForWidth = [](int width) { return std::clamp(width / 350, 1, 4); },
//         .createCard = [](QWidget* parent) { return new CustomerCard(parent); },
//         .bindCard = [](QWidget* card, const boost::json::object& record, int position) {
//             static_cast<CustomerCard*>(card)->show(record, position);
//         },
//     });
//     grid->setModel(searchProxy);
//     connect(grid, &CardGridView::cardActivated, ...);   // a tap on a card
//     connect(grid, &CardGridView::reachedEnd, ...);      // the last row is in view: fetch more
//
// The keyboard: Tab enters the grid at its current card (one card is in the Tab order) and leaves it
// after the controls on the cards; the arrow keys move between cards (Home and End to the first and
// last), Return, Enter or Space open the card. The focused card has a ring. Each card is read as a
// button named by the texts on it (its title and key fields), unless the card names itself.

#include <boost/json/object.hpp>

#include <QAbstractScrollArea>
#include <QPointer>

class QKeyEvent;
#include <QString>

#include <functional>
#include <vector>

#include <QAbstractItemModel>

class CardGridView final : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Options {
        // Columns for a window width; none: one column.
        std::function<int(int windowWidth)> columnsForWidth;
        double aspectRatio = 1.5; // card width / card height
        int fixedHeight = 0;      // when not 0, the card height in place of the ratio
        int spacing = 8;          // between rows and between columns
        // Makes an empty card (a child of the viewport) and fills one with a record at a grid position.
        std::function<QWidget*(QWidget* parent)> createCard;
        std::function<void(QWidget* card, const boost::json::object& record, int position)> bindCard;
    };

    explicit CardGridView(Options options, QWidget* parent = nullptr);
    ~CardGridView() override;

    // Rows come from the records of a RecordListModel, directly or through proxies.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return model_; }

    int columnCount() const { return columns_; }
    QSize cardSize() const { return cardSize_; }
    // The card bound to a row of the model, when that row is in view; nullptr otherwise.
    QWidget* cardAt(int row) const;
    // How many card widgets exist (the pool).
    int builtCards() const { return int(cards_.size()); }
    // The height of all rows, with the spacing between them.
    int contentHeight() const;

    // The row Tab enters the grid at and the arrows move from; -1 before any.
    int currentRow() const { return currentRow_; }
    // Scrolls the row into view and focuses its card.
    void focusRow(int row);

    // Lays the cards out now (model changes are laid out once control returns to the event loop).
    void doLayout();
    // Binds every card in view again now: for what a card shows beyond its record (lookup names,
    // choices), after that changed.
    void rebindCards();

signals:
    void cardActivated(const QModelIndex& index);
    // The last row of cards came into view.
    void reachedEnd();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Card {
        QWidget* widget = nullptr;
        int row = -1; // -1: free
        QString key;  // the record key it shows
        bool dirty = true;
    };
    void scheduleLayout(bool rebindAll = false);
    void updateMetrics();
    void prepareCard(QWidget* card);
    void nameCard(QWidget* card);
    void updateFocusRing();
    void updateTabStop();
    const Card* cardOf(const QObject* widget) const;
    bool handleKey(const Card& card, QKeyEvent* event);

    Options options_;
    QPointer<QAbstractItemModel> model_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<Card> cards_;
    int columns_ = 1;
    QSize cardSize_;
    bool layoutPending_ = false;
    bool rebindAll_ = false;
    int endSignalledAt_ = -1; // the row count when reachedEnd was last sent
    int currentRow_ = -1;
    QWidget* ring_ = nullptr;
    QWidget* lastInChain_ = nullptr; // the last card put into the Tab order
};
