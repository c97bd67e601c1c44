/*
 * Parses the Unicode emoji list into entries once per process and shows them in a sheet whose
 * tabs, search field and recent list feed one grid. readCatalogue() builds the entries, the
 * constructor derives the tabs from their groups, and refill() decides from the tab and the search
 * text what the model holds. Clicks and the skin tone menu both end in choose(), which updates the
 * recent list and then emits emojiChosen. The catalogue and the recent list are function-local
 * statics, so a second sheet works on the same data.
 */
#include "modules/chatV2/chat_emoji_sheet.h"

#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QButtonGroup>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int columns = 10;
constexpr int emojiSize = 28;
constexpr int maxRecents = 28;

// Returns a reference to the one stored path: setEmojiDataFile() overwrites it through this
// reference and readCatalogue() opens whatever it holds at that moment.
QString& dataFile()
{
    static QString path = QStringLiteral("/usr/share/unicode/emoji/emoji-test.txt");
    return path;
}

QFont emojiFont()
{
    QFont font;
    // The families are in order of preference; Qt falls through to the next one when a family is
    // not installed.
    font.setFamilies({QStringLiteral("Apple Color Emoji"), QStringLiteral("Segoe UI Emoji"), QStringLiteral("Noto Color Emoji"),
                      QStringLiteral("Android Emoji")});
    font.setPixelSize(emojiSize);
    return font;
}

QList<EmojiEntry> readCatalogue()
{
    QList<EmojiEntry> out;
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // Maps a name to its index in `out`. An index stays right while the list grows, where a
    // pointer to an entry could be left dangling by a reallocation.
    QHash<QString, qsizetype> byName;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Group headings are comments in the data, so they must be recognised before the check
        // below drops the lines that start with "#". The 8 cut off is the length of "# group:".
        if (line.startsWith(QLatin1String("# group:"))) {
            group = line.mid(8).trimmed();
            continue;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || group == QLatin1String("Component"))
            continue;
        // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
        const int semicolon = line.indexOf(QLatin1Char(';'));
        const int hash = line.indexOf(QLatin1Char('#'));
        // A missing "#" gives -1, which is also below the semicolon's position, so the one
        // comparison rejects both cases. Taking only "fully-qualified" lines keeps the other
        // spellings of the same emoji out of the grid.
        if (semicolon < 0 || hash < semicolon ||
            line.mid(semicolon + 1, hash - semicolon - 1).trimmed() != QLatin1String("fully-qualified"))
            continue;
        // For the line above the parts are the emoji, "E1.0", "grinning" and "face": part 0 is the
        // emoji, part 1 is passed over, and the rest is joined again to "grinning face".
        const QStringList parts = line.mid(hash + 1).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < 3)
            continue;
        const QString& emoji = parts[0];
        const QString name = parts.mid(2).join(QLatin1Char(' '));
        const int colon = name.indexOf(QLatin1String(": "));
        // "waving hand: light skin tone" is looked up as "waving hand" and added to that entry's
        // variants instead of getting a cell of its own. The base has to come earlier in the data;
        // without one the variant is dropped. Other names with a colon remain ordinary entries.
        if (colon > 0 && name.contains(QLatin1String("skin tone"))) {
            const auto base = byName.constFind(name.left(colon));
            if (base != byName.constEnd())
                out[*base].variants << emoji;
            continue;
        }
        // The size is taken before the append, so it is the index the new entry is about to get.
        byName.insert(name, out.size());
        out.append({emoji, name, group, {}});
    }
    return out;
}

// Draws each emoji centred in its cell.
class EmojiDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, ColorManager::material::grey200);
        static const QFont font = emojiFont();
        painter->setFont(font);
        painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
    }
};

} // namespace

const QList<EmojiEntry>& emojiCatalogue()
{
    // The file is read during the first call. The result is then fixed, even an empty one, so a
    // path set later has no effect in this process.
    static const QList<EmojiEntry> catalogue = readCatalogue();
    return catalogue;
}

void setEmojiDataFile(const QString& path)
{
    dataFile() = path;
}

QStringList& recentEmoji()
{
    static QStringList recents;
    return recents;
}

ChatEmojiSheet::ChatEmojiSheet(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emojiSheet"));
    setFixedHeight(300);
    tabs_ << QStringLiteral("Recents");
    QStringList icons{QStringLiteral("🕘")};
    // Collects each group once, in the order of the data, with its first emoji as the button's
    // picture. `tabs_` and `icons` must grow together, since the loop below reads both by the same
    // index.
    for (const auto& entry : emojiCatalogue())
        if (!tabs_.contains(entry.group)) {
            tabs_ << entry.group;
            icons << entry.emoji;
        }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(4);
    auto* barRow = new QHBoxLayout;
    barRow->setSpacing(2);
    bar_ = new QButtonGroup(this);
    for (int i = 0; i < tabs_.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setText(icons[i]);
        button->setFont([] {
            QFont f = emojiFont();
            f.setPixelSize(18);
            return f;
        }());
        button->setToolTip(tabs_[i]);
        button->setAccessibleName(tabs_[i]);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(34, 34);
        ui::setRole(button, "chat-emoji-tab");
        // The button's id is its index in `tabs_`, which is what showTab() and refill() expect.
        bar_->addButton(button, i);
        barRow->addWidget(button);
    }
    barRow->addStretch(1);
    column->addLayout(barRow);
    connect(bar_, &QButtonGroup::idClicked, this, [this](int id) {
        // A remaining search text would take precedence over the tab in refill(), so it is cleared
        // first.
        search_->clear();
        showTab(id);
    });

    grid_ = new QListView(this);
    grid_->setObjectName(QStringLiteral("emojiGrid"));
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setUniformItemSizes(true);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setMouseTracking(true);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setItemDelegate(new EmojiDelegate(grid_));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    model_ = new QStringListModel(this);
    grid_->setModel(model_);
    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.data().toString()); });
    // Skin tones: the variants of an emoji by right-click.
    connect(grid_, &QListView::customContextMenuRequested, this, [this](const QPoint& point) {
        // A right-click beside the cells yields an empty text, which matches no entry, so no menu
        // opens.
        const QString emoji = grid_->indexAt(point).data().toString();
        for (const auto& entry : emojiCatalogue())
            if (entry.emoji == emoji && !entry.variants.isEmpty()) {
                // Opened without waiting for it: it goes with the sheet.
                auto* menu = new QMenu(this);
                menu->setObjectName(QStringLiteral("skinToneMenu"));
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->setFont(emojiFont());
                for (const QString& variant : entry.variants)
                    menu->addAction(variant, this, [this, variant] { choose(variant); });
                menu->popup(grid_->viewport()->mapToGlobal(point));
                return;
            }
    });
    column->addWidget(grid_, 1);
    noRecents_ = ui::plainLabel(QStringLiteral("No Recents"), this);
    noRecents_->setObjectName(QStringLiteral("noRecents"));
    noRecents_->setAlignment(Qt::AlignCenter);
    ui::setRole(noRecents_, "chat-empty-hint");
    column->addWidget(noRecents_, 1);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("emojiSearch"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &ChatEmojiSheet::search);
    column->addWidget(search_);
    // Comes last because it fills the grid and needs the buttons, the model, the label and the
    // search field to exist.
    showTab(0);
}

void ChatEmojiSheet::showTab(int tab)
{
    // Out-of-range tabs are clamped: with 9 tabs, 20 becomes 8 and -1 becomes 0. "Recents" is
    // there even without data, so the upper bound is never negative.
    tab_ = std::clamp(tab, 0, int(tabs_.size()) - 1);
    if (auto* button = bar_->button(tab_))
        button->setChecked(true);
    refill();
}

void ChatEmojiSheet::refill()
{
    QStringList list;
    // A search text that is not blank overrides the tab and searches the names of all groups,
    // ignoring case.
    const QString needle = search_ ? search_->text().trimmed() : QString();
    if (!needle.isEmpty()) {
        for (const auto& entry : emojiCatalogue())
            if (entry.name.contains(needle, Qt::CaseInsensitive))
                list << entry.emoji;
    } else if (tab_ == 0) {
        list = recentEmoji();
    } else {
        for (const auto& entry : emojiCatalogue())
            if (entry.group == tabs_[tab_])
                list << entry.emoji;
    }
    model_->setStringList(list);
    grid_->scrollToTop();
    // The hint replaces the grid only for an empty "Recents"; a search without matches leaves an
    // empty grid on show.
    const bool empty = needle.isEmpty() && tab_ == 0 && list.isEmpty();
    noRecents_->setVisible(empty);
    grid_->setVisible(!empty);
}

QStringList ChatEmojiSheet::shown() const
{
    return model_->stringList();
}

void ChatEmojiSheet::search(const QString& text)
{
    if (search_->text() != text)
        search_->setText(text); // refills through the field's signal
    else
        refill();
}

void ChatEmojiSheet::choose(const QString& emoji)
{
    if (emoji.isEmpty())
        return;
    QStringList& recents = recentEmoji();
    // Removing before prepending moves an emoji chosen again to the front instead of listing it
    // twice.
    recents.removeAll(emoji);
    recents.prepend(emoji);
    while (recents.size() > maxRecents)
        recents.removeLast();
    emit emojiChosen(emoji);
    // The other tabs do not depend on the recent list, so their grid and scroll position are left
    // alone.
    if (tab_ == 0 && search_->text().isEmpty())
        refill();
}

void ChatEmojiSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The cell takes a tenth of the width less 32 pixels, but at least 32: a width of 400 gives
    // 368 / 10 = 36, a width of 300 would give 26 and gets 32. At the minimum size fewer than ten
    // cells may fit in a row.
    const int cell = std::max(emojiSize + 4, (width() - 32) / columns);
    grid_->setGridSize(QSize(cell, emojiSize + 12));
}
