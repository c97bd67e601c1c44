#include "test_main.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/modules.h"
#include "modules/settings/account_routes.h"
#include "widgets/drawer/drawer_routes.h"

#include "scoped.h"

#include <boost/json/object.hpp>

#include <QTest>
#include <QWidget>

#include <memory>

class TestRouteNames : public QObject {
    Q_OBJECT
private slots:
    // Every route name used has a screen once the shell and every module have registered theirs.
    void everyNameIsRegistered()
    {
        QVERIFY(!route::unregistered().isEmpty());
        drawers::registerRoutes();
        account::registerRoutes();
        modules::registerAll();
        QCOMPARE(route::unregistered(), QStringList());
        QCOMPARE(route::all().size(), std::size_t(49));
    }

    // A route opens its screen (a placeholder named after the route until the module builds it) with
    // the argument keys it takes; a key it does not take is reported.
    void arguments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fax number") << "FaxCreateScreen"
                                    << "number" << true;
        QTest::newRow("sms source") << "SmschatCreateScreen"
                                    << "source" << true;
        QTest::newRow("chat room") << "ChatScreen"
                                   << "room" << true;
        QTest::newRow("a record") << "TicketDetailsScreen"
                                  << "id" << true;
        QTest::newRow("misspelt key") << "FaxCreateScreen"
                                      << "numbr" << false;
        QTest::newRow("no arguments") << "TicketViewScreen"
                                      << "id" << false;
    }
    void arguments()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, accepted);
        const route::Route* found = nullptr;
        for (const route::Route* r : route::all())
            if (r->text() == name)
                found = r;
        QVERIFY(found);
        QCOMPARE(found->accepts(key.toStdString()), accepted);
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Route %1 takes no argument %2").arg(name, key)));
        const boost::json::object arguments{{key.toStdString(), "5"}};
        std::unique_ptr<QWidget> screen(routes::create(*found, arguments));
        QVERIFY(screen);
        QCOMPARE(screen->objectName(), name);
    }

    // Screens in a library loaded on first use: the first name nobody registered loads it, once, and is
    // then answered by the screen it registered; a later unknown name does not load anything again.
    void loaderRunsOnceOnTheFirstUnknownName()
    {
        static int loads;
        loads = 0;
        routes::setLoader([] {
            ++loads;
            routes::registerFactory(QStringLiteral("LateLoadedScreen"), [](const boost::json::value&) {
                auto* screen = new QWidget;
                screen->setObjectName(QStringLiteral("late"));
                return screen;
            });
        });
        std::unique_ptr<QWidget> known(routes::create(QStringLiteral("TicketViewScreen")));
        QCOMPARE(loads, 0); // registered names never load
        std::unique_ptr<QWidget> late(routes::create(QStringLiteral("LateLoadedScreen")));
        QCOMPARE(loads, 1);
        QVERIFY(late);
        QCOMPARE(late->objectName(), QStringLiteral("late"));
        std::unique_ptr<QWidget> again(routes::create(QStringLiteral("LateLoadedScreen")));
        std::unique_ptr<QWidget> unknown(routes::create(QStringLiteral("NobodysScreen")));
        QCOMPARE(loads, 1);
        QVERIFY(unknown); // the placeholder
        QCOMPARE(unknown->objectName(), QStringLiteral("NobodysScreen"));
    }

    // A test's own screen for a name lasts its scope, however the test ends: then the name is answered
    // as before, by the former factory or by none.
    void scopedFactoryPutsTheFormerBack()
    {
        const auto nameOf = [](const QString& name) {
            std::unique_ptr<QWidget> screen(routes::create(name));
            return screen ? screen->objectName() : QString();
        };
        routes::setLoader(nullptr);
        QVERIFY(routes::isRegistered(QStringLiteral("TicketViewScreen")));
        const QString stored = nameOf(QStringLiteral("TicketViewScreen"));
        {
            const testsupport::ScopedFactory probe(QStringLiteral("TicketViewScreen"), [](const boost::json::value&) {
                auto* screen = new QWidget;
                screen->setObjectName(QStringLiteral("probe"));
                return screen;
            });
            const testsupport::ScopedFactory unknown(QStringLiteral("NobodysOwnScreen"),
                                                     [](const boost::json::value&) { return new QWidget; });
            QCOMPARE(nameOf(QStringLiteral("TicketViewScreen")), QStringLiteral("probe"));
            QVERIFY(routes::isRegistered(QStringLiteral("NobodysOwnScreen")));
        }
        QCOMPARE(nameOf(QStringLiteral("TicketViewScreen")), stored);
        QVERIFY(!routes::isRegistered(QStringLiteral("NobodysOwnScreen")));
    }
};

QUENRIDGE_TEST_MAIN(TestRouteNames)
#include "tst_route_names.moc"
