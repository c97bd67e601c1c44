#pragma once
// Precompiled header of the test programs: the widgets one plus Qt Test's core,
// and the signal spy. A suite includes the rest of Qt Core it uses.
#include "pch_widgets.h"
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
