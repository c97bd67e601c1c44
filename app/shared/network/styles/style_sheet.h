#pragma once
// The look of the whole application: the fonts and one style sheet built from ColorManager.

#include <QString>

class QColor;
class QFont;

namespace styles {

// Registers the bundled regular DM Sans, the font the first screen is set in; later calls do nothing.
// Called by the root. Every other bundled font is registered on its first use (dmSansFont and
// dmSerifFont of its weight) or by loadAllFonts.
void loadFonts();
// Reads the system's font configuration (where there is one to read), so that the first font the
// interface asks for finds it read; the program does it on a thread of its own while the toolkit starts.
void readFontConfiguration();
// Registers every bundled font (each once). The home screen calls it: the screens behind it may set a
// weight on a font of their own, or take one from the style sheet, without asking for it here first.
void loadAllFonts();

// The family that stands for "DMSans" (texts, buttons, fields) and for "DMSerifDisplay" (titles).
// The bundled family when it could be loaded, else the nearest installed one.
QString dmSans();
QString dmSerifDisplay();

// Fonts by logical pixel size and weight (400 normal, 500 medium, 600 semi-bold, 700 bold).
QFont dmSansFont(int pixelSize, int weight = 400);
QFont dmSerifFont(int pixelSize, int weight = 400);

// The application-wide style sheet: every sheet under :/styles.
QString applicationStyleSheet();

// What the root applies: the application-wide sheet, or, while the area sheets are held, only the
// sheets the sign-in screen is drawn with (the base, the shared texts', the sign-in screen's and the
// shared widgets'), so that it is matched against fewer rules. The program holds them while the sign-in
// screen is the first screen; releaseAreaSheets() applies the whole sheet before anything else is shown
// (the root calls it when a screen or popup comes after the first screen), so that a screen on show is
// never styled again.
void holdAreaSheets(bool hold);
QString rootStyleSheet();
void releaseAreaSheets();

// "#RRGGBB" or "rgba(r, g, b, a)" for use in a style sheet.
QString css(const QColor& color);

} // namespace styles
