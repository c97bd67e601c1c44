// The small screen parts: the bell's badge, the list search box, the avatar, the form field, the empty
// view and the section box.
#include "test_main.h"
#include "screenshot.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/notification/notification_icon_with_count.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "widgets/avatars/animated_avatar.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/typing_limit.h"
#include "widgets/search/search_field_with_filter.h"

#include "core/detach.h"
#include "shared/forms/form_screen.h"
#include "ui/dialogs.h"
#include "ui/navigator.h"

#include "scratch_stores.h"
#include "test_support.h"
#include "ui/root.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

using FilterOption = SearchFieldWithFilter::FilterOption;

// What the list screen received from the search box, call by call.
struct SearchLog {
    // Both lists grow by one entry per call, so the same index in each belongs to the same report.
    QList<boost::json::array> rows;
    QList<bool> searching;

    // The callback keeps a pointer to this log. The log must therefore outlive the search box and
    // stay where it is; the tests declare it first, so it is destroyed last.
    SearchFieldWithFilter::OnSearch callback()
    {
        return [this](const boost::json::array& shown, bool isSearching) {
            rows.append(shown);
            searching.append(isSearching);
        };
    }
};

boost::json::array ticketRows()
{
    // The rows cover the cases of a search by ticket number: "abc" in lower and mixed case, "abc"
    // found in the title alone, no number at all, an integer and a null. A change here shifts the
    // titles expected in several tests.
    return boost::json::array{
        boost::json::object{{"ticket_number", "t-abc-1"}, {"title", "Printer"}},
        boost::json::object{{"ticket_number", "AbC-2"}, {"title", "Router"}},
        boost::json::object{{"ticket_number", "zzz"}, {"title", "abc in title"}},
        boost::json::object{{"title", "no number"}},
        boost::json::object{{"ticket_number", 123}, {"title", "number"}},
        boost::json::object{{"ticket_number", nullptr}, {"title", "null number"}},
    };
}

QStringList titlesOf(const boost::json::array& rows)
{
    QStringList titles;
    // Each row must have a string under "title"; at() and as_string() throw otherwise. The rows of
    // ticketRows keep to this.
    for (const auto& row : rows)
        titles.append(QString::fromStdString(std::string(row.as_object().at("title").as_string())));
    return titles;
}

int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison adds 1 or 0. The narrow limits leave out the half-transparent and
            // blended pixels at smoothed edges, so what counts is solid red.
            count += pixel.alpha() > 200 && pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60;
        }
    return count;
}

} // namespace

class TestFormParts : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchStores> stores;

private slots:
    void initTestCase()
    {
        // Several tests below save the tenant link or build a root, so the stores are opened
        // before the first of them runs and kept until the last is done.
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
    }
    void cleanupTestCase() { stores.reset(); }

    void badgeShowsTheCountUpTo99_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("badge");
        // The limit lies between 99, still shown as a number, and 100, which becomes "99+". A
        // count of 0 gives an empty text, which the test also takes to mean that no badge is
        // painted.
        QTest::newRow("none") << 0 << "";
        QTest::newRow("5") << 5 << "5";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("150") << 150 << "99+";
    }
    void badgeShowsTheCountUpTo99()
    {
        QFETCH(int, count);
        QFETCH(QString, badge);
        QCOMPARE(NotificationIconWithCount::badgeText(count), badge);

        NotificationIconWithCount icon(count);
        const QImage painted = icon.grab().toImage();
        // badgeText alone would not show whether the widget draws anything, so the grabbed picture
        // is searched for the red of the badge. With a count of 0 there must be none.
        QCOMPARE(redPixels(painted) > 0, !badge.isEmpty());
    }

    void searchWithoutFilterOptionsOffersTheInitialKey()
    {
        SearchLog log;
        // With an empty option list the box makes one option from the initial key and uses the key
        // as its label too, which is why the placeholder reads "Search by name...".
        SearchFieldWithFilter search(ticketRows(), {}, QStringLiteral("name"), log.callback());
        QCOMPARE(search.filters().size(), 1);
        QCOMPARE(search.filters().first().key, QStringLiteral("name"));
        QCOMPARE(search.filters().first().label, QStringLiteral("name"));
        auto* menu = search.findChild<QComboBox*>(QStringLiteral("filterMenu"));
        QCOMPARE(menu->count(), 1);
        QCOMPARE(menu->itemText(0), QStringLiteral("name"));
        QCOMPARE(search.findChild<QLineEdit*>(QStringLiteral("searchField"))->placeholderText(), QStringLiteral("Search by name..."));
        QVERIFY(log.rows.isEmpty()); // nothing is reported at start
    }

    void searchOpensWithEveryRowAndClosesUnfiltered()
    {
        SearchLog log;
        SearchFieldWithFilter search(ticketRows(), {{"title", "Title"}}, QStringLiteral("title"), log.callback());
        // isVisible is false for the children of a window not yet shown, so without this call the
        // first check would pass for the wrong reason and the one after the click would fail.
        search.show();
        auto* field = search.findChild<QLineEdit*>(QStringLiteral("searchField"));
        QVERIFY(!field->isVisible());

        search.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
        QVERIFY(search.isSearching());
        QVERIFY(field->isVisible());
        QCOMPARE(log.rows.size(), 1);
        // Opening reports the full list at once, with the flag true, before a letter is typed.
        QCOMPARE(log.rows.last().size(), ticketRows().size());
        QCOMPARE(log.searching.last(), true);

        // keyClicks sends four separate key presses, and the log may grow with each of them. The
        // tests therefore look at the last report and not at the number of reports.
        QTest::keyClicks(field, "rout");
        QCOMPARE(titlesOf(log.rows.last()), QStringList{"Router"});

        search.findChild<QToolButton*>(QStringLiteral("closeButton"))->click();
        QVERIFY(!search.isSearching());
        // Closing drops the filter: the caller gets the untouched rows with the flag false, and
        // the field is emptied so that the next search starts afresh.
        QCOMPARE(log.rows.last(), ticketRows());
        QCOMPARE(log.searching.last(), false);
        QVERIFY(field->text().isEmpty());
    }

    void searchMatchesAnyCaseAndDropsRowsWithoutTheKey()
    {
        SearchLog log;
        const QList<FilterOption> options{{"title", "Title"}, {"ticket_number", "Ticket Number"}};
        SearchFieldWithFilter search(ticketRows(), options, QStringLiteral("ticket_number"), log.callback());
        search.show();
        search.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
        QCOMPARE(log.rows.last().size(), ticketRows().size()); // empty text keeps rows without the key

        auto* field = search.findChild<QLineEdit*>(QStringLiteral("searchField"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by Ticket Number..."));
        // "ABC" matches "t-abc-1" and "AbC-2" whatever their case. The row numbered "zzz" stays
        // out although its title contains "abc", and so do the rows with a missing or null number.
        QTest::keyClicks(field, "ABC");
        QCOMPARE(titlesOf(log.rows.last()), (QStringList{"Printer", "Router"}));
        QCOMPARE(log.searching.last(), true);

        field->clear();
        // The integer 123 is compared as the text "123", so "12" finds it.
        QTest::keyClicks(field, "12");
        QCOMPARE(titlesOf(log.rows.last()), QStringList{"number"}); // an integer is searched as text

        // Another key re-runs the search with the text already typed.
        field->clear();
        QTest::keyClicks(field, "abc");
        auto* menu = search.findChild<QComboBox*>(QStringLiteral("filterMenu"));
        menu->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test sends the signal itself. Index 0 is the "Title" option.
        emit menu->activated(0);
        QCOMPARE(search.selectedFilterKey(), QStringLiteral("title"));
        // The same "abc" now runs against the titles, where one row has it. The two rows matched
        // by number before drop out, so the search starts from the full list and not from the
        // earlier result.
        QCOMPARE(titlesOf(log.rows.last()), QStringList{"abc in title"});
        QCOMPARE(field->placeholderText(), QStringLiteral("Search by Title..."));
        QCOMPARE(field->text(), QStringLiteral("abc"));
    }

    void searchReadsTheRowsLoadedSince()
    {
        SearchLog log;
        // The box opens over an empty list, as it would before the rows have arrived.
        SearchFieldWithFilter search({}, {{"title", "Title"}}, QStringLiteral("title"), log.callback());
        search.show();
        search.findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
        QVERIFY(log.rows.last().empty());
        // The rows come in while the search is open. Typing afterwards must filter these and not
        // the list given to the constructor.
        search.setItems(ticketRows());
        QTest::keyClicks(search.findChild<QLineEdit*>(QStringLiteral("searchField")), "print");
        QCOMPARE(titlesOf(log.rows.last()), QStringList{"Printer"});
    }

    void avatarInitials_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<QString>("initials");
        // The initials are the first letters of the first two words in upper case, so "anna maria
        // smith" gives "AM" and a single word gives one letter.
        QTest::newRow("two words") << std::optional<QString>("jane doe") << "JD";
        QTest::newRow("one word") << std::optional<QString>("bob") << "B";
        QTest::newRow("three words") << std::optional<QString>("anna maria smith") << "AM";
        // An empty name, no name and a name of blanks alone have no word to take a letter from,
        // and share the dash.
        QTest::newRow("empty") << std::optional<QString>("") << "-";
        QTest::newRow("none") << std::optional<QString>() << "-";
        QTest::newRow("blanks only") << std::optional<QString>("   ") << "-";
        // Blanks at the start or in a row must not count as empty words: "  a  b" still gives
        // "AB".
        QTest::newRow("blanks around and between") << std::optional<QString>("  a  b") << "AB";
        QTest::newRow("two blanks in a row") << std::optional<QString>("jane  doe") << "JD";
        QTest::newRow("leading blank, one word") << std::optional<QString>(" bob") << "B";
    }
    void avatarInitials()
    {
        QFETCH(std::optional<QString>, name);
        QFETCH(QString, initials);
        QCOMPARE(AnimatedAvatar::buildAvatarByName(name), initials);
    }

    void avatarLoadsItsPictureFromTheTenantStorage()
    {
        auto server = testsupport::startDevServer();
        QImage red(10, 10, QImage::Format_ARGB32);
        // The picture is made in memory and encoded as PNG, so the avatar has to decode a real
        // image and the test needs no file on disk.
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // The handler holds its own copy of the bytes, so it does not depend on the local variable
        // when a request comes in.
        server->route("GET", "storage/users/jane.png",
                      [png](const devserver::Request&) { return devserver::Response::text(200, png, "image/png"); });
        // The link must be saved before the avatar is made, because its constructor is where the
        // storage address is taken from it. waitFor runs the event loop until the saving is done.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), server->baseUrl(), session::Work::now())));

        AnimatedAvatar avatar(QStringLiteral("jane doe"), QStringLiteral("users/jane.png"));
        QCOMPARE(avatar.storageUrl(), server->baseUrl() + "storage/");
        // The spy hears only signals sent after the constructor has returned, so the picture has
        // to arrive later, in the event loop that wait runs for up to five seconds.
        QSignalSpy loaded(&avatar, &AnimatedAvatar::pictureLoaded);
        QVERIFY(loaded.wait(5000));
        QVERIFY(!avatar.picture().isNull());
        QCOMPARE(server->requestsTo("storage/users/jane.png").size(), 1);

        // The link is read once, when the avatar is made.
        QVERIFY(QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), QStringLiteral("http://other/"), session::Work::now())));
        // A changed link does not touch an avatar that already exists; it keeps the address of the
        // test server.
        QCOMPARE(avatar.storageUrl(), server->baseUrl() + "storage/");
    }

    void avatarGrowsWhilePressed()
    {
        AnimatedAvatar avatar(QStringLiteral("jane doe"));
        avatar.show();
        QTest::mousePress(&avatar, Qt::LeftButton);
        // The scale moves over time, so QTRY_COMPARE keeps the event loop running until the value
        // is reached. A plain comparison right after the press could see the old scale.
        QTRY_COMPARE(avatar.scale(), 1.1);
        QTest::mouseRelease(&avatar, Qt::LeftButton);
        QTRY_COMPARE(avatar.scale(), 1.0);
    }

    // The caller picks the border's colour: the box paints it; the caption stays grey.
    void containerBorderPaintsItsColour()
    {
        // The root is made before the widgets, as the caption's grey is checked below and the look
        // comes from the application's style sheet.
        auto root = testsupport::makeRoot();
        const QColor border(200, 30, 90);
        QFrame card;
        auto* column = new QVBoxLayout(&card);
        auto* box = new CustomContainerBorder(
            {.borderColor = border, .caption = QStringLiteral("Address"), .child = new QLabel(QStringLiteral("inside"))});
        column->addWidget(box);
        card.resize(300, 120);
        card.show();
        // The event loop gets a moment to lay out the card, so that the box has its final size
        // when it is grabbed.
        QTest::qWait(20);
        const QImage picture = box->grab().toImage();
        // The samples lie on the outermost pixels: the middle of the top edge, the middle of the
        // left edge and the bottom right corner. The corner too must have the full colour, so a
        // rounded border would fail.
        QCOMPARE(picture.pixelColor(box->width() / 2, 0), border);
        QCOMPARE(picture.pixelColor(0, box->height() / 2), border);
        QCOMPARE(picture.pixelColor(box->width() - 1, box->height() - 1), border);
        // The third row of pixels must already differ, which keeps the border at two pixels or
        // fewer.
        QVERIFY(picture.pixelColor(box->width() / 2, 2) != border);
        auto* caption = box->findChild<QLabel*>();
        // A style sheet reaches a widget's palette when the widget is polished. Without this call
        // the palette could still hold the default colour.
        caption->ensurePolished();
        QCOMPARE(caption->palette().color(QPalette::WindowText), QColor(ColorManager::material::grey));
    }

    void disabledTextFieldShowsItsTextInTheMainColour()
    {
        auto root = testsupport::makeRoot(); // the look comes from the application's sheet
        CustomTextFormField field({.label = QStringLiteral("Account ID"), .enabled = false});
        field.setText(QStringLiteral("A-17"));
        field.show();
        // A disabled widget takes no key events, so the typed letters must leave the text as it
        // was.
        QTest::keyClicks(field.controller(), "xyz");
        QCOMPARE(field.text(), QStringLiteral("A-17"));
        field.controller()->ensurePolished();
        // The Disabled group is asked for by name because a palette keeps separate colours for
        // disabled widgets, and that is the one this field is drawn with.
        QCOMPARE(field.controller()->palette().color(QPalette::Disabled, QPalette::Text), ColorManager::mainColor);
        // It counts its characters against the limit like any field: the line under the box follows
        // the text's length.
        const auto lineUnderTheBox = [&field] {
            // The strip is the bottom 18 rows of the whole field. Comparing pictures needs no
            // access to the label and still shows whether the line has changed.
            const QImage picture = field.grab().toImage();
            return picture.copy(0, picture.height() - 18, picture.width(), 18);
        };
        const QImage fourCharacters = lineUnderTheBox();
        // The text grows from four characters to six. The box itself lies outside the strip, so a
        // difference there comes from the line below it.
        field.setText(QStringLiteral("A-1789"));
        QVERIFY(lineUnderTheBox() != fourCharacters);
    }

    void textFieldStopsAt255AndValidatesWithTheForm()
    {
        QWidget form;
        // A validator returns the message to show, or nullopt when the text is fine.
        const auto required = [](const QString& text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("Name is required");
            return std::nullopt;
        };
        auto* name = new CustomTextFormField({.label = QStringLiteral("Name"), .validator = required}, &form);
        // The employee form's field is given the same enabled = false, yet the check below expects
        // it to stay enabled: this class does not follow that option.
        auto* email = new employees::CustomTextFormField({.label = QStringLiteral("Email"), .validator = required, .enabled = false},
                                                         &form);
        form.show();
        QVERIFY(email->controller()->isEnabled());                                // the employee form's field is always editable
        QCOMPARE(email->controller()->font().family(), styles::dmSerifDisplay()); // its entries in the serif face
        QCOMPARE(name->controller()->font().family(), styles::dmSansFont(16).family());

        // Both fields are empty, and both must show their message after one call. Stopping at the
        // first failure would leave the second field without its error.
        QVERIFY(!CustomTextFormField::validateForm(&form));
        QCOMPARE(name->errorText(), QStringLiteral("Name is required"));
        QCOMPARE(email->errorText(), QStringLiteral("Name is required"));

        // 300 letters are typed and 255 stay; the rest is dropped without making the field
        // invalid.
        QTest::keyClicks(name->controller(), QString(300, u'x'));
        QCOMPARE(name->text().size(), 255);
        email->setText(QStringLiteral("a@b.c"));
        // With both texts filled in, the second round passes and must also remove the message left
        // by the first.
        QVERIFY(CustomTextFormField::validateForm(&form));
        QVERIFY(name->errorText().isEmpty());
    }

    // The limit is for typing: a longer text set into the field (a stored value, set through the field or
    // its line edit) is shown and read whole; typing cannot make it longer than it was set, and typing into
    // a short text keeps what fits.
    void textFieldKeepsALongerSetTextWhole()
    {
        CustomTextFormField field({.label = QStringLiteral("Notes")});
        field.show();
        // 300 characters, 45 more than typing alone could bring. The two halves differ, so a text
        // cut in the middle would show.
        const QString stored = QString(150, u'a') + QString(150, u'b');
        field.setText(stored);
        QCOMPARE(field.text(), stored);
        // Setting the line edit directly has to work like setText on the field; the text is now
        // 301 characters long.
        field.controller()->setText(stored + u'c');
        QCOMPARE(field.text(), stored + u'c');
        field.controller()->setFocus();
        field.controller()->setCursorPosition(10);
        // At 301 characters there is no room, so both letters are refused and nothing is pushed
        // out at the end to make space.
        QTest::keyClicks(field.controller(), QStringLiteral("zz"));
        QCOMPARE(field.text(), stored + u'c');
        // Deleting still works above the limit. The cursor stands at 10, so the character at index
        // 9 goes and 300 remain.
        QTest::keyClick(field.controller(), Qt::Key_Backspace);
        QCOMPARE(field.text(), stored.left(9) + stored.mid(10) + u'c');
        // The room follows the length that was set, 301, and not 255: the first "z" fills the gap
        // and the second is refused.
        QTest::keyClicks(field.controller(), QStringLiteral("zz"));
        QCOMPARE(field.text(), stored.left(9) + u'z' + stored.mid(10) + u'c');
        // A shorter text set later brings the usual limit back. From 250 characters there is room
        // for five, so of the ten digits "01234" stays, at the front where it was typed.
        field.setText(QString(250, u'x'));
        field.controller()->setCursorPosition(0);
        QTest::keyClicks(field.controller(), QStringLiteral("0123456789"));
        QCOMPARE(field.text(), QStringLiteral("01234") + QString(250, u'x'));
    }

    // What typing or a paste brings past the limit is taken back before anyone hears of it: a listener
    // connected before the limit and one connected after hear, on textEdited and textChanged alike, only
    // texts the field shows, the last of them the text it keeps. The cut keeps whole characters (a
    // surrogate pair, an emoji sequence, a letter with its marks), and undo then takes the edit back
    // whole. Each key types one character, an emoji sequence as one (as an emoji picker does).
    void typingLimitTellsOnlyWhatTheFieldShows_data()
    {
        QTest::addColumn<QString>("start");
        // -1 stands for the whole text being selected, so that the typed or pasted text replaces
        // it; other values place the cursor.
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        const QString a250(250, u'a');
        const QString stored = QString(150, u's') + QString(150, u't');
        QTest::newRow("typed past the limit") << QString() << 0 << QString(260, u'x') << QString() << QString(255, u'x');
        QTest::newRow("pasted over the whole text") << a250 << -1 << QString() << QString(300, u'p') << QString(255, u'p');
        // 250 characters leave room for five. What is cut is the end of the pasted text and not
        // the end of the field, so the letters after the cursor survive.
        QTest::newRow("pasted inside") << a250 << 10 << QString() << QStringLiteral("0123456789")
                                       << a250.left(10) + QStringLiteral("01234") + a250.mid(10);
        // The stored text of 300 characters is past 255 already, so typing and pasting without a
        // selection add nothing to it.
        QTest::newRow("typed into a longer stored text") << stored << 300 << QStringLiteral("xyz") << QString() << stored;
        QTest::newRow("pasted into a longer stored text") << stored << 0 << QString() << QStringLiteral("xyz") << stored;

        const QString a254(254, u'a');
        // Lengths are counted in UTF-16 units as QString does: this emoji takes 2, the thumb with
        // its skin tone 4, the family 8, the flag 4, the accented letter 2 and the Arabic letter
        // with its marks 3.
        const QString emoji = QStringLiteral("\U0001F600");
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");                        // with a skin tone
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // joined by ZWJ
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
        const QString accented = QStringLiteral("e\u0301");
        const QString arabic = QStringLiteral("\u0628\u0650\u0651"); // a letter with two marks
        // One place is free and the emoji needs two. Half a surrogate pair would be an invalid
        // character, so nothing is added.
        QTest::newRow("an emoji typed across the limit") << a254 << 254 << emoji + emoji << QString() << a254;
        QTest::newRow("an emoji sequence typed across the limit") << a250 << 250 << thumb + thumb << QString() << a250 + thumb;
        // Of the five free places two emoji use four. The fifth stays empty, as a third emoji
        // would end at 256.
        QTest::newRow("emoji pasted across the limit") << a250 << 250 << QString() << emoji.repeated(5) << a250 + emoji.repeated(2);
        // The family needs eight units with five free. It is left out as a whole and not shortened
        // to its first person, although that would fit.
        QTest::newRow("an emoji sequence pasted across the limit") << a250 << 250 << QString() << family << a250;
        QTest::newRow("flags pasted across the limit") << a250 << 250 << QString() << flag.repeated(3) << a250 + flag;
        QTest::newRow("marked letters pasted across the limit")
            << a250 << 250 << QString() << accented.repeated(3) << a250 + accented.repeated(2);
        // One letter with both marks takes the text to 253 and a second would take it to 256.
        // Cutting by units would leave a letter without one of its marks.
        QTest::newRow("Arabic pasted inside") << a250 << 10 << QString() << arabic.repeated(3) << a250.left(10) + arabic + a250.mid(10);
        // Replacing a selected text of 300 characters may fill those 300 again. "x" and 149 emoji
        // make 299, and one more emoji would make 301.
        QTest::newRow("emoji pasted over a longer stored text")
            << stored << -1 << QString() << u'x' + emoji.repeated(200) << u'x' + emoji.repeated(149);
    }
    void typingLimitTellsOnlyWhatTheFieldShows()
    {
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QLineEdit edit;
        edit.setText(start);
        QStringList heard;
        // It starts as the initial text, so the rows in which nothing is kept also pass the final
        // comparison when no signal is sent.
        QString lastHeard = start;
        const auto listen = [&] {
            for (auto signal : {&QLineEdit::textChanged, &QLineEdit::textEdited})
                connect(&edit, signal, &edit, [&](const QString& text) {
                    // The signal's text is compared with what the field shows at that very moment.
                    // A listener told of a text that is cut afterwards would leave an entry here.
                    if (text != edit.text())
                        heard << QStringLiteral("told of %1 characters while it shows %2").arg(text.size()).arg(edit.text().size());
                    lastHeard = text;
                });
        };
        // Qt calls slots in the order they were connected. A limit that merely corrected the text
        // in a slot of its own would come too late for these first listeners, so they are the
        // stricter half of the test.
        listen(); // before the limit
        limitTyping(&edit, 255);
        listen(); // after it
        edit.show();
        if (cursor < 0)
            edit.selectAll();
        else
            edit.setCursorPosition(cursor);
        // The text is split into graphemes, so a joined family or a flag arrives as one key event.
        // Split by QChar, a surrogate pair would come in two halves.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, typed);
        // toNextBoundary returns -1 at the end and also for an empty text, so the rows that only
        // paste send no key here.
        for (qsizetype at = 0, next; (next = characters.toNextBoundary()) > 0; at = next)
            QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, typed.mid(at, next - at), Qt::NoModifier);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(&edit, QKeySequence::Paste);
        }
        QCOMPARE(edit.text(), kept);
        QCOMPARE(heard, QStringList());
        QCOMPARE(lastHeard, kept);
        // One undo must lead back to the start. If the cut were an editing step of its own, the
        // first undo would merely bring back the text that was too long.
        QTest::keySequence(&edit, QKeySequence::Undo);
        QCOMPARE(edit.text(), start);
        QCOMPARE(heard, QStringList());
    }

    // The date picker's month arrows say what they do, and do it.
    void datePickerArrowsSayWhatTheyDo()
    {
        auto root = testsupport::makeRoot(QSize(800, 700));
        auto* home = new QWidget;
        root->setHome(home);
        // The widget is passed as a parameter because a coroutine copies its parameters into its
        // own frame. The lambda object is gone after this statement, so a capture would dangle
        // once the coroutine resumes.
        detach([](QWidget* context) -> QCoro::Task<> {
            ui::DatePick pick;
            pick.shown = QDateTime(QDate(2026, 6, 15), QTime(12, 0));
            co_await ui::pickDate(context, pick);
        }(home));
        QCalendarWidget* calendar = nullptr;
        // The picker opens from the coroutine, so the search is repeated until the calendar
        // exists. The extra brackets mark the assignment inside the condition as intended.
        QTRY_VERIFY((calendar = root->findChild<QCalendarWidget*>(QStringLiteral("datePicker"))));
        // These are the object names Qt itself gives to the arrows inside QCalendarWidget; there
        // is no public function that returns them.
        auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
        auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        QVERIFY(previous && next);
        QCOMPARE(previous->accessibleName(), QStringLiteral("Previous month"));
        QCOMPARE(next->accessibleName(), QStringLiteral("Next month"));
        // The calendar opens on June: one step forward gives 7, and two steps back from there give
        // 5.
        next->click();
        QCOMPARE(calendar->monthShown(), 7);
        previous->click();
        previous->click();
        QCOMPARE(calendar->monthShown(), 5);
        // The coroutine was started with home as its context, so the popup is closed here while
        // root and home still exist.
        ui::closePopup(calendar);
        testsupport::settle();
    }

    void emptyViewNamesTheListInRed()
    {
        // The name is given as "Tickets"; the view writes it in lower case in the sentence and in
        // capitals on the button.
        MessageNoDataScreen withButton({.imagePath = QStringLiteral("assets/icons/add-plus.svg"),
                                        .entityName = QStringLiteral("Tickets"),
                                        .addScreenBuilder = [] { return new QWidget; },
                                        .showAddButton = true});
        QTextDocument message;
        // The label's text is HTML. Parsing it into a document allows the plain words and the
        // colour of each part to be checked without comparing tags.
        message.setHtml(withButton.messageLabel()->text());
        QCOMPARE(message.toPlainText(), QStringLiteral("You have no tickets yet."));
        // find returns a cursor with the match selected, and charFormat describes the character
        // just before its position, here the last letter of the word.
        QTextCursor name = message.find(QStringLiteral("tickets"));
        QCOMPARE(name.charFormat().foreground().color(), ColorManager::red);
        QVERIFY(message.find(QStringLiteral("You have no ")).charFormat().foreground().color() != ColorManager::red);
        QCOMPARE(withButton.addButton()->text(), QStringLiteral("NEW TICKETS"));
        const auto labels = withButton.findChildren<QLabel*>();
        QVERIFY(
            std::any_of(labels.begin(), labels.end(), [](QLabel* label) { return label->text() == QStringLiteral("Get started now"); }));

        MessageNoDataScreen withoutButton(
            {.imagePath = QStringLiteral("assets/icons/add-plus.svg"), .entityName = QStringLiteral("Notifications")});
        // showAddButton is not set here, so there is no button and the accessor gives null; a
        // caller has to check before using it.
        QCOMPARE(withoutButton.addButton(), nullptr);
        QCOMPARE(withoutButton.findChildren<QLabel*>().size(), 2); // the icon and the line
    }
};

QUENRIDGE_TEST_MAIN(TestFormParts)
#include "tst_form_parts.moc"
