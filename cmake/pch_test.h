#pragma once
// Precompiled header of the test programs: the widgets one plus Qt Test.
#include "pch_widgets.h"
#include <QtTest/QtTest>
