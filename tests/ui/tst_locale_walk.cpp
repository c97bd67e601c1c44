// Every screen opened by name in the English interface on a machine set to Arabic (Saudi Arabia), and
// the details behind its first records: no date, time or number it paints or names follows the
// machine's locale (whose digits, month and day names and day-time markers are all in Arabic script).
// The only Arabic on screen is the seed's own.
#include "test_main.h"
#include "shared/list/record_list_loader.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"

#include "screen_walk.h"

#include <QApplication>
#include <QLocale>
#include <QPaintEngine>
#include <QPaintEngineState>
#include <QSet>
#include <QTextItem>

namespace localewalk {

// A paint device that keeps the text of every run painted on it and draws nothing else.
class TextRecorder final : public QPaintDevice {
public:
    explicit TextRecorder(QSize size)
        : size_(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QStringList& texts() const { return engine_.texts; }

protected:
    // QPainter and the widgets' layout code size fonts and geometry from these answers, so they
    // have to agree with each other: 96 dots per inch and a pixel ratio of 1. Millimetres are
    // pixels * 25.4 / 96, kept in integers as 254 / 960, so 1280 pixels give 338.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // Qt reads this metric as the ratio multiplied by its fixed scale, so the bare scale means
        // 1, matching the case above.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine final : QPaintEngine {
        // Claiming every feature leaves QPainter no reason to emulate one, so text reaches
        // drawTextItem as text rather than as shapes.
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawRects(const QRectF*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawEllipse(const QRectF&) override { }
        void drawPath(const QPainterPath&) override { }
        void drawPoints(const QPointF*, int) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        // One painted line may arrive as several items, split by font or writing direction, so a
        // recorded text can be just a piece of a label.
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    QSize size_;
    // Mutable because paintEngine() is const but has to hand out a non-const engine, which then
    // collects the texts.
    mutable Engine engine_;
};

bool isArabicScript(QChar c)
{
    const char16_t u = c.unicode();
    // The first block also holds the Arabic-Indic digits (U+0660 to U+0669) and the Arabic comma,
    // so a number in the machine's digits counts as script just as a month name does. The last two
    // blocks are presentation forms, the ready-shaped letters.
    return (u >= 0x0600 && u <= 0x06FF) || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF) ||
        (u >= 0xFE70 && u <= 0xFEFF);
}

// The runs of Arabic script in a text.
QStringList arabicRuns(const QString& text)
{
    QStringList runs;
    QString run;
    for (const QChar c : text) {
        if (isArabicScript(c)) {
            run += c;
        } else if (!run.isEmpty()) {
            runs << run;
            run.clear();
        }
    }
    // A text that ends in Arabic has no later character to close its last run. Runs are never
    // empty, which fromSeed() relies on, since every word starts with an empty string.
    if (!run.isEmpty())
        runs << run;
    return runs;
}

// The words of Arabic script in the seed's texts, which a screen shows as they are (or cut short).
void addSeedWords(const boost::json::value& value, QSet<QString>& words)
{
    // Walks the record recursively and keeps string values only: object keys are skipped, and
    // numbers, booleans and nulls add nothing.
    if (const auto* text = value.if_string()) {
        for (const QString& run : arabicRuns(QString::fromUtf8(text->data(), qsizetype(text->size()))))
            words.insert(run);
    } else if (const auto* array = value.if_array()) {
        for (const auto& item : *array)
            addSeedWords(item, words);
    } else if (const auto* object = value.if_object()) {
        for (const auto& [key, item] : *object)
            addSeedWords(item, words);
    }
}

} // namespace localewalk

class TestLocaleWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QSet<QString> seedWords_;
    static constexpr int recordsOpened = 2;

    // A prefix is enough because an elided label may cut a seed word short. That rules out a plain
    // set lookup, so the words are scanned one by one.
    bool fromSeed(const QString& run) const
    {
        for (const QString& word : seedWords_)
            if (word.startsWith(run))
                return true;
        return false;
    }

    // What the windows paint or name in Arabic script that is not the seed's.
    QStringList machineTexts(const QString& name)
    {
        QStringList found;
        const auto check = [&](const QString& where, const QString& text) {
            for (const QString& run : localewalk::arabicRuns(text))
                if (!fromSeed(run)) {
                    // One finding per text is enough, so the loop stops at the first foreign run;
                    // the quoted text is capped at 120 characters to keep the failure readable.
                    found << QStringLiteral("%1, %2: %3").arg(name, where, text.left(120));
                    break;
                }
        };
        // Dialogs, menus and other popups are windows of their own, which rendering the main
        // window would not paint.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            localewalk::TextRecorder recorder(top->size());
            top->render(&recorder);
            for (const QString& text : recorder.texts())
                check(QStringLiteral("painted"), text);
            QList<QWidget*> widgets = top->findChildren<QWidget*>();
            // findChildren() leaves out the window itself, whose own tooltip and accessible texts
            // need checking too.
            widgets.prepend(top);
            for (const QWidget* widget : widgets) {
                if (!widget->isVisible())
                    continue;
                const QString what = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
                check(what + QStringLiteral(" tooltip"), widget->toolTip());
                check(what + QStringLiteral(" name"), widget->accessibleName());
                check(what + QStringLiteral(" description"), widget->accessibleDescription());
            }
        }
        return found;
    }

    // Lets the screen on top read and show its records, then answers what it shows in the machine's locale.
    QStringList look(ui::Root& root, const QString& name)
    {
        screenwalk::settleReads(*world_);
        // Looks the loaders up afresh on each poll, so one created or destroyed during the wait is
        // handled and no stale pointer is kept.
        const auto loading = [&root] {
            for (const RecordListLoader* loader : root.findChildren<RecordListLoader*>())
                if (loader->isLoading())
                    return true;
            return false;
        };
        // A timeout is returned as a finding instead of failing here, so the remaining screens of
        // the row are still looked at.
        if (!QTest::qWaitFor([&] { return !loading(); }, 20000))
            return {name + QStringLiteral(": a list still loads")};
        return machineTexts(name);
    }

public:
    // Has to take effect before Qt first reads the system locale. LC_ALL outranks LANG and the
    // other LC_ variables, whatever the machine sets.
    static void initMain() { qputenv("LC_ALL", "ar_SA.UTF-8"); }

private slots:
    void initTestCase()
    {
        // Without these two checks the walk could pass on a machine lacking the locale, having
        // tested nothing. The language alone does not settle it, as some Arabic locales write
        // Western digits; 2026 must start with U+0662 or another character in the script.
        QCOMPARE(QLocale::system().language(), QLocale::Arabic);
        QVERIFY(localewalk::isArabicScript(QLocale::system().toString(2026).front()));
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        // Collected once, before any screen opens, so Arabic text that enters the store later does
        // not count as the seed's.
        for (const QString& model : world_->server().store().models())
            for (const auto& record : world_->server().store().records(model))
                localewalk::addSeedWords(record, seedWords_);
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase() { world_.reset(); }

    void everyScreen_data()
    {
        QTest::addColumn<QString>("name");
        // newRow() takes a C string, so a route's name has to be null-terminated.
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    void everyScreen()
    {
        QFETCH(QString, name);
        const route::Route* route = screenwalk::routeNamed(name);
        QVERIFY(route);
        const boost::json::value arguments = screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk"));

        // Held in a named variable so that it lasts for the whole row and outlives the root, which
        // is reset below.
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        auto root = testsupport::makeRoot(QSize(1280, 860));
        QWidget* screen = routes::create(*route, arguments);
        QVERIFY(screen);
        root->setHome(new CubitAppScope(screen));
        const QStringList found = screenwalk::lookAtScreenAndRecords(root->navigator(), name, recordsOpened,
                                                                     [&](const QString& shot) { return look(*root, shot); });
        // The screens go first and pending events are then given 50 ms to run, all ahead of the
        // verdict: QVERIFY2 returns on failure and would skip whatever followed it.
        root.reset();
        testsupport::settle(50);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
    }
};

QUENRIDGE_TEST_MAIN(TestLocaleWalk)
#include "tst_locale_walk.moc"
