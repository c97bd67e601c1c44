#pragma once
// The emoji sheet of the composer: a category bar with the recent emoji first, a grid of ten columns,
// and a search field at the bottom. The emoji, their names and groups come from the Unicode emoji
// data installed with the system (unicode-data); recent emoji are kept in memory, 28 at most.

#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;

struct EmojiEntry {
    QString emoji;
    QString name;
    QString group;
    QStringList variants; // the skin tones of the emoji
};

// The emoji of the Unicode data, in its order; read once. Empty when the data is not installed.
const QList<EmojiEntry>& emojiCatalogue();
// Where the data is read from; tests may point it elsewhere before the first read.
void setEmojiDataFile(const QString& path);
// The recent emoji, newest first.
QStringList& recentEmoji();

class ChatEmojiSheet final : public QWidget {
    Q_OBJECT
public:
    explicit ChatEmojiSheet(QWidget* parent = nullptr);

    // The tab on show: 0 is "Recents", then the groups of the data.
    int currentTab() const { return tab_; }
    void showTab(int tab);
    QStringList tabNames() const { return tabs_; }
    QStringList shown() const;
    void search(const QString& text);
    QLineEdit* searchField() const { return search_; }
    // Chooses an emoji as a tap does.
    void choose(const QString& emoji);

signals:
    void emojiChosen(const QString& emoji);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refill();

    QStringList tabs_;
    int tab_ = 0;
    QButtonGroup* bar_ = nullptr;
    QListView* grid_ = nullptr;
    QStringListModel* model_ = nullptr;
    QLabel* noRecents_ = nullptr;
    QLineEdit* search_ = nullptr;
};
