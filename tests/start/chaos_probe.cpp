// Preloaded (LD_PRELOAD) into the real program: once its window shows, it moves through the program
// faster than a person, the way a person does (the buttons on show, the side menu and its entries, the
// home screen's bottom bar, the cards of a list, its text fields, the mouse's back button), with the mouse events a window
// system delivers. CHAOS_PROBE_SEED picks the moves, CHAOS_PROBE_STEPS how many; each move is written to
// standard output before it is made, and the window is closed after the last one.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <random>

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
            std::printf("chaos walked %d steps\n", steps_);
            std::fflush(stdout);
            if (QWidget* w = window())
                w->close();
            QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
            return;
        }
        // A menu or a modal window that a tap opened is closed, as a person would.
        if (QWidget* popup = QApplication::activePopupWidget(); popup && roll(2))
            popup->close();
        else if (QWidget* modal = QApplication::activeModalWidget(); modal && roll(2))
            modal->close();

        // The next move is due whatever this one does: a tap may open a menu that runs a loop of its own.
        timer_.start(roll(4) == 0 ? 0 : 30 + roll(400));
        static const QRegularExpression ending(QStringLiteral("log ?out|sign ?out|delete|remove|clear all"),
                                               QRegularExpression::CaseInsensitiveOption);
        QWidget* win = window();
        QWidget* top = topScreen(win);
        const int action = roll(100);
        if (top && action < 45) {
            QList<QWidget*> buttons;
            for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                if (!(button->text() + button->accessibleName() + button->objectName()).contains(ending))
                    buttons << button;
            const auto candidates = shown(buttons);
            if (!candidates.isEmpty())
                click(candidates.at(roll(int(candidates.size()))), "tap");
        } else if (top && action < 65) {
            // The side menu (or the entries of one open already).
            auto entries = shown(top->findChildren<QWidget*>(QStringLiteral("menuEntry")));
            if (entries.isEmpty()) {
                auto menus = shown(top->findChildren<QWidget*>(QStringLiteral("menuButton")));
                for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
                    if (button->accessibleName() == QLatin1String("Menu") && button->isVisible())
                        menus << button;
                if (!menus.isEmpty())
                    click(menus.at(roll(int(menus.size()))), "menu");
            } else {
                click(entries.at(roll(int(entries.size()))), "menu entry");
            }
        } else if (top && action < 75) {
            // A card of a list.
            QList<QWidget*> cards;
            for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>())
                if (area->inherits("CardGridView") && area->isVisible())
                    for (QObject* child : area->viewport()->children())
                        if (auto* card = qobject_cast<QWidget*>(child))
                            cards << card;
            const auto candidates = shown(cards);
            if (!candidates.isEmpty())
                click(candidates.at(roll(int(candidates.size()))), "card");
        } else if (top && action < 80) {
            for (QAbstractScrollArea* area : top->findChildren<QAbstractScrollArea*>())
                if (area->isVisible())
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            std::printf("chaos step %d: scroll\n", done_);
        } else if (top && action < 88) {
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
        } else if (win && action < 95) {
            auto* navigator = win->findChild<QWidget*>(QStringLiteral("navigator"));
            std::printf("chaos step %d: back\n", done_);
            std::fflush(stdout);
            if (navigator)
                QTest::mouseClick(navigator, Qt::BackButton, {}, QPoint(5, 5));
        }
    }

    std::mt19937 dice_;
    int steps_;
    int done_ = 0;
    bool busy_ = false;
    QTimer timer_;
};

void installWalker()
{
    auto* walker = new Walker;
    walker->setParent(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWalker)
