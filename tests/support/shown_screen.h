#pragma once
// A screen shown for a test the way the app shows it: in a root of the given size and interface
// language, either as the home screen (optionally wrapped, e.g. in the app scope) or pushed over an
// empty home screen (so that its closing can be seen). The root keeps the message bars it raises;
// grab() pictures the window.
//
//     auto shown = testsupport::showScreen([] { return new TicketViewScreen; }, {.size = QSize(1200, 900)});
//     QTRY_VERIFY(shown.screen->isLoaded());
//     shown.grab(QStringLiteral("tickets_en"));

#include "screenshot.h"
#include "ui/root.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace testsupport {

struct ShowOptions {
    QSize size = QSize(900, 900);
    QString locale = QStringLiteral("en");
    // Home: the screen is the home screen; Pushed: it is pushed over an empty home screen.
    enum Place { Home, Pushed } place = Home;
    // What the home screen is made of the screen (Home only); the screen itself when empty.
    std::function<QWidget*(QWidget*)> wrap;
    // How long the events run once the screen is shown (milliseconds); not at all when negative.
    int settle = -1;
};

template <typename Screen = QWidget>
struct ShownScreen {
    std::unique_ptr<ui::Root> root;
    QPointer<Screen> screen;
    // Every message bar shown since the screen was (shared: it outlives moves of the struct).
    std::shared_ptr<QStringList> barsShown = std::make_shared<QStringList>();

    const QStringList& bars() const { return *barsShown; }
    // The picture of the window, saved as <name>.png when a gallery is wanted.
    QImage grab(const QString& name) const { return capture(root.get(), name); }
};

// The root a screen is shown in, of the options' size and language; `bars` collects its message bars.
std::unique_ptr<ui::Root> rootFor(const ShowOptions& options, std::shared_ptr<QStringList> bars);
// Shows the screen in the root as the options place it, then lets it settle as they say.
void place(ui::Root& root, QWidget* screen, const ShowOptions& options);

// Shows a screen made by `make` once the root is there (it is made in the interface's language and
// direction).
template <typename Make>
requires std::invocable<Make>
auto showScreen(Make make, const ShowOptions& options = {})
{
    using Screen = std::remove_pointer_t<std::invoke_result_t<Make>>;
    ShownScreen<Screen> shown;
    shown.root = rootFor(options, shown.barsShown);
    shown.screen = make();
    place(*shown.root, shown.screen, options);
    return shown;
}

// Shows a screen made before.
template <typename Screen>
ShownScreen<Screen> showScreen(Screen* screen, const ShowOptions& options = {})
{
    return showScreen([screen] { return screen; }, options);
}

} // namespace testsupport
