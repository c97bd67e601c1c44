/*
 * Checks the single-choice drop-down and its selection dialog against one fixed list with a
 * repeated id, a numeric id and names in mixed case. The box is tested first as a bare widget, for
 * its text, accessibility and colour. The dialog tests need a root with a home screen. They start
 * the answer task and then act on the topmost popup, as a user would by typing, clicking or
 * pressing Escape. The answer arrives after the popup closes, so they wait for it before they
 * finish.
 */
#include "test_main.h"
#include "screenshot.h"

#include "core/json.h"
#include "shared/components/dropdowns.h"
#include "ui/navigator.h"
#include "ui/root.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using testsupport::makeRoot;
using testsupport::settle;

namespace {
// Tests count on this order: the first "2" is bob, in row 1, and the second is in row 3. Carol's
// id is a JSON number while the others are strings.
boost::json::array items()
{
    return json::parse(std::string_view(R"([
        {"id": "1", "name": "Alice"},
        {"id": "2", "name": "bob"},
        {"id": "3", "name": "BOBBY"},
        {"id": "2", "name": "Bob twin"},
        {"id": 4, "name": "Carol"}
    ])"))
        ->as_array();
}

// An empty id can mean either "no answer yet" or "closed without a choice", and done tells the two
// apart.
struct Chosen {
    bool done = false;
    std::optional<QString> id;
};

// Both arguments are taken by value, so the coroutine keeps the task and the result alive while it
// is suspended. Callers drop the returned task and the coroutine runs on by itself.
QCoro::Task<> record(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Chosen> chosen)
{
    chosen->id = co_await task;
    // Set last, so a test that waits for done finds id already stored.
    chosen->done = true;
}

// Returns null both when no popup is open and when the top popup holds no list of that name.
QListView* openList(ui::Root* root)
{
    QWidget* layer = root->navigator()->topPopup();
    return layer ? layer->findChild<QListView*>(QStringLiteral("singleSelectionList")) : nullptr;
}

// Reads the view's own model, so after a search it gives the rows that are left, in display order.
QStringList shownNames(QListView* list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names << list->model()->index(row, 0).data().toString();
    return names;
}
} // namespace

class TestDropdown : public QObject {
    Q_OBJECT
private slots:
    void boxText_data()
    {
        // A QVariant column lets an invalid value stand for "no id at all", apart from an id such
        // as "99" that matches nothing.
        QTest::addColumn<QVariant>("selected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("no value") << QVariant() << "Select Employee" << false;
        QTest::newRow("id matches nothing") << QVariant("99") << "Select Employee" << false;
        QTest::newRow("chosen") << QVariant("1") << "Alice" << true;
        QTest::newRow("several with the id: the first") << QVariant("2") << "bob" << true;
        QTest::newRow("integer id compared as text") << QVariant("4") << "Carol" << true;
    }
    void boxText()
    {
        QFETCH(QVariant, selected);
        QFETCH(QString, text);
        QFETCH(bool, chosen);
        std::optional<QString> id;
        if (selected.isValid())
            id = selected.toString();
        std::unique_ptr<QWidget> box(constants::buildSingleDropdown(nullptr, items(), QStringLiteral("Employee"), {}, id));
        auto* button = qobject_cast<QPushButton*>(box.get());
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        // Read as a drop-down named by its label, with what it shows as its value.
        QCOMPARE(button->accessibleName(), QStringLiteral("Employee"));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        QCOMPARE(face->role(), QAccessible::ComboBox);
        QCOMPARE(face->text(QAccessible::Value), text);
        // The muted colour of the empty box against the black of a chosen name.
        box->resize(300, 52);
        QImage image(box->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        box->render(&image);
        // Grey values run from 0 for black to 255 for white, so on the white image the minimum is
        // the darkest thing drawn. Below 40 counts as the black of a chosen name, and the muted
        // text must stay at 40 or above.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 50; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        QCOMPARE(darkest < 40, chosen);
    }

    void searchFiltersIgnoringCase_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("lower case") << "bob" << QStringList{"bob", "BOBBY", "Bob twin"};
        QTest::newRow("upper case") << "BOB" << QStringList{"bob", "BOBBY", "Bob twin"};
        QTest::newRow("nothing matches") << "zed" << QStringList{};
        QTest::newRow("cleared") << "" << QStringList{"Alice", "bob", "BOBBY", "Bob twin", "Carol"};
    }
    void searchFiltersIgnoringCase()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        auto root = makeRoot(QSize(900, 700));
        root->setHome(new QWidget);
        auto chosen = std::make_shared<Chosen>();
        record(constants::showSingleSelectionDialog(root->navigator(), items(), QStringLiteral("2"), QStringLiteral("Owner")), chosen);
        // No event loop turn passes between the call and this lookup, so the dialog has to open
        // before showSingleSelectionDialog first suspends.
        QListView* list = openList(root.get());
        QVERIFY(list);
        QCOMPARE(list->height(), 300);
        auto* search = root->navigator()->topPopup()->findChild<QLineEdit*>(QStringLiteral("singleSelectionSearch"));
        QCOMPARE(search->placeholderText(), QStringLiteral("Search..."));
        // Emptying the list first gives the "cleared" row a meaning: all five names must come back
        // after a search that hid them.
        QTest::keyClicks(search, QStringLiteral("zz"));
        QCOMPARE(shownNames(list), QStringList());
        search->clear();
        QTest::keyClicks(search, query);
        QCOMPARE(shownNames(list), names);
        // Closing the popup lets the waiting coroutine finish while the root still exists.
        root->navigator()->pop();
        QTRY_VERIFY(chosen->done);
    }

    void everyItemWithTheSelectedIdIsMarked()
    {
        auto root = makeRoot(QSize(900, 700));
        root->setHome(new QWidget);
        auto chosen = std::make_shared<Chosen>();
        record(constants::showSingleSelectionDialog(root->navigator(), items(), QStringLiteral("2"), QStringLiteral("Owner")), chosen);
        QListView* list = openList(root.get());
        QList<bool> marked;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            marked << list->model()->index(row, 0).data(Qt::UserRole + 1).toBool();
        // The ids in row order are 1, 2, 3, 2, 4, so selecting "2" marks rows 1 and 3.
        QCOMPARE(marked, QList<bool>({false, true, false, true, false}));
        root->navigator()->pop();
        QTRY_VERIFY(chosen->done);
    }

    void tappingARowAnswersItsId()
    {
        auto root = makeRoot(QSize(900, 700));
        root->setHome(new QWidget);
        auto chosen = std::make_shared<Chosen>();
        record(constants::showSingleSelectionDialog(root->navigator(), items(), std::nullopt, QStringLiteral("Owner")), chosen);
        settle();
        QListView* list = openList(root.get());
        // Row 4 is Carol. Her id is the number 4, and the answer below must be the text "4".
        const QRect row = list->visualRect(list->model()->index(4, 0));
        // visualRect is in viewport coordinates, and item views take their mouse input through the
        // viewport.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(chosen->done);
        QCOMPARE(chosen->id, std::optional<QString>(QStringLiteral("4")));
        QCOMPARE(root->navigator()->popupCount(), 0);
    }

    void dismissingCallsBackWithNoValue()
    {
        auto root = makeRoot(QSize(900, 700));
        auto* page = new QWidget;
        root->setHome(page);
        int calls = 0;
        // Starts with a value, so an empty result at the end can only have come from the callback.
        std::optional<QString> received = QStringLiteral("untouched");
        QWidget* box = constants::buildSingleDropdown(
            page, items(), QStringLiteral("Employee"),
            [&](std::optional<QString> id) {
                ++calls;
                received = id;
            },
            QStringLiteral("1"));
        box->setParent(page);
        box->setGeometry(10, 10, 300, 52);
        // setParent hides a widget, and a child added to a visible page stays hidden until shown.
        box->show();
        QTest::mouseClick(box, Qt::LeftButton);
        QWidget* layer = root->navigator()->topPopup();
        QVERIFY(layer);
        // The key goes to the focused widget inside the popup, or to the popup layer if nothing in
        // it has focus.
        QTest::keyClick(layer->focusWidget() ? layer->focusWidget() : layer, Qt::Key_Escape);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(received, std::nullopt);
    }
};

QUENRIDGE_TEST_MAIN(TestDropdown)
#include "tst_ui_dropdown.moc"
