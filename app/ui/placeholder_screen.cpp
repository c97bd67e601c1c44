/*
 * Builds a centred title with a Back button beneath it and returns the page without a parent, so
 * the caller must take ownership, as pushing it on a navigator does.
 */
#include "ui/placeholder_screen.h"

#include "core/json.h"
#include "ui/navigator.h"
#include "ui/text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace ui {

QWidget* placeholderScreen(const QString& title, const boost::json::value& arguments)
{
    auto* screen = new QWidget;
    screen->setObjectName(title);
    // Without arguments the default JSON null is stored as the text "null".
    screen->setProperty("routeArguments", QString::fromStdString(json::serialize(arguments)));
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch();
    auto* label = ui::plainLabel(title, screen);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(20);
    label->setFont(font);
    layout->addWidget(label);
    // A way back to the screen that opened it, until the real screen is built.
    auto* back = new QPushButton(QStringLiteral("Back"), screen);
    back->setObjectName(QStringLiteral("placeholderBack"));
    QObject::connect(back, &QPushButton::clicked, screen, [screen] {
        // Looked up on the click, since the page lies in no navigator while being built. At depth
        // 1 nothing happens, which keeps the last route.
        if (auto* navigator = Navigator::of(screen); navigator && navigator->depth() > 1)
            navigator->removeRouteOf(screen);
    });
    layout->addWidget(back, 0, Qt::AlignHCenter);
    layout->addStretch();
    return screen;
}

} // namespace ui
