// Both home screens for a staff user and for a customer, wide and narrow, in English and Arabic, and
// the shift sheet, each with its app bar or sheet shown whole and laid out in the window's direction.
// scripts/screenshots.sh keeps the pictures for a person to look at.
#include "test_main.h"
#include "home_fixture.h"

#include "screenshot.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/appBar/custom_app_bar.h"

class TestHomeScreenshots : public QObject {
    Q_OBJECT

    std::unique_ptr<HomeFixture> fixture;

    // Shows the screen on a root of that size and language once its data is in, and checks the picture:
    // the app bar shown whole and laid out in the window's direction.
    void shoot(home::HomeScreenBase* screen, const QString& name, QSize size, const QString& locale, const std::function<bool()>& loaded)
    {
        auto root = testsupport::makeRoot(size, locale);
        root->setHome(screen);
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 10000);
        testsupport::settle(1200); // pictures, the gauge's run and the carousel's first slide
        QUENRIDGE_VERIFY_PICTURE(root.get(), name, screen->topBar());
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HomeFixture>();
        QVERIFY(fixture->opened());
    }
    void cleanup() { fixture.reset(); }

    void staff_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("locale");
        QTest::newRow("home_start_staff_wide") << true << QSize(1280, 800) << "en";
        QTest::newRow("home_signed_in_staff_wide") << false << QSize(1280, 800) << "en";
        QTest::newRow("home_signed_in_staff_narrow") << false << QSize(420, 860) << "en";
        QTest::newRow("home_start_staff_wide_ar") << true << QSize(1280, 800) << "ar";
    }
    void staff()
    {
        QFETCH(bool, start);
        QFETCH(QSize, size);
        QFETCH(QString, locale);
        fixture->signIn("staff");
        fixture->server->setOverride("api/getTicketAndTasksOverview",
                                     {.body = R"({"data":{"tickets":{"new":6,"overDue":3},"tasks":{"new":3,"overDue":6}}})"});
        fixture->server->setOverride(
            "api/getModelBarChart",
            {.body = R"({"data":[{"year":"2026","total":14},{"year":"2024","total":9},{"year":"2025","total":21}]})"});
        home::HomeScreenBase* screen = start ? static_cast<home::HomeScreenBase*>(new home::start::HomeScreen)
                                             : new home::signed_in::HomeScreen;
        shoot(screen, QTest::currentDataTag(), size, locale,
              [screen] { return screen->_seriesTasksList.size() == 1 && screen->_seriesTicketList.size() == 1 && screen->orgLogo; });
    }

    void customer_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("locale");
        QTest::newRow("home_start_customer") << true << "en";
        QTest::newRow("home_signed_in_customer") << false << "en";
        QTest::newRow("home_signed_in_customer_ar") << false << "ar";
    }
    void customer()
    {
        QFETCH(bool, start);
        QFETCH(QString, locale);
        fixture->signIn("customer");
        fixture->server->setOverride("api/ticketStatusCounts", {.body = R"({"data":{"new":2,"overDue":1}})"});
        home::HomeScreenBase* screen = start ? static_cast<home::HomeScreenBase*>(new home::start::HomeScreen)
                                             : new home::signed_in::HomeScreen;
        shoot(screen, QTest::currentDataTag(), {1280, 800}, locale,
              [screen] { return screen->carouselImages.size() == 3 && home::countOf(screen->customerTicketCounts, "new") == 2; });
    }

    void shiftSheet()
    {
        fixture->signIn("staff");
        fixture->server->setOverride(
            "api/shift-status",
            {.body = R"({"start_shift_disabled":true,"start_break_disabled":false,"end_break_disabled":true,"end_shift_disabled":false})"});
        auto root = testsupport::makeRoot({1280, 800});
        auto* screen = new home::signed_in::HomeScreen;
        root->setHome(screen);
        QTRY_VERIFY(qobject_cast<CustomAppBar*>(screen->topBar()));
        CustomAppBar::showShiftActionsModal(screen);
        QTRY_COMPARE(root->navigator()->popupCount(), 1);
        testsupport::settle(600);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "home_shift_sheet", root->navigator()->topPopup());
    }
};

QUENRIDGE_TEST_MAIN(TestHomeScreenshots)
#include "tst_home_screenshots.moc"
