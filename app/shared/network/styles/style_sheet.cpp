#include "shared/network/styles/style_sheet.h"

#include "core/logging.h"
#include "shared/network/styles/colors.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace styles {

namespace {

struct Families {
    QString sans;
    QString serif;
};

// Loads a bundled font; answers its family, empty when it cannot be loaded.
QString addFont(const QString& resource)
{
    const int id = QFontDatabase::addApplicationFont(resource);
    if (id < 0) {
        qCWarning(lcUi) << "Font not loaded:" << resource;
        return {};
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// The nearest installed families stand in when the bundled ones cannot be loaded.
QString installedOr(const QStringList& candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : candidates)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return QFont().defaultFamily();
}

const Families& families()
{
    static const Families loaded = [] {
        Families f;
        for (const char* weight : {"400", "500", "600", "700"}) {
            const QString family = addFont(QStringLiteral(":/fonts/dm-sans-latin-%1-normal.woff").arg(QLatin1String(weight)));
            if (f.sans.isEmpty())
                f.sans = family;
        }
        f.serif = addFont(QStringLiteral(":/fonts/dm-serif-display-latin-400-normal.woff"));
        if (f.sans.isEmpty())
            f.sans = installedOr({QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")});
        if (f.serif.isEmpty())
            f.serif = installedOr({QStringLiteral("DejaVu Serif"), QStringLiteral("Georgia"), QStringLiteral("Times New Roman")});
        return f;
    }();
    return loaded;
}

QFont makeFont(const QString& family, int pixelSize, int weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

void loadFonts()
{
    (void)families();
}

QString dmSans()
{
    return families().sans;
}

QString dmSerifDisplay()
{
    return families().serif;
}

QFont dmSansFont(int pixelSize, int weight)
{
    return makeFont(dmSans(), pixelSize, weight);
}

QFont dmSerifFont(int pixelSize, int weight)
{
    return makeFont(dmSerifDisplay(), pixelSize, weight);
}

QString css(const QColor& color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString applicationStyleSheet()
{
    using namespace ColorManager;
    // No font properties here: they would override the fonts that screens set on their widgets.
    QString sheet = QStringLiteral(R"(
QToolTip { background: %mainColorDark%; color: %white%; border: none; padding: 4px 8px; }
QPushButton { background: %blue%; color: #ffffff; border: none; border-radius: 4px; padding: 8px 16px; }
QPushButton:hover { background: %blueHover%; }
QPushButton:pressed { background: %bluePressed%; }
QPushButton:disabled { background: %grey300%; color: %black38%; }
QPushButton[flat="true"] { background: transparent; color: %mainColor%; }
QPushButton[flat="true"]:hover { background: %mainColor12%; }
QToolButton { background: transparent; border: none; border-radius: 4px; padding: 4px; }
QToolButton:hover { background: %black08%; }
QLineEdit, QTextEdit, QPlainTextEdit { background: transparent; color: %black%; selection-background-color: %secondColor%; selection-color: %black%; }
QLineEdit { border: none; border-bottom: 1px solid %gray%; padding: 6px 0px; }
QLineEdit:focus { border-bottom: 2px solid %mainColor%; padding-bottom: 5px; }
QTextEdit, QPlainTextEdit { border: 1px solid %gray%; border-radius: 4px; }
QTextEdit:focus, QPlainTextEdit:focus { border: 2px solid %mainColor%; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0px; }
QScrollBar::handle:vertical { background: %black26%; border-radius: 4px; min-height: 32px; }
QScrollBar::handle:horizontal { background: %black26%; border-radius: 4px; min-width: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QScrollArea { background: transparent; border: none; }
QProgressBar { background: %secondColor%; border: none; border-radius: 2px; }
QProgressBar::chunk { background: %mainColor%; border-radius: 2px; }
QTabBar::tab { background: transparent; color: %black54%; padding: 10px 16px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %mainColor%; border-bottom: 2px solid %mainColor%; }
QMenu { background: #ffffff; border: 1px solid %grey300%; padding: 4px 0px; }
QMenu::item { padding: 8px 24px; color: %black87%; }
QMenu::item:selected { background: %black08%; }
QCheckBox, QRadioButton { spacing: 8px; }
)");
    const QList<std::pair<const char*, QColor>> colors = {
        {"mainColorDark", mainColorDark},
        {"mainColor12", QColor(mainColor.red(), mainColor.green(), mainColor.blue(), 31)},
        {"mainColor", mainColor},
        {"secondColor", secondColor},
        {"white", white},
        {"black87", material::black87},
        {"black54", material::black54},
        {"black38", QColor(0, 0, 0, 97)},
        {"black26", QColor(0, 0, 0, 66)},
        {"black08", QColor(0, 0, 0, 20)},
        {"black", black},
        {"grey300", material::grey300},
        {"gray", gray},
        {"blueHover", material::blue.lighter(110)},
        {"bluePressed", material::blue.darker(115)},
        {"blue", material::blue},
    };
    for (const auto& [name, color] : colors)
        sheet.replace(QLatin1Char('%') + QLatin1String(name) + QLatin1Char('%'), css(color));
    return sheet.trimmed();
}

} // namespace styles
