#include "shared/network/styles/style_sheet.h"

#include "core/logging.h"
#include "shared/network/styles/colors.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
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

namespace {

// The colour with the opacity given as a fraction, as the screens that set it that way had it.
QColor withAlphaF(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

QString applicationStyleSheet()
{
    using namespace ColorManager;
    // Every colour of the palette by its name in the code; the few tints the base sheet needs besides.
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("mainColor"), mainColor},
        {QStringLiteral("mainColorDark"), mainColorDark},
        {QStringLiteral("mainColorWhite"), mainColorWhite},
        {QStringLiteral("mainColorDefault"), mainColorDefault},
        {QStringLiteral("secondColor"), secondColor},
        {QStringLiteral("secondColorWithOpacity"), secondColorWithOpacity},
        {QStringLiteral("secondColorHalfOpaque"), secondColorHalfOpaque},
        {QStringLiteral("secondColorSettingAppBar"), secondColorSettingAppBar},
        {QStringLiteral("primaryBTNColorYellow"), primaryBTNColorYellow},
        {QStringLiteral("primaryBTNColorYellowCard"), primaryBTNColorYellowCard},
        {QStringLiteral("warningColor"), warningColor},
        {QStringLiteral("white"), white},
        {QStringLiteral("black"), black},
        {QStringLiteral("gray"), gray},
        {QStringLiteral("red"), ColorManager::red},
        {QStringLiteral("material.pureWhite"), material::pureWhite},
        {QStringLiteral("material.green"), material::green},
        {QStringLiteral("material.lightGreen"), material::lightGreen},
        {QStringLiteral("material.red"), material::red},
        {QStringLiteral("material.red700"), material::red700},
        {QStringLiteral("material.orange"), material::orange},
        {QStringLiteral("material.amber"), material::amber},
        {QStringLiteral("material.blue"), material::blue},
        {QStringLiteral("material.blueAccent"), material::blueAccent},
        {QStringLiteral("material.grey"), material::grey},
        {QStringLiteral("material.grey200"), material::grey200},
        {QStringLiteral("material.grey300"), material::grey300},
        {QStringLiteral("material.black54"), material::black54},
        {QStringLiteral("material.black87"), material::black87},
        {QStringLiteral("material.snackBarGrey"), material::snackBarGrey},
        {QStringLiteral("material.indigo"), material::indigo},
        {QStringLiteral("material.deepPurple"), material::deepPurple},
        {QStringLiteral("material.red600"), material::red600},
        {QStringLiteral("material.green600"), material::green600},
        {QStringLiteral("material.greenAccent"), material::greenAccent},
        {QStringLiteral("material.grey850"), material::grey850},
        {QStringLiteral("material.grey400"), material::grey400},
        {QStringLiteral("material.blueGrey"), material::blueGrey},
        {QStringLiteral("material.black38"), material::black38},
        {QStringLiteral("material.orange700"), material::orange700},
        {QStringLiteral("mainColor12"), QColor(mainColor.red(), mainColor.green(), mainColor.blue(), 31)},
        {QStringLiteral("black26"), QColor(0, 0, 0, 66)},
        {QStringLiteral("black08"), QColor(0, 0, 0, 20)},
        {QStringLiteral("blueHover"), material::blue.lighter(110)},
        {QStringLiteral("bluePressed"), material::blue.darker(115)},
        // Tints of the chat and shell looks.
        {QStringLiteral("material.red.a28"), QColor(material::red.red(), material::red.green(), material::red.blue(), 28)},
        {QStringLiteral("material.red700.darker130"), material::red700.darker(130)},
        {QStringLiteral("mainColor.a30"), QColor(mainColor.red(), mainColor.green(), mainColor.blue(), 30)},
        {QStringLiteral("mainColor.a26"), QColor(mainColor.red(), mainColor.green(), mainColor.blue(), 26)},
        {QStringLiteral("secondColor.a90"), QColor(secondColor.red(), secondColor.green(), secondColor.blue(), 90)},
        {QStringLiteral("mainColor.a8pc"), withAlphaF(mainColor, 0.08f)},
        {QStringLiteral("mainColor.a10pc"), withAlphaF(mainColor, 0.1f)},
        {QStringLiteral("material.blueAccent.darker115"), material::blueAccent.darker(115)},
        {QStringLiteral("mainColor.darker115"), mainColor.darker(115)},
        {QStringLiteral("material.red.a8pc"), withAlphaF(material::red, 0.08f)},
        {QStringLiteral("white.a45pc"), withAlphaF(white, 0.45)},
        {QStringLiteral("material.indigo.lighter112"), material::indigo.lighter(112)},
        {QStringLiteral("material.indigo.darker115"), material::indigo.darker(115)},
        {QStringLiteral("material.blue.lighter112"), material::blue.lighter(112)},
        {QStringLiteral("material.blue.darker115"), material::blue.darker(115)},
        {QStringLiteral("material.red600.lighter112"), material::red600.lighter(112)},
        {QStringLiteral("material.red600.darker115"), material::red600.darker(115)},
        {QStringLiteral("material.deepPurple.lighter112"), material::deepPurple.lighter(112)},
        {QStringLiteral("material.deepPurple.darker115"), material::deepPurple.darker(115)},
    };
    // The sheets in name order: the base first, then each area's named looks.
    QString sheet;
    QDirIterator sheets(QStringLiteral(":/styles"), {QStringLiteral("*.qss")}, QDir::Files);
    QStringList names;
    while (sheets.hasNext())
        names.append(sheets.next());
    names.sort();
    for (const QString& name : std::as_const(names)) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    static const QRegularExpression placeholder(QStringLiteral("%([A-Za-z0-9.]+)%"));
    QString filled;
    filled.reserve(sheet.size());
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        filled += QStringView(sheet).mid(at, match.capturedStart() - at);
        const QString name = match.captured(1);
        const auto color = colors.constFind(name);
        if (color != colors.constEnd()) {
            filled += css(*color);
        } else if (name == QLatin1String("fontSans") || name == QLatin1String("fontSerif")) {
            filled += QLatin1Char('"') + (name == QLatin1String("fontSans") ? dmSans() : dmSerifDisplay()) + QLatin1Char('"');
        } else {
            qCWarning(lcUi) << "Unknown colour in the style sheet:" << match.captured(0);
            filled += match.captured(0);
        }
        at = match.capturedEnd();
    }
    filled += QStringView(sheet).mid(at);
    return filled.trimmed();
}

} // namespace styles
