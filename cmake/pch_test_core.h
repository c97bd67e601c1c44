#pragma once
// Precompiled header of the test programs that show nothing: the core one plus Qt Test's core and the signal spy.
#include "pch_core.h"
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
