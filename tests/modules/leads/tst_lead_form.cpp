// The lead form against the devserver, in both modes: the create and edit bodies, owners by assign
// type, the blocks, provinces, uploads and the outcomes of a send.
#include "test_main.h"
#include "replies_seen.h"
#include "Api/crud_api.h"
#include "core/channels.h"
#include "core/json.h"
#include "modules/leads/lead_blocks.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/leads_module.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/formFields/custom_text_form_field.h"

#include "plugin_api.h"
#include "screenshot.h"
#include "shown_screen.h"
#include "scoped.h"
#include "world.h"

#include <devserver.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using testsupport::objectOf;

// The form is shown as a pushed screen, so closing it takes one level off the navigator. The tests
// read a successful save from this: the depth goes from n to n - 1, and stays at n when the form
// is kept.
testsupport::ShownScreen<LeadForm> showLeadForm(LeadForm* form, QSize size = QSize(900, 900), const QString& locale = QStringLiteral("en"))
{
    return testsupport::showScreen(form, {.size = size, .locale = locale, .place = testsupport::ShowOptions::Pushed});
}

// Each field gets its own name in lower case, so a sent body shows which field fed which key:
// "addressDepartment" must turn up as "addressdepartment" under "leads_department". The
// organization name and the lead's own department are left empty, which minimalCreate and checks
// both rely on.
void fillRequired(LeadForm* form)
{
    for (const char* name : {"Name", "Email", "Phone", "Website", "Unit", "Branch", "addressDepartment", "City", "Postal"})
        form->field(name)->setText(QString::fromLatin1(name).toLower());
}

// Writes the bytes under the world's folder and returns the full path. The file is closed when the
// function returns, so an upload reads it complete. A failed or short write only warns, and the
// path is returned all the same.
QString writeLeadFile(testsupport::World& world, const QString& name, const QByteArray& bytes)
{
    const QString path = world.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// The part's file name of each upload request, in order.
QStringList leadUploadNames(const testsupport::World& world)
{
    QStringList names;
    // Group 1 is the text between the quotes. A request without a file name gives an empty string,
    // so the list still has one entry per upload.
    static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
    for (const auto& request : world.server().requestsTo("api/upload-file"))
        names << fileName.match(QString::fromUtf8(request.body)).captured(1);
    return names;
}

// How an upload ends the save: the server stops reading mid-body until the inactivity time-out, or the
// user cancels the hanging upload with the dialog's Cancel or with Escape.
enum class LeadStop { Stalled, Cancelled, Escaped };

} // namespace

// Each test builds its own World, so request counts and stored records start afresh and the tests
// can run alone or in any order. The registration of the leads module is the only set-up they
// share. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// per row.
class TestLeadForm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { leads::registerModule(); }

    // The minimal new lead: nulls, empty lists, "is_business" 0, the keys in order; stored, it closes.
    void minimalCreate()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        QSignalSpy created(form, &LeadForm::created);
        // The lists come from the server after the form is shown. A filled status box tells that
        // they have arrived, and only then does the test type and send.
        QTRY_VERIFY(form->statusBox()->count() > 0);
        fillRequired(form);
        // The depth is taken before the send, because a successful send has already closed the
        // form, or is about to, when waitFor returns.
        const int depth = shown.root->navigator()->depth();
        // waitFor runs the event loop until the send has finished, so the server can answer
        // meanwhile. The pop is then awaited separately with QTRY_COMPARE.
        QCoro::waitFor(form->send());
        QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
        QCOMPARE(created.size(), 1);
        const auto sent = world.server().requestsTo("api/create");
        QCOMPARE(sent.size(), 1);
        // The raw text is compared, not parsed JSON, so the order of the keys counts, as does null
        // against "" or []. Without files there is no "file" key at all.
        QCOMPARE(QString::fromUtf8(sent[0].body),
                 QStringLiteral(R"({"model":"Leads","is_business":0,"assign_type":null,"assign_to":[],"status":null,)"
                                R"("organization_name":"","department":"","name":"name","email":"email","phone":"phone",)"
                                R"("website":"website","leads_department":"addressdepartment","unit":"unit","branch":"branch",)"
                                R"("city":"city","prov":null,"country":null,"postal":"postal","description":"",)"
                                R"("others_address":[],"contact_person":[]})"));
    }

    // Owners: two employees, then Team and one team: "10" and all three ids, only the team shown; an
    // owner ticked twice goes again.
    void owners()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        QTRY_VERIFY(form->statusBox()->count() > 0);
        form->chooseAssignType("0");
        form->toggleOwner("4");
        form->toggleOwner("5");
        QCOMPARE(form->ownersLabel()->text(), QStringLiteral("JOANNE Reyes, Bob Stone"));
        // Changing the type does not drop the owners chosen so far: 4 and 5 stay selected but
        // leave the label. Then 2 is added, and 1 is added and taken out again, which leaves 4, 5,
        // 2 in the order they were ticked.
        form->chooseAssignType("10");
        form->toggleOwner("2");
        form->toggleOwner("1");
        form->toggleOwner("1");
        // The label names only owners of the current type, while the body below sends the whole
        // selection. The two are therefore expected to differ here.
        QCOMPARE(form->ownersLabel()->text(), QStringLiteral("Sales"));
        const auto body = form->body();
        QCOMPARE(json::serialize(body.at("assign_type")), std::string(R"("10")"));
        QCOMPARE(json::serialize(body.at("assign_to")), std::string(R"(["4","5","2"])"));
    }

    // Blocks: remove in the first of three removes the first; country-change callbacks in order; a late
    // province reply for a former country is dropped; a block with a province but no country sends it.
    void blocks()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        QTRY_VERIFY(form->countryBox()->count() > 0);
        for (const char* name : {"A", "B", "C"})
            form->addContactPersonWidget(boost::json::object{{"name", name}});
        // With A, B and C present, the first block's own button must remove A and leave B in
        // front. The blocks are asked for again after the click, since the list has changed.
        form->contactBlocks().first()->findChild<QPushButton*>("removeContact")->click();
        QCOMPARE(form->contactBlocks().size(), 2);
        QCOMPARE(json::textOf(form->contactBlocks()[0]->value().at("name")), QStringLiteral("B"));

        QStringList heard;
        // This block stands alone, outside the form, so its callbacks can be recorded directly. It
        // starts with the province ON and no country, and both must come back from value()
        // unchanged, although no province list can confirm ON.
        AddressLeadsWidget block({}, objectOf(R"({"CA":"Canada","US":"United States"})"), std::nullopt, QStringLiteral("ON"),
                                 {.countryChanged = [&](const QString& c) { heard << "country " + c; },
                                  .provinceChanged = [&](const std::optional<QString>& p) { heard << "province " + p.value_or("none"); }});
        QCOMPARE(json::serialize(block.value().at("prov")), std::string(R"("ON")"));
        QCOMPARE(json::serialize(block.value().at("country")), std::string("null"));
        // Only Canada's read is meant to get this slow answer. Its one province, XX, is a code the
        // normal answers do not use, so finding it in the box would prove that a stale reply was
        // accepted.
        world.server().setOverride("api/getProvinces", {.status = 200, .body = R"({"XX":"Late"})", .delay = 300ms});
        const testsupport::RepliesSeen replies(world.server());
        block.chooseCountry("CA");
        QTRY_VERIFY(replies.asked("api/getProvinces") >= 1); // Canada's read is on its way, to be answered late
        // The override may go only once Canada's request has reached the server. Cleared earlier,
        // that request would get the normal answer and no reply would be late; cleared later, the
        // United States read would be slowed as well.
        world.server().clearOverrides();
        block.chooseCountry("US");
        // Each choice reports the country first and then the province, which is reset to none. The
        // starting ON is therefore gone after the first choice, and the second choice reports none
        // again.
        QCOMPARE(heard, (QStringList{"country CA", "province none", "country US", "province none"}));
        QTRY_VERIFY(block.provinceBox()->count() > 0);
        // Both reads must be answered before XX is looked for. Otherwise its absence could just
        // mean that the late reply had not come yet.
        QVERIFY(replies.allAnswered("api/getProvinces", 2)); // the late answer for Canada too
        QVERIFY(block.provinceBox()->findData("XX") < 0);
        QVERIFY(block.provinceBox()->findData("NY") >= 0);

        // Three address blocks: the first one's button removes the first.
        for (const char* city : {"one", "two", "three"})
            form->addAddressWidget(boost::json::object{{"city", city}});
        form->addressBlocks().first()->findChild<QPushButton*>("removeAddress")->click();
        QCOMPARE(form->addressBlocks().size(), 2);
        QCOMPARE(json::textOf(form->addressBlocks()[0]->value().at("city")), QStringLiteral("two"));
    }

    // The edit round trip of a full record, in the edit body's order; flags; an unknown status is kept;
    // a country change sends "prov" null.
    void editRoundTrip()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        // The record is copied, so the changes below reach the form only and the server's stored
        // lead keeps its seed values until the save.
        auto lead = *world.server().store().find("Leads", "1");
        lead["is_business"] = true;
        // No status in the list has the id 9, so the form must show it as "Unknown (9)" and send
        // "9" back instead of losing it. The assign type is given as the number 5 and must be
        // matched to Employee, then sent as the string "5".
        lead["status"] = "9";
        lead["assign_type"] = 5;
        // Save waits until the stored lead is in the fields (after the lists it is built from).
        world.server().setOverride("api/getCountries", {.status = 200, .body = R"({"CA":"Canada","US":"United States"})", .delay = 300ms});
        auto shown = showLeadForm(new LeadsEditScreen(lead));
        LeadForm* form = shown.screen;
        QVERIFY(!form->sendButton()->isEnabled());
        // A send while the lead is still loading must finish without a request. Otherwise it would
        // overwrite the stored lead with fields that are not filled yet.
        QCoro::waitFor(form->send());
        QVERIFY(world.server().requestsTo("api/edit").isEmpty());
        QTRY_VERIFY(!form->isLoading());
        QVERIFY(form->sendButton()->isEnabled());
        world.server().clearOverrides();
        QVERIFY(form->businessBox()->isChecked());
        QCOMPARE(form->statusBox()->currentText(), QStringLiteral("Unknown (9)"));
        QCOMPARE(form->assignTypeBox()->currentText(), QStringLiteral("Employee"));
        // The count shows that the numeric 5 was matched to an existing entry and not added as an
        // extra one, as an unknown value is for the status.
        QCOMPARE(form->assignTypeBox()->count(), 3);
        // The provinces are read separately for the lead's country, so the name may appear only
        // after the form has stopped loading.
        QTRY_COMPARE(form->provinceBox()->currentText(), QStringLiteral("Ontario"));
        // Changing from Canada to the United States clears Ontario, which is why "prov" is
        // expected to be null below.
        form->chooseCountry("US");
        form->field("addressDepartment")->setText("Stores"); // required, empty in the seed

        const int depth = shown.root->navigator()->depth();
        QCoro::waitFor(form->send());
        QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
        const auto body = world.server().requestsTo("api/edit").last().json()->as_object();
        QStringList keys;
        // The object keeps its members in the order they were parsed, so the collected keys show
        // the order on the wire. Unlike the create body, this one has no "model" and
        // always-present "file" is checked between "description" and "others_address".
        for (const auto& member : body)
            keys << QString::fromStdString(std::string(member.key()));
        QCOMPARE(keys, (QStringList{"is_business",      "assign_type", "assign_to",   "status", "organization_name",
                                    "department",       "name",        "email",       "phone",  "website",
                                    "leads_department", "unit",        "branch",      "city",   "prov",
                                    "country",          "postal",      "description", "file",   "others_address",
                                    "contact_person"}));
        QCOMPARE(json::serialize(body.at("is_business")), std::string("true"));
        QCOMPARE(json::serialize(body.at("status")), std::string(R"("9")"));
        QCOMPARE(json::serialize(body.at("assign_type")), std::string(R"("5")"));
        QCOMPARE(json::serialize(body.at("prov")), std::string("null"));
        // No file was picked in this test, so the attachment already stored with the lead must be
        // sent again under "file" for the edit to keep it.
        QCOMPARE(json::serialize(body.at("file")), std::string(R"(["leads/lakeside brief.pdf"])"));
        QCOMPARE(
            json::serialize(body.at("others_address")),
            std::string(
                R"([{"prov":"BC","city":"Vancouver","country":"CA","unit":"3","department":"Stores","branch":"West","postal":"V6B 1A1"}])"));
        QCOMPARE(json::serialize(body.at("contact_person")),
                 std::string(R"([{"name":"Nadia Roy","email":"nadia@lakeside.example","title":"Manager","phone":"+1 647 555 0140"}])"));
        // This reads the server's own record, to show that the edit was applied there and not
        // merely sent.
        QCOMPARE(json::textOf(world.server().store().find("Leads", "1")->at("country")), QStringLiteral("US"));
    }

    // The lead's provinces after a country change: an answer replaces the list, even an empty one; a
    // failed read keeps the former list. The province stays unchosen either way.
    void provinces_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("answered") << 200 << R"({"ZZ":"Zed"})" << QStringList{"Zed"};
        QTest::newRow("answered empty") << 200 << "{}" << QStringList{};
        // The text "(Canada's)" is no province but a marker for "the former list is kept". The
        // test below recognises it and looks for Ontario instead of comparing the whole list.
        QTest::newRow("failed") << 500 << "{}" << QStringList{"(Canada's)"};
    }
    void provinces()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QStringList, shown);
        testsupport::World world;
        QVERIFY(world.ready());
        auto lead = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = lead.screen;
        QTRY_VERIFY(form->countryBox()->count() > 0);
        form->chooseCountry("CA");
        // Canada's list must be in the box before the override is set. It is what the failed row
        // expects to keep and what the other two rows expect to see replaced.
        QTRY_VERIFY(form->provinceBox()->findText("Ontario") >= 0);
        world.server().setOverride("api/getProvinces", {.status = status, .body = reply.toUtf8()});
        form->chooseCountry("US");
        // One read for each chosen country makes two. The count only shows that the second request
        // arrived, so settle then gives its answer time to reach the box.
        QTRY_COMPARE(world.server().requestsTo("api/getProvinces").size(), 2);
        testsupport::settle();
        QStringList listed;
        for (int i = 0; i < form->provinceBox()->count(); ++i)
            listed << form->provinceBox()->itemText(i);
        if (shown == QStringList{"(Canada's)"})
            QVERIFY(listed.contains("Ontario"));
        else
            QCOMPARE(listed, shown);
        QCOMPARE(json::serialize(form->body().at("prov")), std::string("null"));
    }

    // Failures keep the form with its input: create 422, a time-out, no connection; a missing file and
    // an upload 500 send nothing; an uploaded file is not uploaded twice.
    void failures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("422") << "422";
        QTest::newRow("time-out") << "timeout";
        QTest::newRow("no connection") << "closed";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("upload 500") << "upload";
    }
    void failures()
    {
        QFETCH(QString, failure);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        QSignalSpy created(form, &LeadForm::created);
        QTRY_VERIFY(form->statusBox()->count() > 0);
        fillRequired(form);
        const QString file = world.filePath("brief.pdf");
        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::WriteOnly));
        bytes.write("%PDF-1.4 x");
        bytes.close();
        // Only the save that is never answered waits for the write's time-out.
        std::optional<testsupport::ScopedValue<std::chrono::milliseconds>> writes;
        if (failure == QLatin1String("422"))
            world.server().setOverride("api/create", {.status = 422, .body = R"({"message":"The email is taken."})"});
        else if (failure == QLatin1String("timeout")) {
            world.server().setOverride("api/create", {.never = true});
            writes.emplace(CrudApi::writeTimeout, 200ms);
        } else if (failure == QLatin1String("closed"))
            world.server().setOverride("api/create", {.closeWithoutReply = -1});
        else if (failure == QLatin1String("missing"))
            form->addPickedFiles({world.filePath("gone.pdf")});
        else {
            form->addPickedFiles({file});
            world.server().setOverride("api/upload-file", {.status = 500, .body = "{}"});
        }
        const int depth = shown.root->navigator()->depth();
        // In all rows the send itself must come to an end. Should it hang on a failure, the test
        // would stop here and not at a check below.
        QCoro::waitFor(form->send());
        writes.reset();
        testsupport::settle();
        QCOMPARE(shown.root->navigator()->depth(), depth);
        QCOMPARE(created.size(), 0);
        QVERIFY(!form->isSaving());
        QCOMPARE(form->field("Name")->text(), QStringLiteral("name"));
        if (failure == QLatin1String("missing") || failure == QLatin1String("upload")) {
            // Files are uploaded before the lead is created, so a file that cannot be read or
            // stored must hold back the create request. The file stays picked for another try.
            QVERIFY(world.server().requestsTo("api/create").isEmpty());
            QCOMPARE(form->pickedFiles().size(), 1);
            if (failure == QLatin1String("upload")) {
                // Once the upload works, the file is uploaded once and sent under "file".
                world.server().clearOverrides();
                QCoro::waitFor(form->send());
                QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
                // The two requests are the one answered with 500 and the successful retry. A third
                // would mean the file had been uploaded twice.
                QCOMPARE(world.server().requestsTo("api/upload-file").size(), 2);
                const auto body = json::parse(world.server().requestsTo("api/create")[0].body).value().as_object();
                QCOMPARE(body.at("file").as_array().size(), std::size_t(1));
            }
        }
    }

    // The second of two files stalls mid-body: the save ends on the time-out, or at once on Cancel or
    // Escape, with the form and its input intact; the retry uploads only the file not stored yet.
    void stoppedUpload_data()
    {
        // The enum travels as an int, which a test data column can hold without registering a
        // type, and is cast back where it is used.
        QTest::addColumn<int>("stop");
        QTest::newRow("stalled") << int(LeadStop::Stalled);
        QTest::newRow("cancelled") << int(LeadStop::Cancelled);
        QTest::newRow("escaped") << int(LeadStop::Escaped);
    }
    void stoppedUpload()
    {
        QFETCH(int, stop);
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        QTRY_VERIFY(form->statusBox()->count() > 0);
        fillRequired(form);
        // A stall is only mid-body with a body larger than what the connection buffers hold.
        form->addPickedFiles({writeLeadFile(world, "a.pdf", "%PDF-1.4 a"), writeLeadFile(world, "b.pdf", QByteArray(48 << 20, 'b'))});
        devserver::Server& server = world.server();
        bool stallAfterFirst = true;
        int stored = 0;
        // The handler runs once a request has been read in full. The first call sees true, sets
        // the flag to false and stops the reading, so b.pdf hangs; the retry's call sees false and
        // just answers. The counter names the stored files: a.pdf becomes leads/1.pdf and, on the
        // retry, b.pdf becomes leads/2.pdf.
        server.route("POST", "api/upload-file", [&](const devserver::Request&) {
            if (std::exchange(stallAfterFirst, false))
                server.stopReading(); // this answer still goes; the next upload hangs
            return devserver::Response::json(200,
                                             boost::json::object{{"file", QStringLiteral("leads/%1.pdf").arg(++stored).toStdString()}});
        });
        // The idle time-out outlives the test, so the former value is kept here and put back after
        // the send. Only the stalled row shortens it; in the other two rows the user must end the
        // upload, not the clock.
        const auto defaultIdle = writes::uploadIdleTimeout();
        if (LeadStop(stop) == LeadStop::Stalled)
            writes::setUploadIdleTimeout(400ms);
        QStringList bars;
        // The texts are collected as the bars are shown, so the later check does not depend on a
        // bar still being on the screen.
        connect(shown.root->findChild<ui::MessageBar*>(), &ui::MessageBar::barShown, form, [&bars](const QString& text) { bars << text; });
        const int depth = shown.root->navigator()->depth();

        // The send is started but not awaited yet. It goes on while the QTRY checks run the event
        // loop, which lets the test act on the dialog in the middle of the upload.
        auto sending = form->send();
        QWidget* dialog = nullptr;
        QTRY_VERIFY((dialog = shown.root->findChild<QWidget*>("uploadingDialog")));
        // Only a.pdf counts as a request, since the server has not read the second one to its end.
        // The count of one thus marks the point where b.pdf is next.
        QTRY_COMPARE(server.requestsTo("api/upload-file").size(), 1);
        if (LeadStop(stop) != LeadStop::Stalled) {
            testsupport::settle(100);
            testsupport::capture(dialog->window(), QStringLiteral("lead-upload-progress"));
            if (LeadStop(stop) == LeadStop::Cancelled)
                dialog->findChild<QPushButton*>("cancelUpload")->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        }
        QCoro::waitFor(std::move(sending));
        // The expected message is built with the program's own stoppedText, so the test checks
        // which outcome is reported, not its wording. A stall is a time-out; Cancel and Escape
        // share the cancelled outcome.
        WriteOutcome expected = WriteOutcome::notReachedFor({}, LeadStop(stop) == LeadStop::Stalled);
        expected.cancelled = LeadStop(stop) != LeadStop::Stalled;
        QVERIFY2(bars.contains(writes::stoppedText(expected)), qPrintable(bars.join(" | ")));
        writes::setUploadIdleTimeout(defaultIdle);
        QCOMPARE(shown.root->navigator()->depth(), depth);
        QVERIFY(!shown.root->findChild<QWidget*>("uploadingDialog"));
        QVERIFY(!form->isSaving());
        QCOMPARE(form->field("Name")->text(), QStringLiteral("name"));
        // A stored file moves from the picked files to the attachments: a.pdf is the one
        // attachment and only b.pdf is still picked. This split is what keeps the retry from
        // sending a.pdf again.
        QCOMPARE(form->pickedFiles(), QStringList{world.filePath("b.pdf")});
        QCOMPARE(form->attachments().size(), std::size_t(1));
        QVERIFY(server.requestsTo("api/create").isEmpty());

        server.resumeReading();
        testsupport::settle(100); // the client hears of the connections the server dropped
        // The log is emptied after the server has resumed and settled, so the names checked below
        // come from the retry alone. Otherwise a.pdf from the first send would be listed too.
        server.clearRequests();
        QCoro::waitFor(form->send());
        QTRY_COMPARE(shown.root->navigator()->depth(), depth - 1);
        QCOMPARE(leadUploadNames(world), QStringList{"b.pdf"});
        const auto body = json::parse(server.requestsTo("api/create").value(0).body).value().as_object();
        // The path kept from the first send comes before the new one, so the order in which the
        // files were picked survives the interruption.
        QCOMPARE(body.at("file"), (boost::json::value(boost::json::array{"leads/1.pdf", "leads/2.pdf"})));
    }

    // The attachment area opens the sheet with its one choice; "Upload File" closes it and the picker's
    // documents join the picked files. The new lead uses the shared field, the edit the lead field.
    void attachmentSheet_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << false;
        QTest::newRow("edit") << true;
    }
    void attachmentSheet()
    {
        QFETCH(bool, edit);
        testsupport::World world;
        QVERIFY(world.ready());
        boost::json::value pickerArguments;
        // This handler takes the place of the system's file picker. It keeps the arguments for the
        // check at the end and answers at once with one path. That file need not exist, because
        // the test never sends the form.
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel,
                                               [&](const std::string&, const boost::json::value& arguments, engine::Reply reply) {
                                                   pickerArguments = arguments;
                                                   reply(engine::MethodResult::success(boost::json::array{"/tmp/offer.docx"}));
                                               });
        LeadForm* form = edit ? static_cast<LeadForm*>(new LeadsEditScreen(*world.server().store().find("Leads", "1")))
                              : static_cast<LeadForm*>(new LeadsCreateScreen);
        auto shown = showLeadForm(form);
        QTRY_VERIFY(!form->isLoading());
        // Comparing the result of the cast with the flag checks both directions: the edit form
        // must use the lead field and the create form must not. The loop below does the same for
        // contact blocks and checks nothing when there are none.
        QCOMPARE(qobject_cast<leads::CustomTextFormField*>(form->field("Name")) != nullptr, edit);
        for (auto* block : form->contactBlocks())
            QCOMPARE(qobject_cast<leads::CustomTextFormField*>(block->field("Name")) != nullptr, edit);
        const qsizetype before = form->pickedFiles().size();
        form->findChild<QPushButton*>("attachFiles")->click();
        testsupport::settle();
        // The entry is searched from the root, not from the form, because the sheet is shown over
        // the form and need not be its child.
        auto* entry = shown.root->findChild<QToolButton*>("uploadFileEntry");
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(entry->text(), QStringLiteral("Upload File"));
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), QStringLiteral("lead-attachment-sheet-") + (edit ? "edit" : "create"), entry);
        entry->click();
        QTRY_COMPARE(form->pickedFiles().size(), before + 1);
        QCOMPARE(form->pickedFiles().constLast(), QStringLiteral("/tmp/offer.docx"));
        QTRY_VERIFY(!shown.root->findChild<QToolButton*>("uploadFileEntry"));
        QCOMPARE(json::serialize(pickerArguments.at("acceptedTypeGroups").at(0).at("extensions")),
                 std::string(R"(["pdf","doc","docx","xls","xlsx","ppt","pptx"])"));
        // The handler refers to pickerArguments, a local of this test, so it is taken off the
        // shared messenger before the test returns.
        channels::messenger().setMethodHandler(plugins::kFileSelectorChannel, {});
    }

    // The required messages: an empty name; business fields only while the box is ticked.
    void checks()
    {
        testsupport::World world;
        QVERIFY(world.ready());
        auto shown = showLeadForm(new LeadsCreateScreen);
        LeadForm* form = shown.screen;
        fillRequired(form);
        // One required field is emptied again, and ticking the box makes the organization name,
        // which fillRequired leaves empty, required as well. Both messages must come from the same
        // send, so the check may not stop at the first error.
        form->field("Name")->setText("");
        form->businessBox()->setChecked(true);
        QCoro::waitFor(form->send());
        QCOMPARE(form->field("Name")->errorText(), QStringLiteral("Please enter a name"));
        QCOMPARE(form->field("Organization name")->errorText(), QStringLiteral("Please enter an organization name"));
        QVERIFY(world.server().requestsTo("api/create").isEmpty());
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("locale");
        // Two modes by two locales give four rows, such as "create-en" and "edit-ar". Arabic is
        // there for the right-to-left layout.
        for (const char* mode : {"create", "edit"})
            for (const char* locale : {"en", "ar"})
                QTest::addRow("%s-%s", mode, locale) << mode << locale;
    }
    void pictures()
    {
        QFETCH(QString, mode);
        QFETCH(QString, locale);
        testsupport::World world;
        QVERIFY(world.ready());
        LeadForm* form = mode == QLatin1String("create")
            ? static_cast<LeadForm*>(new LeadsCreateScreen)
            : static_cast<LeadForm*>(new LeadsEditScreen(*world.server().store().find("Leads", "1")));
        auto shown = showLeadForm(form, QSize(1000, 1400), locale);
        QTRY_VERIFY(!form->isLoading());
        QTRY_VERIFY(form->countryBox()->count() > 0);
        // A new lead has neither the business box ticked nor a contact person, so both are added
        // to bring those parts into the picture. The edit picture shows the stored lead as it is.
        if (mode == QLatin1String("create")) {
            form->businessBox()->setChecked(true);
            form->addContactPersonWidget();
        }
        testsupport::settle(200);
        QUENRIDGE_VERIFY_PICTURE(shown.root.get(), "lead-form-" + mode + "-" + locale, form->field("Name"));
    }
};

QUENRIDGE_TEST_MAIN(TestLeadForm)
#include "tst_lead_form.moc"
