#include "shared/network/styles/style_sheet.h"

#include "core/logging.h"
#include "shared/network/styles/colors.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QResource>
#include <QStringList>

#include <cstdlib>
#include <iterator>
#include <utility>

#ifdef QUENRIDGE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace styles {

namespace {

// Loads a bundled font; answers its family, empty when it cannot be loaded. The font's bytes are used
// where the program holds them (the fonts are stored uncompressed), not copied.
QString addFont(const QString& resource)
{
    const QResource file(resource);
    const bool inPlace = file.isValid() && file.compressionAlgorithm() == QResource::NoCompression;
    const int id = inPlace ? QFontDatabase::addApplicationFontFromData(
                                 QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())))
                           : QFontDatabase::addApplicationFont(resource);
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

// The bundled DM Sans files by weight; the first (regular) gives the family its name.
constexpr int kSansWeights[] = {400, 500, 600, 700};

QString sansResource(int weight)
{
    return QStringLiteral(":/fonts/dm-sans-latin-%1-normal.ttf").arg(weight);
}

// The regular DM Sans, or an installed stand-in when it cannot be loaded.
const QString& sansFamily()
{
    static const QString family = [] {
        const QString loaded = addFont(sansResource(400));
        return loaded.isEmpty() ? installedOr({QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI"), QStringLiteral("Arial")})
                                : loaded;
    }();
    return family;
}

// Registers the file of the bundled weight nearest to `weight` (once); the regular one is always there.
void ensureSansWeight(int weight)
{
    (void)sansFamily();
    static bool loaded[std::size(kSansWeights)] = {true, false, false, false};
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < std::size(kSansWeights); ++i)
        if (std::abs(kSansWeights[i] - weight) < std::abs(kSansWeights[nearest] - weight))
            nearest = i;
    if (!std::exchange(loaded[nearest], true))
        (void)addFont(sansResource(kSansWeights[nearest]));
}

const QString& serifFamily()
{
    static const QString family = [] {
        const QString loaded = addFont(QStringLiteral(":/fonts/dm-serif-display-latin-400-normal.ttf"));
        return loaded.isEmpty()
            ? installedOr({QStringLiteral("DejaVu Serif"), QStringLiteral("Georgia"), QStringLiteral("Times New Roman")})
            : loaded;
    }();
    return family;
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
    (void)sansFamily();
}

void readFontConfiguration()
{
#ifdef QUENRIDGE_FONTCONFIG
    // Its files and its cache of the installed fonts are most of what the first font costs. Fontconfig
    // may be used from any thread; the toolkit's font database then finds the configuration loaded.
    FcInit();
#endif
}

void loadAllFonts()
{
    for (const int weight : kSansWeights)
        ensureSansWeight(weight);
    (void)serifFamily();
}

QString dmSans()
{
    return sansFamily();
}

QString dmSerifDisplay()
{
    return serifFamily();
}

QFont dmSansFont(int pixelSize, int weight)
{
    ensureSansWeight(weight);
    return makeFont(sansFamily(), pixelSize, weight);
}

QFont dmSerifFont(int pixelSize, int weight)
{
    return makeFont(serifFamily(), pixelSize, weight);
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

// The sheets the sign-in screen is drawn with while the rest wait (see rootStyleSheet): the base, the
// shared texts', the sign-in screen's and the shared widgets' (its form fields).
bool firstScreenSheet(QStringView name)
{
    for (const char* prefix : {"00-", "10-", "20-", "32-"})
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

bool areaSheetsHeld = false;

// The sheets under :/styles that `wanted` takes, in name order (the base first, then each area's named
// looks), with their colour and font names filled in.
QString assembleSheets(bool (*wanted)(QStringView name))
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
    QString sheet;
    // Chosen by their ending, not by a name filter: a filter is a wildcard pattern, compiled to a regular
    // expression, and nothing else at start needs one.
    QDirIterator sheets(QStringLiteral(":/styles"), QDir::Files);
    QStringList names;
    while (sheets.hasNext()) {
        const QString name = sheets.next();
        if (name.endsWith(QLatin1String(".qss")) && (!wanted || wanted(QStringView(name).mid(name.lastIndexOf(QLatin1Char('/')) + 1))))
            names.append(name);
    }
    names.sort();
    for (const QString& name : std::as_const(names)) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            sheet += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    // Each %name% (letters, digits and dots between two percent signs) is filled in; a plain scan, so
    // that the start of the program compiles no regular expression for it.
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('.'); };
    QString filled;
    filled.reserve(sheet.size());
    qsizetype at = 0;
    for (qsizetype open = sheet.indexOf(QLatin1Char('%')); open >= 0; open = sheet.indexOf(QLatin1Char('%'), open + 1)) {
        qsizetype close = open + 1;
        while (close < sheet.size() && sheet.at(close).unicode() < 128 && isNameChar(sheet.at(close)))
            ++close;
        if (close == open + 1 || close >= sheet.size() || sheet.at(close) != QLatin1Char('%'))
            continue; // a lone percent sign, as in "width: 50%"
        filled += QStringView(sheet).mid(at, open - at);
        const QString name = sheet.mid(open + 1, close - open - 1);
        const auto color = colors.constFind(name);
        if (color != colors.constEnd()) {
            filled += css(*color);
        } else if (name == QLatin1String("fontSans") || name == QLatin1String("fontSerif")) {
            filled += QLatin1Char('"') + (name == QLatin1String("fontSans") ? dmSans() : dmSerifDisplay()) + QLatin1Char('"');
        } else {
            qCWarning(lcUi) << "Unknown colour in the style sheet:" << sheet.mid(open, close - open + 1);
            filled += QStringView(sheet).mid(open, close - open + 1);
        }
        at = close + 1;
        open = close;
    }
    filled += QStringView(sheet).mid(at);
    return filled.trimmed();
}

} // namespace

QString applicationStyleSheet()
{
    return assembleSheets(nullptr);
}

void holdAreaSheets(bool hold)
{
    areaSheetsHeld = hold;
}

QString rootStyleSheet()
{
    return areaSheetsHeld ? assembleSheets(&firstScreenSheet) : applicationStyleSheet();
}

void releaseAreaSheets()
{
    if (!std::exchange(areaSheetsHeld, false))
        return;
    if (!qApp->styleSheet().isEmpty())
        qApp->setStyleSheet(applicationStyleSheet());
}

} // namespace styles
