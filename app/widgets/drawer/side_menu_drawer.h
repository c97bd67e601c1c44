#pragma once
// The side menu: the organisation and the signed-in user at the top, then one entry per module the
// user may open, grouped in sections. Built anew each time it opens; the roles and permissions are
// read when it is built. Tapping an entry records it as the current top-level screen and pushes the
// module's screen on top of the current one (the menu stays open below it).

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

class SideMenuDrawer final : public QWidget {
    Q_OBJECT
public:
    explicit SideMenuDrawer(QWidget* parent = nullptr);
    ~SideMenuDrawer() override;

    // One row of the menu, in menu order.
    struct MenuEntry {
        const char* key; // written to currentScreen and "current_page"
        const char* text;
        const char* section; // the header above it; empty for the top block
        const char* iconPath;
    };
    // The eighteen entries, whether shown or not.
    static const QList<MenuEntry>& allEntries();

    // The keys of the entries shown to this user, in order.
    QStringList visibleKeys() const;

    // The section headers and entries, in order, as built for the current user.
    QList<QWidget*> listItems();
    // Copies the picture path of the stored user record into the preference "image".
    QCoro::Task<> getUserImage();

private:
    bool isShown(const MenuEntry& entry) const;
    QWidget* buildOrganisationBlock();
    QWidget* buildUserRow();
    void showAvatar();
    void open(const MenuEntry& entry);

    // Computed once, when the menu is built.
    bool isCustomer_ = false;
    bool isAdministration_ = false;
    bool sms_ = false, employees_ = false, timeOff_ = false, teams_ = false, timesheets_ = false, tasks_ = false;
    bool customers_ = false, services_ = false, leads_ = false, quotes_ = false, tickets_ = false;
    bool vendors_ = false, serviceContacts_ = false, customerTickets_ = false;
    std::optional<QString> userImage_; // copied from the stored user record

    QString storageUrl_;
    QWidget* avatarBox_ = nullptr;
    bool avatarShown_ = false;
    std::optional<QString> shownAvatarPath_;
};
