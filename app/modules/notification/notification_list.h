#pragma once
// The rows of the notification drawer: a list model over the stored notification items and the
// delegate that draws a row (title, the body as rich text, the date line, a read mark and a delete
// mark) and turns the marks' actions and taps on the body's links into signals.

#include <boost/json/array.hpp>

#include "shared/components/row_actions.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

class QTextDocument;

class NotificationListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "title", "No Title" when absent
        BodyRole,                     // "body" (HTML), "No Body" when absent
        DateRole,                     // the date line, empty when the date cannot be read
        UnreadRole,                   // no "read_at"
        HiddenRole,                   // the title is exactly "No Title": an empty row
        IdRole,                       // "id" as text
    };

    explicit NotificationListModel(QObject* parent = nullptr);
    ~NotificationListModel() override;

    void setItems(boost::json::array items);
    const boost::json::array& items() const { return items_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row's body laid out as rich text; images are never loaded. Kept until the items change.
    QTextDocument* bodyDocument(int row) const;

    // The date line of an item: "created_at" while unread, "read_at" once read, in local time as
    // "yyyy-MM-dd hh:mm AM" with the interface language's day-time marker (ui::dateTimeText); empty
    // when that date is missing or not a date.
    static QString dateLine(const boost::json::object& item);

private:
    boost::json::array items_;
    mutable std::vector<std::unique_ptr<QTextDocument>> documents_;
};

class NotificationDelegate final : public RowActionsDelegate {
    Q_OBJECT
public:
    explicit NotificationDelegate(QObject* parent = nullptr);

    enum class Part { None, ReadMark, DeleteMark, Body };
    // Where the parts of a row lie within the row's rectangle, for the row's layout direction.
    static QRect markRect(const QRect& row, Qt::LayoutDirection direction, Part mark);
    static QRect bodyRect(const QRect& row, Qt::LayoutDirection direction, const QModelIndex& index);

    // "Mark as read" (inert once read; Enter) and "Delete" (the Delete key); none for an empty row.
    QList<Action> actions(const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void readTapped(int row);
    void deleteTapped(int row);
    void linkTapped(const QString& href);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
};
