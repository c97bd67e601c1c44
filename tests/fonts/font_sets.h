#pragma once
// The fonts a paint test draws with, chosen by the test and not by the machine: QUENRIDGE_TEST_FONTS names a
// set of the free fonts scripts/setup-deps.sh installs, and the test's font configuration lists those files
// and nothing else, with the same rendering settings everywhere. Unset (or "machine"), the machine's own fonts
// are used. Chosen in a suite's initMain, before the application reads any font.
//
//   wide      every font below: Noto Sans for Latin, Arabic, Hebrew, Devanagari, Tamil, Thai, symbols and
//             CJK, Noto Serif Tibetan, Symbola, FreeSans, Liberation Sans, Tibetan Machine, DejaVu Sans and
//             the colour emoji
//   no_emoji  the same without the colour emoji font (emoji fall back to Symbola's outlines or to boxes)
//   one_font  DejaVu Sans alone

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QString>
#include <QStringList>

namespace testfonts {

// The files of a set, by its name; empty for the machine's own fonts.
inline QStringList fontSetFiles(const QString& set)
{
    const QString truetype = QStringLiteral("/usr/share/fonts/truetype/");
    const QStringList one{truetype + "dejavu/DejaVuSans.ttf"};
    if (set == QLatin1String("one_font"))
        return one;
    if (set != QLatin1String("wide") && set != QLatin1String("no_emoji"))
        return {};
    QStringList files = one;
    for (const char* name :
         {"NotoSans-Regular", "NotoSansArabic-Regular", "NotoSansHebrew-Regular", "NotoSansDevanagari-Regular", "NotoSansTamil-Regular",
          "NotoSansThai-Regular", "NotoSansSymbols-Regular", "NotoSansSymbols2-Regular", "NotoSerifTibetan-Regular"})
        files << truetype + "noto/" + QLatin1String(name) + ".ttf";
    files << QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") << truetype + "ancient-scripts/Symbola_hint.ttf"
          << truetype + "freefont/FreeSans.ttf" << truetype + "liberation2/LiberationSans-Regular.ttf"
          << truetype + "tibetan-machine/TibetanMachineUni.ttf";
    if (set == QLatin1String("wide"))
        files << truetype + "noto/NotoColorEmoji.ttf";
    return files;
}

// The set the test runs with ("machine" when none is chosen).
inline QString fontSetName()
{
    const QString set = qEnvironmentVariable("QUENRIDGE_TEST_FONTS");
    return set.isEmpty() ? QStringLiteral("machine") : set;
}

// What is wrong with the chosen set (a file missing, an unknown name), empty when it is in place.
inline QString& fontSetProblem()
{
    static QString problem;
    return problem;
}

// Points fontconfig at a configuration of the chosen set's files (links to them in a folder of their own):
// call before the application starts. Any problem is kept for fontSetProblem().
inline void chooseFontSet()
{
    const QString set = fontSetName();
    if (set == QLatin1String("machine"))
        return;
    const QStringList files = fontSetFiles(set);
    if (files.isEmpty()) {
        fontSetProblem() = QStringLiteral("no font set \"%1\"").arg(set);
        return;
    }
    // Gone with the process.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quenridge-fonts-%1-XXXXXX").arg(set)));
    const QString root = folder.path();
    if (!folder.isValid() || !QDir().mkpath(root + "/fonts")) {
        fontSetProblem() = QStringLiteral("cannot make a folder for the fonts");
        return;
    }
    for (const QString& file : files) {
        if (!QFileInfo::exists(file)) {
            fontSetProblem() = QStringLiteral("%1 is missing: scripts/setup-deps.sh installs it").arg(file);
            return;
        }
        QFile::link(file, root + "/fonts/" + QFileInfo(file).fileName());
    }
    // After the families a font names, Noto Sans and then the colour emoji (as a desktop falls back): a font of
    // one family draws its emoji in colour where the set has them. Grey anti-aliasing, slight hinting, no
    // subpixel order: the same glyphs on every machine.
    const QByteArray config = QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>%1/fonts</dir>
  <cachedir>%1/cache</cachedir>
  <match target="pattern">
    <edit name="family" mode="append"><string>Noto Sans</string><string>Noto Color Emoji</string></edit>
  </match>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
  </match>
</fontconfig>
)")
                                  .arg(root)
                                  .toUtf8();
    QFile out(root + "/fonts.conf");
    if (!out.open(QIODevice::WriteOnly) || out.write(config) != config.size()) {
        fontSetProblem() = QStringLiteral("cannot write %1").arg(out.fileName());
        return;
    }
    out.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(out.fileName()));
    qunsetenv("FONTCONFIG_PATH");
}

} // namespace testfonts
