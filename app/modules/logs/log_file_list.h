#pragma once
// The rows of the log screen: one log file per row with its name, its size (read each time the row is
// drawn) and three marks at the end: view, share and select.

#include "shared/components/row_actions.h"

#include <QAbstractListModel>
#include <QStringList>

#include <functional>

class LogFileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        SizeRole,   // "2.00 KB": the length in bytes / 1024 with two decimals
        TickedRole, // shown as selected
    };

    explicit LogFileListModel(QObject* parent = nullptr);

    void setFiles(QStringList paths);
    const QStringList& files() const { return files_; }
    // Whether a row shows as selected; asked each time a row is drawn.
    void setTickedTest(std::function<bool(const QString& path)> ticked);
    // Redraws every row (after the selection changed).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    static QString sizeText(qint64 bytes);

private:
    QStringList files_;
    std::function<bool(const QString&)> ticked_;
};

class LogFileDelegate final : public RowActionsDelegate {
    Q_OBJECT
public:
    explicit LogFileDelegate(QObject* parent = nullptr);

    enum class Mark { View, Share, Select };
    // Where a mark lies within the row's rectangle, for the row's layout direction.
    static QRect markRect(const QRect& row, Qt::LayoutDirection direction, Mark mark);

    // "View" (Enter), "Share" and "Select" (a toggle; Space), in the order of the marks.
    QList<Action> actions(const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void markTapped(int row, LogFileDelegate::Mark mark);
};
