// The room profile against the devserver's chat peer: what owners and members see, removal, leaving,
// the "Add Members" sheet and the one view of the membership, and pictures as owner and as member.
#include "test_main.h"
#include "chat_world.h"

#include "modules/chatV2/chat_avatar.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_profile_screen.h"
#include "shared/local/cache_helper.h"

#include <QPushButton>
#include <QToolButton>

using namespace chattest;

namespace {

// Builds one entry of the member list in the shape the profile screen takes; owner entries carry
// no online field.
boost::json::object member(int id, const char* name, bool online)
{
    return {{"id", id}, {"username", name}, {"online", online}};
}

// Room 1 as the peer lists it, with a third member.
boost::json::array members()
{
    return {member(1, "admin", true), member(2, "staff", false), member(3, "customer", true)};
}

// By default admin, the user each test signs in as, is the only owner. Passing another list takes
// the owner's rights from the page without signing in as someone else.
boost::json::array owners(std::initializer_list<std::pair<int, const char*>> list = {{1, "admin"}})
{
    boost::json::array out;
    for (const auto& [id, name] : list)
        out.push_back(boost::json::object{{"id", id}, {"username", name}});
    return out;
}

// Finds the rows a user would see, at any depth below scope. A rebuilt list can still hold old
// rows, so those marked "deleting" are left out; without that, counts and lookups could hit a row
// on its way out.
QList<QWidget*> rows(const QWidget* scope, const char* name)
{
    QList<QWidget*> out;
    // A row that never had the property set reads as false here, so it counts as live.
    for (QWidget* w : scope->findChildren<QWidget*>(QString::fromLatin1(name)))
        if (!w->property("deleting").toBool() && w->isVisibleTo(scope->window()))
            out << w;
    return out;
}

// Returns the first live row of that user, or null, which the tests also use to prove that a row
// is gone. Look the row up again after each change instead of keeping the pointer, since the list
// may have been rebuilt.
QWidget* rowOf(const QWidget* scope, const char* name, const QString& username)
{
    for (QWidget* w : rows(scope, name))
        if (w->property("username").toString() == username)
            return w;
    return nullptr;
}

void tap(QWidget* row)
{
    // A failed QVERIFY leaves only this helper: the test is marked as failed, but the caller
    // carries on with its next line.
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton);
    testsupport::settle();
}

} // namespace

// Each test drives a real profile screen against the peer. It acts through clicks or the screen's
// own methods, then checks three sides: the request the peer got, the bars shown to the user and
// the rows on the page.
class TestChatProfile : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatWorld> chat;

    // Both lists go straight into the screen, so a test can show a membership that differs from
    // the peer's own room. The defaults give three members with admin as owner.
    ChatProfileScreen* openProfile(boost::json::array memberList = members(), boost::json::array ownerList = owners(),
                                   const QString& room = QStringLiteral("1"), const QString& name = QStringLiteral("Support team"))
    {
        // The token given here differs from the manager's session token on purpose of the checks:
        // removal() expects the request to carry the manager's.
        auto* screen = chat->open(new ChatProfileScreen(room, name, QStringLiteral("opener-token"), QStringLiteral("Group chat"),
                                                        std::move(memberList), std::move(ownerList), chat->manager.get()));
        testsupport::settle(100);
        return screen;
    }

private slots:
    void init()
    {
        chat = std::make_unique<ChatWorld>();
        QVERIFY(chat->world.ready());
        QVERIFY(chat->connect("admin", adminChatToken));
        // Drops the frames of the sign-in, so the tests count only what the page sends.
        chat->peer().clearFrames();
    }
    void cleanup() { chat.reset(); }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Empty and blank names both fall back to "R".
        QTest::newRow("empty") << ""
                               << "R";
        QTest::newRow("spaces") << "   "
                                << "R";
        QTest::newRow("one word") << "support"
                                  << "S";
        // Only the first two words count, and a double space or a tab separates words just like a
        // single space.
        QTest::newRow("three words") << "north  east\tdepot"
                                     << "ND";
        // The digits stuck to the second name leave no mark on the initials: alice and bob give
        // "AB".
        QTest::newRow("direct room") << "alice, bob1712345678901"
                                     << "AB";
        // The emoji takes two UTF-16 units, so the initial has to be cut by whole character;
        // taking one QChar would leave half of it.
        QTest::newRow("emoji first") << "😀 party"
                                     << "😀P";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(getRoomInitials(name), initials);
    }

    void ownerAndMemberViews_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << true;
        QTest::newRow("member") << false;
    }
    void ownerAndMemberViews()
    {
        QFETCH(bool, owner);
        // The user stays admin in both rows. For the member view the ownership moves to staff,
        // while the member list stays the same.
        auto* profile = openProfile(members(), owner ? owners() : owners({{2, "staff"}}));
        QCOMPARE(profile->isOwner(), owner);
        // Adding members is for owners, while the leave row below must show in both views.
        QCOMPARE(profile->findChild<QWidget*>("addMembersRow")->isVisible(), owner);
        QVERIFY(profile->findChild<QWidget*>("leaveRoomRow")->isVisible());
        QCOMPARE(profile->findChild<QLabel*>("roomCount")->text(), QStringLiteral("Room • 3 members"));
        QCOMPARE(profile->findChild<QLabel*>("membersHeader")->text(), QStringLiteral("3 members"));
        QCOMPARE(profile->findChild<ChatAvatar*>("roomInitials")->text(), QStringLiteral("ST"));

        const QString ownerName = owner ? QStringLiteral("admin") : QStringLiteral("staff");
        for (const QString& name : {QStringLiteral("admin"), QStringLiteral("staff"), QStringLiteral("customer")}) {
            QWidget* row = rowOf(profile, "memberRow", name);
            QVERIFY2(row, qPrintable(name));
            const bool isOwnerRow = name == ownerName;
            // The badge and the chip follow the member's own role, so they show on the owner's row
            // whoever is looking.
            QCOMPARE(row->findChild<ChatAvatar*>("memberAvatar")->hasBadge(), isOwnerRow);
            // Tests for the child's existence, not its visibility: a row of a plain member must
            // not hold the chip at all.
            QCOMPARE(row->findChild<QLabel*>("OwnerChip") != nullptr, isOwnerRow);
            // Delete icons: only an owner sees them, never on an owner member.
            QCOMPARE(row->findChild<QToolButton*>("removeMember") != nullptr, owner && !isOwnerRow);
        }
        QCOMPARE(rowOf(profile, "memberRow", "admin")->findChild<QLabel*>("memberState")->text(), QStringLiteral("Online"));
        QCOMPARE(rowOf(profile, "memberRow", "staff")->findChild<QLabel*>("memberState")->text(), QStringLiteral("Offline"));
    }

    void oddEntries()
    {
        // One entry without a username, one with an empty username and one complete. The first two
        // also lack the online field.
        boost::json::array list{boost::json::object{{"id", 7}}, boost::json::object{{"id", 8}, {"username", ""}}, member(1, "admin", true)};
        auto* profile = openProfile(std::move(list), owners(), QStringLiteral("abc"), QString());
        QCOMPARE(profile->findChild<ChatAvatar*>("roomInitials")->text(), QStringLiteral("R"));
        QStringList names, avatars;
        for (QWidget* row : rows(profile, "memberRow")) {
            names << row->findChild<chat::ElidedLabel*>("memberName")->fullText();
            avatars << row->findChild<ChatAvatar*>("memberAvatar")->text();
            // A missing online field reads as "Offline".
            QCOMPARE(row->findChild<QLabel*>("memberState")->text(), row->property("username") == "admin" ? "Online" : "Offline");
        }
        // A missing username becomes "Unknown", while an empty one stays empty. Their avatars
        // differ as well: "U" from the fallback name, "?" where there is no letter to take.
        QCOMPARE(names, (QStringList{"Unknown", "", "admin"}));
        QCOMPARE(avatars, (QStringList{"U", "?", "A"}));

        // Room "abc" goes out as room 0.
        profile->_removeMember(QStringLiteral("admin"));
        QTRY_COMPARE(chat->sent("UpdateOrMakeRoom").size(), 1);
        QCOMPARE(json::textOf(chat->sent("UpdateOrMakeRoom").first().at("room")), QStringLiteral("0"));
    }

    void removal()
    {
        auto* profile = openProfile();
        // The arrival of the clients rebuilds the rows. Clicking before that could hit a row that
        // is about to be replaced.
        QTRY_VERIFY(profile->clientsArrived());
        // The rows the clients' arrival builds show on the next turn of the event loop.
        QTRY_VERIFY(rowOf(profile, "memberRow", "staff"));
        rowOf(profile, "memberRow", "staff")->findChild<QToolButton*>("removeMember")->click();
        testsupport::settle(300);
        auto* dialog = chat->navigator()->topPopup();
        QVERIFY(dialog);
        QVERIFY(testsupport::findByText(dialog, "Remove staff from this room?"));
        // Cancel sends nothing.
        dialog->findChild<QPushButton*>("Cancel")->click();
        testsupport::settle(300);
        QCOMPARE(chat->peer().received("UpdateOrMakeRoom").size(), 0);
        // Cancelling must leave the page's own list alone too, not just send nothing.
        QCOMPARE(rows(profile, "memberRow").size(), 3);

        rowOf(profile, "memberRow", "staff")->findChild<QToolButton*>("removeMember")->click();
        testsupport::settle(300);
        chat->navigator()->topPopup()->findChild<QPushButton*>("Remove")->click();
        QTRY_COMPARE(chat->sent("UpdateOrMakeRoom").size(), 1);
        const auto data = chat->sent("UpdateOrMakeRoom").first();
        QStringList keys;
        for (const auto& field : data)
            keys << QString::fromUtf8(field.key().data(), qsizetype(field.key().size()));
        // A boost::json::object walks its fields in the order they were inserted, so this checks
        // the order of the keys as well as their names.
        QCOMPARE(keys, (QStringList{"room", "session_token", "name", "description", "users"}));
        QCOMPARE(json::textOf(data.at("room")), QStringLiteral("1"));
        // The request names everyone who stays, not the one removed: admin, staff and customer
        // without staff gives admin and customer.
        QCOMPARE(textsOf(data.at("users")), (QStringList{"admin", "customer"}));
        QCOMPARE(json::textOf(data.at("session_token")), *chat->manager->sessionToken());
        QTRY_VERIFY(chat->bars.contains("'staff' has been removed from the room."));
        // Polled on its own, because the bar and the rebuilt rows need not appear in the same turn
        // of the event loop.
        QTRY_COMPARE(rows(profile, "memberRow").size(), 2);
        QVERIFY(!rowOf(profile, "memberRow", "staff"));
        QCOMPARE(profile->findChild<QLabel*>("roomCount")->text(), QStringLiteral("Room • 2 members"));

        // The name is no longer there: refused, nothing sent.
        profile->_removeMember(QStringLiteral("staff"));
        QTRY_VERIFY(chat->bars.contains("The user 'staff' is not in this room."));
        // Still the single request from the confirmed removal. The bar above was awaited first, so
        // the refusal has already run its course.
        QCOMPARE(chat->peer().received("UpdateOrMakeRoom").size(), 1);

        // The sheet afterwards does not bring the removed member back.
        profile->_showAddMembersBottomSheet();
        testsupport::settle(300);
        QVERIFY(profile->memberSheet());
        // The sheet starts from the page's current members, so the earlier removal must already be
        // in them.
        QCOMPARE(profile->sheetSelection(), (QStringList{"admin", "customer"}));
        profile->confirmSheet();
        QTRY_COMPARE(chat->sent("UpdateOrMakeRoom").size(), 2);
        // Confirming an unchanged selection still sends an update, hence the second request with
        // the same users.
        QCOMPARE(textsOf(chat->sent("UpdateOrMakeRoom").last().at("users")), (QStringList{"admin", "customer"}));
    }

    void leaving()
    {
        // Not among the members: refused.
        auto* outsider = openProfile(boost::json::array{member(2, "staff", true)}, owners({{2, "staff"}}));
        // The signed-in user is admin, but the list holds only staff, so the page finds no entry
        // for the one leaving.
        outsider->_leaveRoom();
        QTRY_VERIFY(chat->bars.contains("You can't leave a room you're not part of."));
        // No stored username: refused.
        CacheHelper::removeData(QStringLiteral("username"), session::Work::now());
        auto* nameless = openProfile();
        nameless->_leaveRoom();
        QTRY_VERIFY(chat->bars.contains("Username not found. Please try again."));
        // Covers both refusals above: neither the outsider nor the nameless page may have sent a
        // request.
        QCOMPARE(chat->peer().received("LeaveRoom").size(), 0);

        // The stored name is now staff, although the connection was made as admin. The page goes
        // by the stored name, which is why staff's row is the one that vanishes below.
        CacheHelper::saveData(QStringLiteral("username"), QStringLiteral("staff"), session::Work::now());
        auto* profile = openProfile(members(), owners());
        QTest::mouseClick(profile->findChild<QWidget*>("leaveRoomRow"), Qt::LeftButton);
        testsupport::settle(300);
        QVERIFY(testsupport::findByText(chat->navigator()->topPopup(), "You will no longer receive messages from this room."));
        chat->navigator()->topPopup()->findChild<QPushButton*>("Leave")->click();
        QTRY_COMPARE(chat->sent("LeaveRoom").size(), 1);
        QStringList keys;
        // Copied into a named object, so the loop does not depend on how long the list returned by
        // sent() lives.
        const boost::json::object leave = chat->sent("LeaveRoom").first();
        for (const auto& field : leave)
            keys << QString::fromUtf8(field.key().data(), qsizetype(field.key().size()));
        // No username goes out: the request identifies the leaver by the session token alone.
        QCOMPARE(keys, (QStringList{"room", "session_token"}));
        QTRY_VERIFY(chat->bars.contains("You have successfully left the room."));
        QTRY_VERIFY(!rowOf(profile, "memberRow", "staff"));
        QCOMPARE(chat->navigator()->topScreen(), profile); // the page stays open
    }

    void memberSheet()
    {
        // As owner admin; "customer" is another owner (id 3).
        auto* profile = openProfile(boost::json::array{member(1, "admin", true), member(2, "staff", false)},
                                    owners({{1, "admin"}, {3, "customer"}}));
        // The sheet needs the client list: customer is not a member here, so its row can only come
        // from the clients.
        QTRY_VERIFY(profile->clientsArrived());
        profile->_showAddMembersBottomSheet();
        testsupport::settle(300);
        QWidget* sheet = profile->memberSheet();
        QVERIFY(sheet);
        // The selection starts from the members. Customer is an owner but not a member, so it is
        // not preselected.
        QCOMPARE(profile->sheetSelection(), (QStringList{"admin", "staff"}));
        QVERIFY(rowOf(sheet, "clientRow", "admin")->property("selected").toBool());
        QVERIFY(rowOf(sheet, "clientRow", "admin")->findChild<QLabel*>("YouChip"));
        QVERIFY(rowOf(sheet, "clientRow", "customer")->findChild<QLabel*>("OwnerChip"));

        // Self and owners do not toggle; others do, in ticking order.
        tap(rowOf(sheet, "clientRow", "admin"));
        tap(rowOf(sheet, "clientRow", "customer"));
        // Both taps must leave the selection as it was, in content and in order.
        QCOMPARE(profile->sheetSelection(), (QStringList{"admin", "staff"}));
        tap(rowOf(sheet, "clientRow", "staff"));
        QCOMPARE(profile->sheetSelection(), (QStringList{"admin"}));
        QVERIFY(!rowOf(sheet, "clientRow", "staff")->property("selected").toBool());
        tap(rowOf(sheet, "clientRow", "staff"));
        // Ticking again appends the name at the end. With only admin left, staff lands in second
        // place, as before.
        QCOMPARE(profile->sheetSelection(), (QStringList{"admin", "staff"}));

        // Cancel sends nothing.
        sheet->findChild<QPushButton*>("sheetCancel")->click();
        testsupport::settle(300);
        QVERIFY(!profile->memberSheet());
        QCOMPARE(chat->peer().received("UpdateOrMakeRoom").size(), 0);

        // Deselect staff and confirm: sent without staff, and the page's list follows.
        profile->_showAddMembersBottomSheet();
        testsupport::settle(300);
        // Changes only the selection inside the sheet; nothing reaches the peer until the sheet is
        // confirmed.
        profile->toggleInSheet(QStringLiteral("staff"));
        testsupport::settle();
        profile->memberSheet()->findChild<QPushButton*>("sheetAddMembers")->click();
        QTRY_COMPARE(chat->sent("UpdateOrMakeRoom").size(), 1);
        QCOMPARE(textsOf(chat->sent("UpdateOrMakeRoom").first().at("users")), (QStringList{"admin"}));
        QTRY_VERIFY(!profile->memberSheet());
        QTRY_COMPARE(rows(profile, "memberRow").size(), 1);
        // The label has no singular form, so a single member reads "1 members".
        QCOMPARE(profile->findChild<QLabel*>("roomCount")->text(), QStringLiteral("Room • 1 members"));

        // Add staff back: appended after the members, with its client id.
        profile->_showAddMembersBottomSheet();
        testsupport::settle(300);
        profile->toggleInSheet(QStringLiteral("staff"));
        profile->confirmSheet();
        QTRY_COMPARE(chat->sent("UpdateOrMakeRoom").size(), 2);
        // The update sends the whole list again, with the new name after the members already
        // there.
        QCOMPARE(textsOf(chat->sent("UpdateOrMakeRoom").last().at("users")), (QStringList{"admin", "staff"}));
        QTRY_COMPARE(rows(profile, "memberRow").size(), 2);
        // Checked at the end, so it covers all updates of this test: none of them may have met a
        // missing connection.
        QVERIFY(!chat->bars.contains("Not connected to server"));
    }

    void notConnected()
    {
        auto* profile = openProfile();
        // The manager is shut down while the page stays open, so the removal runs into a missing
        // connection.
        chat->manager->dispose();
        profile->_removeMember(QStringLiteral("staff"));
        QTRY_VERIFY(chat->bars.contains("Not connected to server"));
        // Read only after the error bar has appeared, so a success bar shown before it would be
        // caught.
        QVERIFY(!chat->bars.contains("'staff' has been removed from the room."));
    }

    // Two languages for each role give four pictures of the page, and the two owner rows add one
    // of the sheet each.
    void pictures_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner en") << "en" << true;
        QTest::newRow("owner ar") << "ar" << true;
        QTest::newRow("member en") << "en" << false;
        QTest::newRow("member ar") << "ar" << false;
    }
    void pictures()
    {
        QFETCH(QString, locale);
        QFETCH(bool, owner);
        // Language and window size are fixed when the world is built, so the one from init() is
        // replaced. The reset comes first because a plain assignment would build the new world
        // while the old one still exists.
        chat.reset();
        chat = std::make_unique<ChatWorld>(QStringLiteral("admin"), locale, QSize(720, 900));
        QVERIFY(chat->connect("admin", adminChatToken));
        auto* profile = openProfile(members(), owner ? owners() : owners({{2, "staff"}}));
        // The rows are rebuilt when the clients arrive, so a picture taken earlier could differ
        // from run to run.
        QTRY_VERIFY(profile->clientsArrived());
        // The name keeps role and language apart, for example chat_profile_owner_ar, so each data
        // row has its own picture.
        const QString name = QStringLiteral("chat_profile_%1_%2").arg(owner ? "owner" : "member", locale);
        QUENRIDGE_VERIFY_PICTURE(chat->root.get(), name, profile, profile->findChild<QToolButton*>("profileBack"));
        // The sheet is pictured for owners only, matching the view in which the add row is
        // visible.
        if (owner) {
            profile->_showAddMembersBottomSheet();
            testsupport::settle(400);
            QUENRIDGE_VERIFY_PICTURE(chat->root.get(), "chat_profile_sheet_" + locale, profile->memberSheet());
        }
    }
};

QUENRIDGE_TEST_MAIN(TestChatProfile)
#include "tst_chat_profile.moc"
