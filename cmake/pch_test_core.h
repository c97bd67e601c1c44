#pragma once
// Precompiled header of the test programs that show nothing: the core one plus Qt Test.
#include "pch_core.h"
#include <QtTest/QtTest>
