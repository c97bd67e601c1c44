// Sign-in sends the password only where it is meant to go: a release build's default settings
// name no development server, and an empty one is never tried.
#include "test_main.h"
#include "modules/login/cubit/cubit.h"
#include "scratch_stores.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// One test reads the build settings as text, the other signs in against a local server and counts
// the requests that reach it.
class TestMendsSignin : public QObject {
    Q_OBJECT

private slots:
    void releaseDefaultsNameNoDevelopmentServer()
    {
        QFile settings(QStringLiteral(QUENRIDGE_SOURCE_DIR "/cmake/BuildSettings.cmake"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QRegularExpression devLink(QStringLiteral("set\\(QUENRIDGE_DEV_SERVER_LINK\\s+\"([^\"]*)\""));
        const auto match = devLink.match(QString::fromUtf8(settings.readAll()));
        // Needed before the comparison, because a failed match also captures an empty string.
        QVERIFY(match.hasMatch());
        QCOMPARE(match.captured(1), QString());
    }

    void emptyDevelopmentServerIsSkipped()
    {
        ScratchStores stores;
        QVERIFY(stores.opened());
        auto server = testsupport::startDevServer();
        // The refused reply carries the server's own address as its body, so wrongly using it
        // would show up as a login request.
        server->setOverride("domains.txt", {.status = 404, .body = server->baseUrl().toUtf8(), .contentType = "text/plain"});
        LoginCubit::setAddresses(server->baseUrl() + "domains.txt", QString());
        LoginCubit cubit;
        QCoro::waitFor(cubit.userLogin(nullptr, "admin", "admin123"));
        QVERIFY(std::holds_alternative<LoginErrorState>(cubit.state()));
        QCOMPARE(server->requestsTo("domains.txt").size(), 1);
        QCOMPARE(server->requestsTo("api/login").size(), 0);
        // The addresses are static and outlast the cubit, so both overrides are taken back.
        LoginCubit::setAddresses(std::nullopt, std::nullopt);
    }
};

QUENRIDGE_TEST_MAIN(TestMendsSignin)
#include "tst_mends_signin.moc"
