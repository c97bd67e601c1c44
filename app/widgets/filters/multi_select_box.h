#pragma once
// A multi-select box over a lookup: an outlined box with the labels of the chosen options, one per line
// in the order they were ticked (at most 10 lines), or "Select <title>" in grey. A tap opens the
// searchable selection dialog; "Done" hands back its choice, a tap beside it keeps the old one. Used by
// the filter editors and by the forms that choose several lookup entries.

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

struct LookupOption {
    QString id;
    QString label;
};

// The dialog: a title, a "Search" field, a list of check rows (one per shown option, a view over a
// model, so thousands of options open and filter at once) and "Done". It works on a copy of the
// selection; the search narrows the shown options (label contains the text, any case) and leaves the
// ticks alone.
class SelectionDialog final : public QFrame {
    Q_OBJECT
public:
    SelectionDialog(QString title, QList<LookupOption> options, QStringList selected, QWidget* parent = nullptr);

    QLineEdit* searchEdit() const { return search_; }
    QListView* listView() const { return list_; }
    QStringList selection() const { return selection_; }
    // The labels shown now, in option order.
    QStringList shownLabels() const;
    // Ticks or unticks the first option with the label, as a tap on its row does.
    void setTicked(const QString& label, bool ticked);
    bool isTicked(const QString& label) const;
    void done();

private:
    QList<LookupOption> options_;
    QStringList selection_;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
};

class MultiSelectBox final : public QFrame {
    Q_OBJECT
public:
    // How a selected id that no option carries is shown: as the id itself, as an empty line, or not at
    // all (it stays selected either way).
    enum class UnknownId { AsId, EmptyLine, Hidden };

    explicit MultiSelectBox(QString title, const QIcon& icon = {}, QWidget* parent = nullptr);

    void setUnknownIds(UnknownId shown);
    // While there are no options the box shows this text, centred, and cannot be opened; empty (the
    // default): the box opens on an empty list.
    void setNoOptionsText(QString text);

    void setOptions(QList<LookupOption> options);
    const QList<LookupOption>& options() const { return options_; }
    QStringList selectedIds() const { return selected_; }
    // Signals selectionChanged only when the ids (in their order) differ from those held.
    void setSelectedIds(QStringList ids);
    QString shownText() const;

    // Opens the selection dialog; its task completes once the dialog is closed.
    void openDialog();

signals:
    void selectionChanged(const QStringList& ids);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Return, Enter, Space, Alt+Down or F4 open the dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void restyle();

    QString title_;
    QList<LookupOption> options_;
    QStringList selected_;
    QLabel* text_ = nullptr;
    QLabel* mark_ = nullptr;
    UnknownId unknown_ = UnknownId::AsId;
    QString noOptions_;
};
