// Sign-in never hangs: a tenant that accepts the connection and never answers counts as a failed
// candidate once the time-out has run out, and the attempt goes on.
#include "test_main.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/login_screen.h"

#include "shared/components/constants.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include "scratch_stores.h"
#include "test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kIncorrect = QStringLiteral("Incorrect username or password.");
}

class TestSignInTimeout : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;
    std::unique_ptr<devserver::Server> a, b;
    std::unique_ptr<ui::Root> root;

    LoginScreen* loginScreen() const { return qobject_cast<LoginScreen*>(root->navigator()->topScreen()); }
    bool onHome() const { return qobject_cast<home::signed_in::HomeScreen*>(root->navigator()->topScreen()); }

    void submit()
    {
        LoginScreen* screen = loginScreen();
        QVERIFY(screen);
        screen->usernameController()->setText("admin");
        screen->passwordController()->setText("admin123");
        QTest::mouseClick(screen->signInButton(), Qt::LeftButton);
    }

    // The attempt ends with the message and the button back.
    void expectFailure()
    {
        QTRY_COMPARE(root->messageBar()->currentText(), kIncorrect);
        QVERIFY(loginScreen()->cubit()->is<LoginErrorState>());
        QVERIFY(loginScreen()->signInButton()->isVisible());
    }

private slots:
    void init()
    {
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
        a = testsupport::startDevServer();
        b = testsupport::startDevServer();
        LoginCubit::loginTimeout = 1500ms; // long enough for a busy machine, short for a test
        constants::authToken.reset();
        constants::appLocale = "en";
        root = std::make_unique<ui::Root>();
        root->resize(1000, 720);
        root->setLocale("en");
        root->setHome(new LoginScreen, "LoginScreen");
        root->show();
    }
    void cleanup()
    {
        root.reset();
        a.reset();
        b.reset();
        LoginCubit::setAddresses(std::nullopt, std::nullopt);
        LoginCubit::loginTimeout = 60s;
        stores.reset();
    }

    // The only candidate never answers: the attempt ends after the time-out with one login request,
    // and once the server answers again a sign-in goes through.
    void aSilentServerEndsTheAttempt()
    {
        a->setDomainList({});
        a->setOverride("api/login", {.never = true});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", a->baseUrl());
        submit();
        expectFailure();
        QCOMPARE(a->requestsTo("api/login").size(), 1);

        a->clearOverride("api/login");
        LoginCubit::loginTimeout = 60s; // the answer that comes is waited for however slow the machine
        QTest::mouseClick(loginScreen()->signInButton(), Qt::LeftButton);
        QTRY_VERIFY(onHome());
        QCOMPARE(a->requestsTo("api/login").size(), 2);
    }

    // A silent candidate counts as failed: the next one is tried.
    void aSilentCandidateIsPassedOver()
    {
        a->setDomainList({a->baseUrl(), b->baseUrl()});
        a->setOverride("api/login", {.never = true});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", testsupport::refusedBaseUrl());
        submit();
        QTRY_VERIFY(onHome());
        QCOMPARE(CacheHelper::getString("link"), b->baseUrl());
        QCOMPARE(a->requestsTo("api/login").size(), 1);
    }

    // A domain list that never comes ends the attempt too; nothing is offered to anyone.
    void aSilentDomainListEndsTheAttempt()
    {
        a->setOverride("domains.txt", {.never = true});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", b->baseUrl());
        submit();
        expectFailure();
        QCOMPARE(b->requestsTo("api/login").size(), 0);
    }

    // A connection that closes before the reply is a failed candidate, sent once.
    void aClosedConnectionIsSentOnce()
    {
        a->setDomainList({});
        a->setOverride("api/login", {.closeWithoutReply = -1});
        LoginCubit::setAddresses(a->baseUrl() + "domains.txt", a->baseUrl());
        submit();
        expectFailure();
        QTest::qWait(200);
        QCOMPARE(a->requestsTo("api/login").size(), 1);
    }
};

QUENRIDGE_TEST_MAIN(TestSignInTimeout)
#include "tst_signin_timeout.moc"
