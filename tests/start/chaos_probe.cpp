// Preloaded (LD_PRELOAD) into the real program: once its window shows, it moves through the program
// faster than a person, the way a person does (the buttons on show, the side menu and its every entry, the
// home screen's bottom bar, the cards of a list, its text fields, the mouse's back button, Back while a
// screen still loads), with the mouse events a window system delivers, and now and then replaces the
// screens wholesale: the language switched in Settings (English <-> Arabic), or the user signed out and
// signed in again (CHAOS_PROBE_PASSWORD is the password). CHAOS_PROBE_SEED picks the moves,
// CHAOS_PROBE_STEPS how many; each move is written to standard output before it is made, and the window
// is closed after the last one. It also keeps the accessibility watch (a11y_watch.cpp). Where the walk has
// no network of its own, CHAOS_DOMAIN_LIST_PORT names the port that stands in for 127.0.0.1:8080.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <random>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace chaosprobe {
void startA11yWatch();
long a11yQueriesChecked();
} // namespace chaosprobe

namespace {

class Walker : public QObject {
public:
    Walker()
        : dice_(std::uint32_t(qEnvironmentVariableIntValue("CHAOS_PROBE_SEED")))
        , steps_(qEnvironmentVariableIsSet("CHAOS_PROBE_STEPS") ? qEnvironmentVariableIntValue("CHAOS_PROBE_STEPS") : 300)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { step(); });
        timer_.start(4000); // the home screen and its first requests
    }

private:
    int roll(int below) { return below <= 0 ? 0 : std::uniform_int_distribution(0, below - 1)(dice_); }

    // The program's window: the largest one on show (menus and dialogs are smaller).
    static QWidget* window()
    {
        QWidget* best = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Window &&
                (!best || top->width() * top->height() > best->width() * best->height()))
                best = top;
        return best;
    }

    // The screen on top of the navigator: the last of its children on show.
    static QWidget* topScreen(QWidget* window)
    {
        auto* navigator = window ? window->findChild<QWidget*>(QStringLiteral("navigator")) : nullptr;
        if (!navigator)
            return window;
        QWidget* top = nullptr;
        for (QObject* child : navigator->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible())
                top = widget;
        return top ? top : navigator;
    }

    static QList<QPointer<QWidget>> shown(const QList<QWidget*>& widgets)
    {
        QList<QPointer<QWidget>> out;
        for (QWidget* widget : widgets)
            if (widget->isVisible() && widget->isEnabled() && !widget->visibleRegion().isEmpty())
                out << widget;
        return out;
    }

    void click(QWidget* widget, const char* what)
    {
        std::printf("chaos step %d: %s %s \"%s\" in %s\n", done_, what, widget->metaObject()->className(),
                    qPrintable(widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName()),
                    widget->window()->metaObject()->className());
        std::fflush(stdout);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // The first widget on show named `name` in any window (a bottom sheet or a dialog is a window of its own).
    static QWidget* shownNamed(const QString& name, const QString& accessibleName = {})
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QWidget* widget : top->findChildren<QWidget*>(name))
                if (widget->isVisible() && widget->isEnabled() && !widget->visibleRegion().isEmpty() &&
                    (accessibleName.isEmpty() || widget->accessibleName() == accessibleName))
                    return widget;
        }
        return nullptr;
    }

    // One step towards Settings: its side-menu entry, or the side menu. False when neither is on show.
    bool towardsSettings()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QWidget* entry : top->findChildren<QWidget*>(QStringLiteral("menuEntry")))
                if (entry->isVisible() && entry->property("menuKey").toString() == QLatin1String("setting")) {
                    click(entry, "menu entry");
                    return true;
                }
        if (QWidget* menu = shownNamed(QStringLiteral("menuButton"))) {
            click(menu, "menu");
            return true;
        }
        return false;
    }

    // The language switched in Settings: English to Arabic and back. True once the switch is tapped.
    bool switchLanguage()
    {
        QWidget* english = shownNamed(QStringLiteral("langItem_en"));
        QWidget* arabic = shownNamed(QStringLiteral("langItem_ar"));
        if (english && arabic) {
            // The row whose check mark shows is the language in use: the other one is tapped.
            auto* check = english->findChild<QWidget*>(QStringLiteral("langCheck"));
            click(check && check->isVisible() ? arabic : english, "language");
            return true;
        }
        for (const QString& name : {QStringLiteral("Language"), QString::fromUtf8("اللغة")})
            if (QWidget* row = shownNamed(QStringLiteral("settingItem"), name)) {
                click(row, "tap");
                return false;
            }
        if (!towardsSettings())
            backToStart();
        return false;
    }

    // Signed out from Settings. True once the button is tapped.
    bool signOut()
    {
        if (QWidget* button = shownNamed(QStringLiteral("logoutButton"))) {
            click(button, "sign out");
            return true;
        }
        if (!towardsSettings())
            backToStart();
        return false;
    }

    void backToStart()
    {
        std::printf("chaos step %d: back\n", done_);
        std::fflush(stdout);
        QWidget* win = window();
        if (auto* navigator = win ? win->findChild<QWidget*>(QStringLiteral("navigator")) : nullptr)
            QTest::mouseClick(navigator, Qt::BackButton, {}, QPoint(5, 5));
    }

    // The sign-in screen, when it shows, is filled in and sent as a person does. True when it showed.
    bool signIn()
    {
        QWidget* user = shownNamed(QStringLiteral("usernameField"));
        QWidget* password = shownNamed(QStringLiteral("passwordField"));
        if (!user || !password)
            return false;
        const auto fill = [this](QWidget* field, const QString& text) {
            auto* line = field->findChild<QLineEdit*>();
            if (!line || line->text() == text)
                return;
            click(line, "type into");
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, text);
        };
        fill(user, QStringLiteral("admin"));
        fill(password, qEnvironmentVariable("CHAOS_PROBE_PASSWORD"));
        if (QWidget* button = shownNamed(QStringLiteral("signInButton")))
            click(button, "sign in");
        return true;
    }

    void step()
    {
        if (busy_) {
            // A move still runs, inside the loop of a menu or a window it opened: that closes first.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            timer_.start(100);
            return;
        }
        const QScopedValueRollback<bool> busy(busy_, true);
        if (++done_ > steps_) {
            std::printf("chaos walked %d steps (%d language switches, %d sign-outs; %ld accessible interfaces asked for)\n", steps_,
                        switches_, signOuts_, chaosprobe::a11yQueriesChecked());
            std::fflush(stdout);
            if (QWidget* w = window())
                w->close();
            QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
            return;
        }
        // A menu or a modal window that a tap opened is closed, as a person would.
        if (goal_ == Goal::None) {
            if (QWidget* popup = QApplication::activePopupWidget(); popup && roll(2))
                popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget(); modal && roll(2))
                modal->close();
        }

        // The next move is due whatever this one does: a tap may open a menu that runs a loop of its own.
        // Back right after a move that opens a screen comes while that screen still loads.
        const bool backNow = backSoon_;
        backSoon_ = false;
        timer_.start(backNow ? 10 + roll(150) : roll(4) == 0 ? 0 : 30 + roll(400));
        if (backNow) {
            backToStart();
            return;
        }
        if (signIn())
            return;
        if (goal_ != Goal::None) {
            const bool reached = goal_ == Goal::Language ? switchLanguage() : signOut();
            if (reached) {
                ++(goal_ == Goal::Language ? switches_ : signOuts_);
                // The switch rebuilds every screen while the reader reads them: a little time for that.
                timer_.start(200 + roll(600));
            }
            if (reached || --goalSteps_ <= 0)
                goal_ = Goal::None;
            return;
        }
        static const QRegularExpression ending(QStringLiteral("log ?out|sign ?out|delete|remove|clear all"),
                                               QRegularExpression::CaseInsensitiveOption);
        QWidget* win = window();
        QWidget* top = topScreen(win);
        const int action = roll(100);
        if (top && action < 40) {
            QList<QWidget*> buttons;
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                if (!(button->text() + button->accessibleName() + button->objectName()).contains(ending) &&
                    button->objectName() != QLatin1String("logoutButton"))
                    buttons << button;
            const auto candidates = shown(buttons);
            if (!candidates.isEmpty())
                click(candidates.at(roll(int(candidates.size()))), "tap");
        } else if (win && action < 60) {
            // The side menu (or the entries of one open already): the entries not yet opened come first.
            auto entries = shown(win->findChildren<QWidget*>(QStringLiteral("menuEntry")));
            if (entries.isEmpty()) {
                auto menus = shown(win->findChildren<QWidget*>(QStringLiteral("menuButton")));
                for (QAbstractButton* button : win->findChildren<QAbstractButton*>())
                    if (button->accessibleName() == QLatin1String("Menu") && button->isVisible())
                        menus << button;
                if (!menus.isEmpty())
                    click(menus.at(roll(int(menus.size()))), "menu");
            } else {
                QList<QPointer<QWidget>> fresh;
                for (const QPointer<QWidget>& entry : entries)
                    if (!opened_.contains(entry->property("menuKey").toString()))
                        fresh << entry;
                const auto& from = !fresh.isEmpty() && roll(4) != 0 ? fresh : entries;
                QWidget* entry = from.at(roll(int(from.size())));
                opened_.insert(entry->property("menuKey").toString());
                click(entry, "menu entry");
                backSoon_ = roll(4) == 0;
            }
        } else if (top && action < 68) {
            // A card of a list.
            QList<QWidget*> cards;
            for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>())
                if (area->inherits("CardGridView") && area->isVisible())
                    for (QObject* child : area->viewport()->children())
                        if (auto* card = qobject_cast<QWidget*>(child))
                            cards << card;
            const auto candidates = shown(cards);
            if (!candidates.isEmpty()) {
                click(candidates.at(roll(int(candidates.size()))), "card");
                backSoon_ = roll(4) == 0;
            }
        } else if (top && action < 73) {
            for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>())
                if (area->isVisible())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            std::printf("chaos step %d: scroll\n", done_);
        } else if (top && action < 81) {
            // A text field: clicked into, and a few letters typed, as a search or a form is filled.
            QList<QWidget*> fields;
            for (QWidget* widget : top->findChildren<QWidget*>())
                if (widget->inherits("QLineEdit") || widget->inherits("QTextEdit") || widget->inherits("QPlainTextEdit"))
                    fields << widget;
            const auto candidates = shown(fields);
            if (!candidates.isEmpty()) {
                const QPointer<QWidget> field = candidates.at(roll(int(candidates.size())));
                click(field, "type into");
                if (field && roll(2))
                    QTest::keyClicks(field, QStringLiteral("ab"));
            }
        } else if (win && action < 88) {
            backToStart();
        } else if (action < 97) {
            goal_ = Goal::Language;
            goalSteps_ = 10;
        } else {
            goal_ = Goal::SignOut;
            goalSteps_ = 10;
        }
    }

    enum class Goal { None, Language, SignOut };
    std::mt19937 dice_;
    int steps_;
    int done_ = 0;
    bool busy_ = false;
    bool backSoon_ = false;
    Goal goal_ = Goal::None;
    int goalSteps_ = 0;
    int switches_ = 0;
    int signOuts_ = 0;
    QSet<QString> opened_;
    QTimer timer_;
};

void installWalker()
{
    if (qEnvironmentVariableIntValue("CHAOS_A11Y_WATCH") != 0)
        chaosprobe::startA11yWatch();
    auto* walker = new Walker;
    walker->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWalker)

// The program reads its list of servers from this machine's port 8080. Where the walk could not have a
// network of its own (tests/start/own_network.sh), the walk serves that list on a free port instead, and the
// program's connections to 127.0.0.1:8080 go there.
extern "C" int connect(int socket, const struct sockaddr* address, socklen_t length)
{
    using Connect = int (*)(int, const struct sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    static const int port = qEnvironmentVariableIntValue("CHAOS_DOMAIN_LIST_PORT");
    if (port > 0 && port < 65536 && address && address->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        sockaddr_in moved;
        std::memcpy(&moved, address, sizeof moved);
        if (moved.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && moved.sin_port == htons(8080)) {
            moved.sin_port = htons(std::uint16_t(port));
            return next(socket, reinterpret_cast<const sockaddr*>(&moved), socklen_t(sizeof moved));
        }
    }
    return next(socket, address, length);
}
