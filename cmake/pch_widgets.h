#pragma once
// Precompiled header of the targets that show widgets: the core one plus the common widgets.
#include "pch_core.h"
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
