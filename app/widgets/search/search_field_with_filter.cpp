/*
 * Filters rows held in memory by the text typed under one chosen key and reports the result twice,
 * to the callback and through searchChanged. Opening the box, each edit and each menu choice run
 * the same search over items_; closing hands back items_ unfiltered. _isSearching,
 * _selectedFilterKey and _filters are the state, and rebuild() brings the button, box, menu,
 * placeholder and size animation into line with them, so code that changes one of them calls it
 * afterwards. The animation drives openness_, from which sizeHint() works out the size the
 * surrounding layout sees.
 */
#include "widgets/search/search_field_with_filter.h"

#include "core/json.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr QSize closedSize(44, 44);
constexpr QSize openSize(340, 48);

// The value under the key as lower-case text; an absent or null value is the empty text.
QString searchableText(const boost::json::value& row, std::string_view key)
{
    // A row that is not an object gives the empty text as well, so it matches only an empty
    // search.
    const auto* record = row.if_object();
    const boost::json::value* value = record ? json::find(*record, key) : nullptr;
    if (!value || value->is_null())
        return {};
    return json::textOf(*value).toLower();
}

} // namespace

// The initialisers follow the order of the members in the class, and box_ must stay ahead of the
// field, the menu and the close button, which take it as their parent.
SearchFieldWithFilter::SearchFieldWithFilter(boost::json::array items, QList<FilterOption> filterOptions, QString initialFilterKey,
                                             OnSearch onSearch, QWidget* parent)
    : QWidget(parent)
    , items_(std::move(items))
    , onSearch_(std::move(onSearch))
    , _filters(std::move(filterOptions))
    , _selectedFilterKey(std::move(initialFilterKey))
    , searchButton_(new QToolButton(this))
    , box_(new QFrame(this))
    , _searchController(new QLineEdit(box_))
    , filterMenu_(new QComboBox(box_))
    , closeButton_(new QToolButton(box_))
{
    // Must come before the rebuild() at the end, which looks the selected key up in the menu.
    _ensureSelectedKeyExists();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    searchButton_->setObjectName(QStringLiteral("searchButton"));
    searchButton_->setIcon(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::mainColor));
    searchButton_->setIconSize(QSize(26, 26));
    searchButton_->setAutoRaise(true);
    searchButton_->setAccessibleName(QStringLiteral("Search"));
    searchButton_->setCursor(Qt::PointingHandCursor);
    connect(searchButton_, &QToolButton::clicked, this, &SearchFieldWithFilter::openBox);

    box_->setObjectName(QStringLiteral("searchBox"));
    ui::setRole(box_, "search-box");
    _searchController->setObjectName(QStringLiteral("searchField"));
    _searchController->setFont(styles::dmSansFont(15));
    // textEdited comes only from the user's typing, not from clear() or setText(), so closeBox()
    // can empty the field without starting a search.
    connect(_searchController, &QLineEdit::textEdited, this, &SearchFieldWithFilter::_performSearch);

    auto* filterIcon = ui::plainLabel({}, box_);
    filterIcon->setPixmap(assets::tinted(assets::icons::filterList, ColorManager::mainColor, QSize(20, 20)));
    filterMenu_->setObjectName(QStringLiteral("filterMenu"));
    filterMenu_->setFont(styles::dmSansFont(14));
    filterMenu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterMenu_->setAccessibleName(QStringLiteral("Search by"));
    // activated is likewise sent only for a choice by the user; refilling the menu in rebuild()
    // does not lead back to chooseFilter().
    connect(filterMenu_, &QComboBox::activated, this, &SearchFieldWithFilter::chooseFilter);

    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::mainColorDark));
    closeButton_->setAutoRaise(true);
    closeButton_->setAccessibleName(QStringLiteral("Close search"));
    connect(closeButton_, &QToolButton::clicked, this, &SearchFieldWithFilter::closeBox);

    auto* boxRow = new QHBoxLayout(box_);
    boxRow->setContentsMargins(12, 4, 4, 4);
    boxRow->setSpacing(4);
    boxRow->addWidget(_searchController, 1);
    boxRow->addWidget(filterIcon);
    boxRow->addWidget(filterMenu_);
    boxRow->addWidget(closeButton_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(searchButton_, 0, Qt::AlignTop | Qt::AlignLeading);
    row->addWidget(box_, 1, Qt::AlignTop);

    // Opening and closing grow and shrink the element from its top edge over 300 ms.
    sizeAnimation_.setDuration(300);
    sizeAnimation_.setEasingCurve(QEasingCurve::InOutCubic);
    // updateGeometry() makes the parent layout ask sizeHint() again at each step; without it
    // openness_ would change and the element would keep its size.
    connect(&sizeAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        openness_ = value.toDouble();
        updateGeometry();
    });
    // Sets the closed state: the button shown, the box hidden. openness_ is already 0, so no
    // animation starts.
    rebuild();
}

void SearchFieldWithFilter::setItems(boost::json::array items)
{
    // No search runs here; with the box open the new rows reach the list at the next edit, menu
    // choice or closing.
    items_ = std::move(items);
}

QString SearchFieldWithFilter::searchText() const
{
    return _searchController->text();
}

QSize SearchFieldWithFilter::sizeHint() const
{
    // Halfway open, at 0.5, the hint is 44 + 296 * 0.5 = 192 wide and 44 + 4 * 0.5 = 46 high;
    // fractions are cut off.
    const auto mix = [this](int closed, int open) { return int(closed + (open - closed) * openness_); };
    return QSize(mix(closedSize.width(), openSize.width()), mix(closedSize.height(), openSize.height()));
}

void SearchFieldWithFilter::_ensureSelectedKeyExists()
{
    const bool offered = std::any_of(_filters.cbegin(), _filters.cend(),
                                     [this](const FilterOption& option) { return option.key == _selectedFilterKey; });
    // A key that is not offered becomes an entry with the key as its own label, so the menu can
    // show the selection.
    if (!offered)
        _filters.append({_selectedFilterKey, _selectedFilterKey});
}

QString SearchFieldWithFilter::_getFilterLabel(const QString& key) const
{
    for (const FilterOption& option : _filters) {
        if (option.key == key)
            return option.label;
    }
    return key;
}

void SearchFieldWithFilter::_performSearch(const QString& query)
{
    // Both sides are lower-cased, so "AB" finds "cab-12". An empty needle is contained in every
    // text, so it keeps all rows, those without the key too.
    const QString needle = query.toLower();
    const std::string key = _selectedFilterKey.toStdString();
    boost::json::array rows;
    for (const boost::json::value& row : items_) {
        if (searchableText(row, key).contains(needle))
            rows.push_back(row);
    }
    if (onSearch_)
        onSearch_(rows, _isSearching);
    emit searchChanged(_selectedFilterKey, query, _isSearching);
}

void SearchFieldWithFilter::openBox()
{
    // Set before the search, which passes the flag on to the list.
    _isSearching = true;
    rebuild();
    _searchController->setFocus();
    // The field is empty at this point because closeBox() clears it, so the empty query agrees
    // with what is shown.
    _performSearch(QString());
}

void SearchFieldWithFilter::closeBox()
{
    _isSearching = false;
    _searchController->clear();
    // Hands over items_ itself rather than a search result, so the list gets back its full rows in
    // their order.
    if (onSearch_)
        onSearch_(items_, false);
    emit searchChanged(_selectedFilterKey, QString(), false);
    rebuild();
}

void SearchFieldWithFilter::chooseFilter(int index)
{
    const QString key = filterMenu_->itemData(index).toString();
    // An entry without a key leaves the selection and the list as they are.
    if (index < 0 || key.isNull())
        return;
    _selectedFilterKey = key;
    _ensureSelectedKeyExists();
    // Searches again with the text already typed, since the same text can match other rows under
    // the new key.
    _performSearch(_searchController->text());
    rebuild();
}

void SearchFieldWithFilter::rebuild()
{
    searchButton_->setVisible(!_isSearching);
    box_->setVisible(_isSearching);

    const QSignalBlocker quiet(filterMenu_);
    filterMenu_->clear();
    for (const FilterOption& option : std::as_const(_filters))
        filterMenu_->addItem(option.label, option.key);
    filterMenu_->setCurrentIndex(filterMenu_->findData(_selectedFilterKey));
    _searchController->setPlaceholderText(QStringLiteral("Search by ") + _getFilterLabel(_selectedFilterKey) + QStringLiteral("..."));

    const double target = _isSearching ? 1.0 : 0.0;
    // True when the running animation already heads for the target, as when a filter is chosen
    // while the box is still opening; restarting it then would begin the 300 ms again.
    const bool underway = sizeAnimation_.state() == QAbstractAnimation::Running && sizeAnimation_.endValue().toDouble() == target;
    if (openness_ != target && !underway) {
        sizeAnimation_.stop();
        // Starting from the present openness lets a box closed at 0.4 shrink from there instead of
        // jumping to full size first.
        sizeAnimation_.setStartValue(openness_);
        sizeAnimation_.setEndValue(target);
        sizeAnimation_.start();
    }
}
