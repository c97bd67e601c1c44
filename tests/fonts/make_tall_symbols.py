#!/usr/bin/python3
# Makes the test font "Tall Symbols Test": a few symbols (U+1F780..U+1F783, U+2B9C..U+2B9F) drawn as bars
# on the baseline, with an ascent of 1.4 em, so that a line drawing one of them from this
# font stands on a baseline lower than the text font alone would give. Written by this script, free under
# the SIL Open Font License 1.1. Run it from anywhere with Debian's python3-fonttools; it writes
# tall_symbols.ttf and tall_symbols.h (the same bytes, for the tests to load without a path) beside itself.
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))
FAMILY = "Tall Symbols Test"
CODES = list(range(0x1F780, 0x1F784)) + list(range(0x2B9C, 0x2BA0))


def bar(left, right, bottom, top):
    pen = TTGlyphPen(None)
    pen.moveTo((left, bottom))
    pen.lineTo((left, top))
    pen.lineTo((right, top))
    pen.lineTo((right, bottom))
    pen.closePath()
    return pen.glyph()


def build():
    names = [".notdef"] + ["sym%04X" % code for code in CODES]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({code: "sym%04X" % code for code in CODES})
    glyphs = {".notdef": bar(50, 450, 0, 700)}
    metrics = {".notdef": (500, 50)}
    for i, code in enumerate(CODES):
        # Each a little different, so a glyph drawn in the wrong place shows.
        left = 60 + 20 * i
        glyphs["sym%04X" % code] = bar(left, left + 300 + 25 * i, 0, 1100 - 40 * i)
        metrics["sym%04X" % code] = (760 + 10 * i, left)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=1400, descent=-300)
    fb.setupNameTable({
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": FAMILY + " Regular",
        "fullName": FAMILY,
        "psName": "TallSymbolsTest-Regular",
        "version": "Version 1.000",
        "licenseDescription": "This Font Software is licensed under the SIL Open Font License, Version 1.1.",
        "licenseInfoURL": "https://openfontlicense.org",
    })
    fb.setupOS2(sTypoAscender=1400, sTypoDescender=-300, sTypoLineGap=0, usWinAscent=1400, usWinDescent=300,
                achVendID="TEST", fsType=0)
    fb.setupPost()
    # Dated once, so that the script makes the same bytes each time it runs.
    fb.font["head"].created = fb.font["head"].modified = 3786825600
    path = os.path.join(HERE, "tall_symbols.ttf")
    fb.save(path)
    data = open(path, "rb").read()
    with open(os.path.join(HERE, "tall_symbols.h"), "w") as out:
        out.write("#pragma once\n")
        out.write("// Made by make_tall_symbols.py from tall_symbols.ttf: do not edit.\n")
        out.write("// The test font \"%s\" (SIL Open Font License 1.1): %s.\n" % (FAMILY, ", ".join("U+%04X" % c for c in CODES)))
        out.write("\n#include <QByteArray>\n#include <QFontDatabase>\n#include <QFontInfo>\n#include <QString>\n\nnamespace testfonts {\n\n")
        out.write("// clang-format off\n")
        out.write("inline constexpr unsigned char tallSymbolsData[] = {\n")
        for start in range(0, len(data), 20):
            out.write("    " + ", ".join("0x%02x" % b for b in data[start:start + 20]) + ",\n")
        out.write("};\n// clang-format on\n\n")
        out.write("// The family of the font, added to the application's fonts on first use.\n")
        out.write("inline QString tallSymbols()\n{\n")
        out.write("    static const int id = QFontDatabase::addApplicationFontFromData(\n")
        out.write("        QByteArray::fromRawData(reinterpret_cast<const char*>(tallSymbolsData), sizeof tallSymbolsData));\n")
        out.write("    static const QString family = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);\n")
        out.write("    // Resolved once by its name, as a font that names it resolves it: a font resolved before or after finds\n")
        out.write("    // the same fallbacks.\n")
        out.write("    static const bool resolved = QFontInfo(QFont(family)).family() == family;\n")
        out.write("    Q_UNUSED(resolved);\n")
        out.write("    return family;\n}\n\n} // namespace testfonts\n")


if __name__ == "__main__":
    build()
