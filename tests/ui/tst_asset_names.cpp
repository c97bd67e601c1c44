// The asset catalogue: every name finds its compiled-in resource, and the resource draws.
#include "test_main.h"
#include "shared/assets/asset_names.h"
#include "widgets/container/asset_image.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTest>

// The resources live in the static libraries of their modules: registered by hand, as the modules do.
static void registerResources()
{
    Q_INIT_RESOURCE(account);
    Q_INIT_RESOURCE(drawer);
    Q_INIT_RESOURCE(fax);
    Q_INIT_RESOURCE(home);
    Q_INIT_RESOURCE(leads);
    Q_INIT_RESOURCE(logs);
    Q_INIT_RESOURCE(tasks);
    Q_INIT_RESOURCE(tickets);
    Q_INIT_RESOURCE(widgets);
}

class TestAssetNames : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerResources(); }

    void everyNameFindsItsResource()
    {
        QStringList missing;
        QStringList blank;
        for (const assets::Asset& asset : assets::all) {
            const QString file = assets::filePath(asset);
            if (!file.startsWith(QLatin1String(":/")) || !QFile::exists(file)) {
                missing << asset.path();
                continue;
            }
            // Drawn in one colour, something of it shows.
            const QImage drawn = assets::tinted(asset, Qt::black, QSize(48, 48), 1).toImage();
            bool seen = false;
            for (int y = 0; y < drawn.height() && !seen; ++y)
                for (int x = 0; x < drawn.width() && !seen; ++x)
                    seen = qAlpha(drawn.pixel(x, y)) > 0;
            if (!seen)
                blank << asset.path();
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no resource: ") + missing.join(QStringLiteral(", "))));
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("draws nothing: ") + blank.join(QStringLiteral(", "))));
        QVERIFY(std::size(assets::all) > 0);
    }

    // A name reads as the path the screens and the resources use.
    void aNameIsItsPath()
    {
        QCOMPARE(assets::icons::faxSend.path(), QStringLiteral("assets/icons/fax/send.png"));
        const QString asText = assets::icons::addPlus;
        QCOMPARE(asText, QStringLiteral("assets/icons/add-plus.svg"));
        QCOMPARE(QString::fromLatin1(assets::icons::menu.data()), assets::icons::duotoneTextMenu.path());
    }
};

QUENRIDGE_TEST_MAIN(TestAssetNames)
#include "tst_asset_names.moc"
