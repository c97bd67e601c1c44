/*
 * Shows a test's screen in a root whose message bar texts are collected, either as home or pushed
 * over a blank home that its closing uncovers.
 */
#include "shown_screen.h"

#include "core/detach.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

namespace testsupport {

std::unique_ptr<ui::Root> rootFor(const ShowOptions& options, std::shared_ptr<QStringList> bars)
{
    auto root = makeRoot(options.size, options.locale);
    // The lambda co-owns the list, which therefore lives as long as the connection.
    QObject::connect(root->messageBar(), &ui::MessageBar::barShown, root.get(), [bars](const QString& text) { bars->append(text); });
    return root;
}

void place(ui::Root& root, QWidget* screen, const ShowOptions& options)
{
    if (options.place == ShowOptions::Pushed) {
        root.setHome(new QWidget);
        detach(root.navigator()->push(screen));
    } else {
        root.setHome(options.wrap ? options.wrap(screen) : screen);
    }
    if (options.settle >= 0)
        settle(options.settle);
}

} // namespace testsupport
