#pragma once
// The look of the whole application: the fonts and one style sheet built from ColorManager.

#include <QString>

class QFont;

namespace styles {

// Registers the bundled fonts once; later calls do nothing. Called by the root.
void loadFonts();

// The family that stands for "DMSans" (texts, buttons, fields) and for "DMSerifDisplay" (titles).
// The bundled family when it could be loaded, else the nearest installed one.
QString dmSans();
QString dmSerifDisplay();

// Fonts by logical pixel size and weight (400 normal, 500 medium, 600 semi-bold, 700 bold).
QFont dmSansFont(int pixelSize, int weight = 400);
QFont dmSerifFont(int pixelSize, int weight = 400);

// The application-wide style sheet, applied by the root.
QString applicationStyleSheet();

// "#RRGGBB" or "rgba(r, g, b, a)" for use in a style sheet.
QString css(const class QColor& color);

} // namespace styles
