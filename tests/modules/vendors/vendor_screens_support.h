#pragma once
// What the vendor screen suites share: records from JSON text and pushing a screen over a blank home.

#include "core/json.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "screenshot.h"
#include "test_support.h"

#include <boost/json/object.hpp>

#include <QWidget>

#include <string_view>

namespace vendortests {

using testsupport::objectOf;

// Pushes the screen over a blank home, as a screen of the module is always opened from another one.
inline void push(ui::Root* root, QWidget* screen)
{
    if (root->navigator()->depth() == 0) {
        root->setHome(new QWidget);
        testsupport::settle();
    }
    auto pushed = root->navigator()->push(screen);
    Q_UNUSED(pushed);
    testsupport::settle();
}

} // namespace vendortests
