#pragma once
// The search box of the list screens. Closed it is a search button; open it filters the rows the list
// has loaded by the text typed under one record key, chosen from a menu, and hands the rows to show
// back to the list.

#include <boost/json/array.hpp>

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLineEdit;
class QToolButton;

class SearchFieldWithFilter final : public QWidget {
    Q_OBJECT
public:
    // One entry of the menu: the record key searched by, and its label.
    struct FilterOption {
        QString key;
        QString label;
    };
    // Receives the rows to show and whether the search box is open.
    using OnSearch = std::function<void(const boost::json::array& rows, bool isSearching)>;

    // `items` are all the rows the list has loaded. `filterOptions` are copied once; later changes of
    // the list's options are not taken up. Nothing is reported until the user opens the box.
    SearchFieldWithFilter(boost::json::array items, QList<FilterOption> filterOptions, QString initialFilterKey, OnSearch onSearch,
                          QWidget* parent = nullptr);

    // The rows the list has loaded now; every later search starts from them.
    void setItems(boost::json::array items);

    bool isSearching() const { return _isSearching; }
    const QString& selectedFilterKey() const { return _selectedFilterKey; }
    const QList<FilterOption>& filters() const { return _filters; }
    QString searchText() const;

    QSize sizeHint() const override;

signals:
    // The search a list shows: the selected key and the typed text (empty when closed). Lists that
    // filter their own model (RecordSearchProxy) follow this and pass no items.
    void searchChanged(const QString& key, const QString& text, bool isSearching);

private:
    void _ensureSelectedKeyExists();
    QString _getFilterLabel(const QString& key) const;
    void _performSearch(const QString& query);

    void openBox();
    void closeBox();
    void chooseFilter(int index);
    void rebuild();

    boost::json::array items_;
    OnSearch onSearch_;
    QList<FilterOption> _filters;
    QString _selectedFilterKey;
    bool _isSearching = false;

    QToolButton* searchButton_;
    QFrame* box_;
    QLineEdit* _searchController;
    QComboBox* filterMenu_;
    QToolButton* closeButton_;
    QVariantAnimation sizeAnimation_; // 0 closed … 1 open
    double openness_ = 0;
};
