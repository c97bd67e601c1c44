#include "modules/home/signed_in/home_screen.h"

#include "core/route_registry.h"

#include <QVBoxLayout>

namespace home::signed_in {

HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(routes::placeholder(QStringLiteral("Home")));
}

} // namespace home::signed_in
