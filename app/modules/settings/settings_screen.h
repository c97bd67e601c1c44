#pragma once
// The account hub opened from the side menu: the account and support pages, the language choice,
// logout and the application's version. The screen rebuilds on every state of the account state
// holder, so that its labels follow a language switch at once.

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QScrollArea;

// A language that can be chosen: the name shown and the code sent and stored.
struct LangModel {
    QString name;
    QString code;
};

// One entry of the settings page; an entry without a target opens the language sheet.
struct SettingsModel {
    QString icon;
    QString label;
    std::function<QWidget*()> target;
};

// The top bar of the settings page: a back arrow that closes the page and the title in capitals.
class SettingAppBar final : public QWidget {
    Q_OBJECT
public:
    explicit SettingAppBar(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // ---- state ----------------------------------------------------------------------------------
    QString version;
    bool loading = true;
    const QList<LangModel> languages{{QStringLiteral("English (en)"), QStringLiteral("en")},
                                     {QStringLiteral("Arabic (ar)"), QStringLiteral("ar")}};

    QCoro::Task<> _getAppVersion();
    QWidget* buildSettingItem(const SettingsModel& model);
    QWidget* LangBottomSheet(const QList<LangModel>& languages);
    QWidget* buildLangItem(const LangModel& language);

    // The entries of each section, in the order shown.
    QList<SettingsModel> generalSettings() const;
    QList<SettingsModel> supportSettings() const;

    // The application's version as the platform reports it; tests may set it.
    static void setVersionSource(std::function<QString()> source);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void onTap(const SettingsModel& model);

    QScrollArea* scroll_ = nullptr;
};
