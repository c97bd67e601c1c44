/*
 * Checks the host's start-up helpers by passing fixed values in and comparing what comes back:
 * window geometry, argument text, the title bar flag and the plug-in list. The tests share no
 * state and can run in any order. Input that cannot be converted or is absent is expected to give
 * an empty result.
 */
#include "test_main.h"
#include "host_startup.h"

#include <QTest>

class TestHostStartup : public QObject {
    Q_OBJECT
private slots:
    void scalesGeometryByDpi_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("96") << 96u << 10 << 1280 << 720;
        // The scale is 120 / 96 = 1.25, so 1280 becomes 1600 and 720 becomes 900. The origin 10
        // becomes 12.5 and the fraction is dropped, giving 12.
        QTest::newRow("120") << 120u << 12 << 1600 << 900;
        QTest::newRow("144") << 144u << 15 << 1920 << 1080;
    }
    void scalesGeometryByDpi()
    {
        QFETCH(unsigned, dpi);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, height);
        const host::Geometry g = host::scaleToDpi({host::kOriginX, host::kOriginY, host::kWidth, host::kHeight}, dpi);
        QCOMPARE(g, (host::Geometry{x, x, width, height}));
    }

    void convertsArgumentsToUtf8()
    {
        QCOMPARE(host::utf16ToUtf8(u"plain word"), std::string("plain word"));
        QCOMPARE(host::utf16ToUtf8(u"caf\u00e9 \u0645\u0631\u062d\u0628\u0627"),
                 std::string("caf\xc3\xa9 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"));
        // This character takes two UTF-16 units, a surrogate pair, which must be joined into one
        // four-byte UTF-8 sequence.
        QCOMPARE(host::utf16ToUtf8(u"\U0001F600"), std::string("\xf0\x9f\x98\x80"));
        // One unpaired surrogate empties the whole result; the valid letters around it are not
        // kept. The closing 0 ends the string.
        const char16_t unpaired[] = {u'a', char16_t(0xD800), u'b', 0};
        QCOMPARE(host::utf16ToUtf8(unpaired), std::string());
        const char16_t lowAlone[] = {char16_t(0xDC00), 0};
        QCOMPARE(host::utf16ToUtf8(lowAlone), std::string());
        QCOMPARE(host::utf16ToUtf8(u""), std::string());
    }

    void themeRule()
    {
        // The flag is the inverse of the input: 0 gives 1, while 1 and 7 both give 0. No input
        // gives no flag, which is distinct from 0.
        QCOMPARE(host::darkTitleBarFlag(0u), std::optional<std::int32_t>(1));
        QCOMPARE(host::darkTitleBarFlag(1u), std::optional<std::int32_t>(0));
        QCOMPARE(host::darkTitleBarFlag(7u), std::optional<std::int32_t>(0));
        QCOMPARE(host::darkTitleBarFlag(std::nullopt), std::optional<std::int32_t>());
    }

    void pluginsInOrder()
    {
        QStringList names;
        for (const auto& plugin : host::nativePlugins())
            names << plugin.registrationName;
        // The comparison covers order as well as names, so adding or moving a plug-in means
        // changing this list too.
        QCOMPARE(names,
                 (QStringList{"AudioPlaybackPlugin", "EmojiPickerPlugin", "FileSelectorPlugin", "PushCorePlugin", "PdfRenderPlugin",
                              "PermissionsPlugin", "PrintingPlugin", "AudioRecordingPlugin", "SharePlugin", "UrlLauncherPlugin"}));
    }
};

QUENRIDGE_TEST_GUILESS_MAIN(TestHostStartup)
#include "tst_host_startup.moc"
