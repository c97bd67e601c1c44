/*
 * Checks the shared buttons, form field, divider and busy panels, and the toast and message bar of
 * a root, by building them and reading back text, size, state and painted colours. Tests of
 * toasts, bars, the divider and colours make a root window first, and the rest work on widgets
 * that are never shown. A slot ending in _data fills a table, and Qt Test runs the slot of the
 * same name once for each row. The class keeps no fields: each test builds what it needs and drops
 * it at the end, so the tests don't depend on their order.
 */
#include "test_main.h"
#include "screenshot.h"

#include "shared/components/components.h"
#include "ui/message_bar.h"
#include "ui/root.h"
#include "ui/toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using testsupport::makeRoot;
using testsupport::settle;

class TestComponents : public QObject {
    Q_OBJECT
private slots:
    void defaultButtonLabel_data()
    {
        // Column names and types have to match the QFETCH lines of the test, which look the values
        // up by name.
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("shown");
        QTest::newRow("capitals by default") << true << "SAVE CHANGES";
        QTest::newRow("as given") << false << "Save changes";
    }
    void defaultButtonLabel()
    {
        QFETCH(bool, upper);
        QFETCH(QString, shown);
        // Declared before the button, so the counter its callback holds by reference outlives it.
        int taps = 0;
        std::unique_ptr<QPushButton> button(
            components::defaultButton([&taps] { ++taps; }, QStringLiteral("Save changes"), {.isUpperCase = upper}));
        QCOMPARE(button->text(), shown);
        QCOMPARE(button->height(), 50);
        button->click();
        QCOMPARE(taps, 1);
    }

    void defaultButtonHonoursWidthAndHeight()
    {
        std::unique_ptr<QPushButton> button(components::defaultButton({}, QStringLiteral("Go"), {.weight = 120, .height = 40}));
        // Equal minimum and maximum widths mean the width is fixed: a layout can neither stretch
        // nor squeeze the button.
        QCOMPARE(button->minimumWidth(), 120);
        QCOMPARE(button->maximumWidth(), 120);
        QCOMPARE(button->height(), 40);
        button->click(); // no callback: nothing happens
    }

    void formFieldValidatesAndSubmits()
    {
        QString submitted;
        components::DefaultFormFieldOptions options;
        options.label = QStringLiteral("Password");
        options.isPassword = true;
        // An empty optional means the text passes; a string is the error to show under the field.
        options.validate = [](const QString& text) -> std::optional<QString> {
            if (text.isEmpty())
                return QStringLiteral("Password must not be empty");
            return std::nullopt;
        };
        options.onSubmit = [&submitted](const QString& text) { submitted = text; };
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* field = components::defaultFormField(options);
        // The layout makes the form the field's parent, so the field goes with the form on the
        // stack and needs no delete.
        layout->addWidget(field);
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        // The form is never shown, so isVisible() would be false whatever the button's state;
        // isVisibleTo() asks whether it would show along with the field.
        QVERIFY(!field->suffixButton()->isVisibleTo(field));

        // Validated before anything is typed, so the empty text fails and the message has to land
        // on the field. The second call, after "secret" is typed, must pass and leave no message
        // behind.
        QVERIFY(!components::validateForm(&form));
        QCOMPARE(field->errorText(), QStringLiteral("Password must not be empty"));
        QTest::keyClicks(field->lineEdit(), QStringLiteral("secret"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, QStringLiteral("secret"));
        QVERIFY(components::validateForm(&form));
        QVERIFY(field->errorText().isEmpty());
    }

    void dividerIndentsTheStartEdge_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("lineX");
        // The line is 380 wide in a divider of 400, so 20 pixels stay free on the side where
        // reading starts: x runs from 20 to 399 for English and from 0 to 379 for Arabic.
        QTest::newRow("left to right") << "en" << 20;
        QTest::newRow("right to left") << "ar" << 0;
    }
    void dividerIndentsTheStartEdge()
    {
        QFETCH(QString, locale);
        QFETCH(int, lineX);
        auto root = makeRoot(QSize(400, 300), locale);
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        // Without this the style's own margins would make the divider narrower than the 400 pixels
        // checked below.
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* divider = components::myDivider();
        layout->addWidget(divider);
        layout->addStretch();
        root->setHome(page);
        // Sizes and positions are read only after the pending layout work has run.
        settle();
        const QWidget* line = divider->findChild<QWidget*>(QStringLiteral("myDividerLine"));
        QCOMPARE(divider->height(), 1);
        QCOMPARE(divider->width(), 400);
        QCOMPARE(line->x(), lineX);
        QCOMPARE(line->width(), 380);
    }

    void toastShowsAndGoes()
    {
        auto root = makeRoot(QSize(600, 400));
        // No root is passed here, yet the toast must turn up on the one just made.
        components::displayToast(QStringLiteral("Login failed"), components::ToastStates::ERROR);
        QVERIFY(root->toast()->isShowing());
        QCOMPARE(root->toast()->text(), QStringLiteral("Login failed"));
        // bottom() is the last row inside the rectangle, so 399 still fits a window of 400.
        // Together with the next check this puts the toast wholly inside the lower half.
        QVERIFY(root->toast()->geometry().bottom() < 400);
        QVERIFY(root->toast()->y() > 200);
        QCOMPARE(components::chooseToastColor(components::ToastStates::SUCCESS), ColorManager::material::green);
        QCOMPARE(components::chooseToastColor(components::ToastStates::ERROR), ColorManager::material::red);
        // A second toast replaces the one on show at once, where message bars queue instead.
        components::displayToast(QStringLiteral("Welcome"), components::ToastStates::SUCCESS);
        QCOMPARE(root->toast()->text(), QStringLiteral("Welcome"));
        // A life of 20 ms lets the polling check below see the toast go by itself without a long
        // wait.
        ui::showToast(QStringLiteral("brief"),
                      {.background = Qt::black, .textColor = Qt::white, .duration = std::chrono::milliseconds(20)});
        QTRY_VERIFY(!root->toast()->isShowing());
    }

    // A toast of any size takes a few lines of the window, cut with "…", and costs what it shows.
    void toastTakesAFewLines_data()
    {
        QTest::addColumn<QString>("text");
        QString words;
        // Doubles as a check on cost: laying out the whole of some two million characters would
        // make this row very slow.
        while (words.size() < 2 * 1024 * 1024)
            words += QStringLiteral("Login successful! Welcome a user with a long name. ");
        QTest::newRow("5,000 characters of words") << words.left(5000);
        QTest::newRow("2 MB of words") << words;
        // With no space to wrap at, the text has to be broken inside the word.
        QTest::newRow("5,000 without a space") << QString(5000, u'W');
        // Here the number of lines is the limit, not their width: 500 lines of four letters each.
        QTest::newRow("many short lines") << QStringLiteral("line\n").repeated(500);
    }
    void toastTakesAFewLines()
    {
        QFETCH(QString, text);
        auto root = makeRoot(QSize(900, 900));
        components::displayToast(text, components::ToastStates::SUCCESS);
        QVERIFY(root->toast()->isShowing());
        const QString shown = root->toast()->text();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown.right(40)));
        // Line breaks are part of the text read back, so fewer than 4 of them means four lines at
        // most.
        QVERIFY(shown.count(u'\n') < 4);
        QVERIFY(shown.size() < 400);
        QVERIFY2(root->toast()->height() <= 900 / 3, qPrintable(QString::number(root->toast()->height())));
        QVERIFY(root->toast()->width() <= 900);
        // A screen reader gets the cut text, not the megabytes that were passed in.
        QCOMPARE(root->toast()->accessibleName(), shown);
    }

    void messageBarsWaitTheirTurn()
    {
        auto root = makeRoot(QSize(600, 400));
        auto* bar = root->messageBar();
        // The first bar leaves after 40 ms. The second has 30 seconds, so when it disappears
        // below, the close button did it and not its timer.
        ui::showSnackBar(root.get(), {.text = QStringLiteral("first"), .duration = std::chrono::milliseconds(40)});
        ui::showSnackBar(root.get(), {.text = QStringLiteral("second"), .duration = std::chrono::seconds(30), .showCloseIcon = true});
        QCOMPARE(bar->currentText(), QStringLiteral("first"));
        // Counts the bars still queued, without the one on show.
        QCOMPARE(bar->waiting(), 1);
        // Read with no settle() before it, so the bar has to be placed during the call itself. Row
        // 399 is the last of a window 400 high.
        QCOMPARE(bar->geometry().bottom(), 399);
        QCOMPARE(bar->width(), 600);
        QTRY_COMPARE(bar->currentText(), QStringLiteral("second"));
        auto* close = bar->findChild<QToolButton*>(QStringLiteral("messageBarClose"));
        QVERIFY(close->isVisible());
        close->click();
        QVERIFY(!bar->isShowing());
    }

    void floatingBarKeepsClearOfTheEdges()
    {
        auto root = makeRoot(QSize(600, 400));
        ui::showSnackBar(root.get(), {.text = QStringLiteral("Created successfully"), .floating = true, .rounded = true});
        const QRect geometry = root->messageBar()->geometry();
        QCOMPARE(geometry.left(), 15);
        // right() and bottom() name the last pixel inside. A right of 584 leaves columns 585 to
        // 599 free, 15 as on the left, and a bottom of 389 leaves 10 rows.
        QCOMPARE(geometry.right(), 600 - 16);
        QCOMPARE(geometry.bottom(), 400 - 11);
    }

    // Whatever text a bar is given, it takes a few lines at most and never more than half the window, is
    // ready at once (the text is laid out only as far as it is shown), and shows the text from its
    // beginning, cut at the end of its last line with "…"; a text that fits is shown as given.
    void barKeepsToAFewLines_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QString words;
        while (words.size() < 2 * 1024 * 1024)
            words += QStringLiteral("The customer could not be saved because the record was changed. ");
        const QString lines = QStringLiteral("A line of its own.\n").repeated(1000);
        const QString arabic = QStringLiteral("تعذّر حفظ العميل. ").repeated(2000);
        // Short enough to fit even the 400-pixel window, so it must come back exactly as given,
        // with no line break or "…" put in.
        const QString cutShort = QStringLiteral(
            "Failed to create Note: The server ran into a problem (error 500). Please try again later.");
        for (const QSize window : {QSize(900, 900), QSize(400, 300)}) {
            for (const bool floating : {false, true}) {
                // Returns a pointer because a deduced return type would drop the reference addRow
                // gives and try to copy a QTestData, which can't be copied.
                const auto row = [&](const char* name) {
                    return &QTest::addRow("%dx%d %s: %s", window.width(), window.height(), floating ? "floating" : "full", name);
                };
                *row("short") << window << floating << cutShort << false;
                *row("5,000 characters") << window << floating << words.left(5000) << true;
                *row("2 MB of words") << window << floating << words << true;
                *row("2 MB without a space") << window << floating << QString(2 * 1024 * 1024, u'x') << true;
                *row("1,000 line breaks") << window << floating << lines << true;
                *row("Arabic") << window << floating << arabic << true;
            }
        }
    }
    void barKeepsToAFewLines()
    {
        QFETCH(QSize, window);
        QFETCH(bool, floating);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        auto root = makeRoot(window);
        auto* bar = root->messageBar();
        // The close icon takes width from the text, so the lines are measured with less room than
        // the whole bar.
        ui::showSnackBar(root.get(), {.text = text, .floating = floating, .showCloseIcon = true});
        settle();
        const int lineHeight = bar->findChild<QLabel*>(QStringLiteral("messageBarText"))->fontMetrics().lineSpacing();
        QVERIFY2(bar->height() <= window.height() / 2, qPrintable(QString::number(bar->height())));
        // Both limits hold, and the smaller one decides. With a line spacing of 16, six lines and
        // 28 pixels around them come to 124, below the 150 that half of a 300-pixel window allows.
        QVERIFY2(bar->height() <= 6 * lineHeight + 28, qPrintable(QString::number(bar->height())));
        QVERIFY(bar->geometry().bottom() < window.height());
        const QString shown = bar->currentText();
        QCOMPARE(bar->accessibleName(), shown);
        if (!cut) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(shown.size() < 3000);
        // The lines shown are the text's own beginning, one after the other.
        QString beginning = shown.chopped(1);
        // The breaks between shown lines come from the layout and need not be in the given text,
        // so they are taken out before comparing.
        beginning.remove(QLatin1Char('\n'));
        beginning.remove(QChar(0x200D)); // a letter cut short keeps its joining form
        // Twice the length leaves enough to compare once spaces and breaks are removed, without
        // working through 2 MB. It is measured while the shown text still has its spaces, so the
        // next lines must keep their order. Spaces go from both sides, so one dropped at a line
        // end makes no difference.
        QString given = text.left(beginning.size() * 2);
        given.remove(QLatin1Char(' '));
        given.remove(QLatin1Char('\n'));
        beginning.remove(QLatin1Char(' '));
        QVERIFY2(given.startsWith(beginning), qPrintable(shown.left(200)));
        QVERIFY(beginning.size() > 40); // the lines are filled, not cut to nothing
    }

    // Colours the caller picks are painted, not looked up in the application's sheet.
    void callerColoursArePainted()
    {
        auto root = makeRoot(QSize(600, 400));
        const QColor ground(200, 30, 90);
        const QColor ink(250, 240, 10);

        ui::showSnackBar(root.get(), {.text = QStringLiteral("Saved"), .background = ground, .textColor = ink});
        settle();
        auto* bar = root->messageBar();
        // Sampled near the left edge at mid height, where the background should show and not the
        // letters.
        QCOMPARE(bar->grab().toImage().pixelColor(4, bar->height() / 2), ground);
        auto* barText = bar->findChild<QLabel*>(QStringLiteral("messageBarText"));
        // Polishing is when a style sheet puts its colours into the palette, so a sheet that
        // overrode the caller's ink would show here.
        barText->ensurePolished();
        QCOMPARE(barText->palette().color(QPalette::WindowText), ink);

        ui::showToast(QStringLiteral("Welcome"), {.background = ground, .textColor = ink});
        settle();
        auto* toast = root->toast();
        // The middle of the top edge is clear of the corners and above the text.
        QCOMPARE(toast->grab().toImage().pixelColor(toast->width() / 2, 2), ground);
        auto* toastText = toast->findChild<QLabel*>(QStringLiteral("toastText"));
        toastText->ensurePolished();
        QCOMPARE(toastText->palette().color(QPalette::WindowText), ink);

        auto* button = components::defaultButton({}, QStringLiteral("Go"), {.color = ink});
        // The root now owns the button. setParent() also hides a widget, so show() is needed, and
        // with no layout around it the size is set by hand.
        button->setParent(root.get());
        button->resize(200, 50);
        button->show();
        settle();
        QCOMPARE(button->grab().toImage().pixelColor(button->width() / 2, 6), ink);
    }

    void busyPanels()
    {
        std::unique_ptr<QWidget> panel(components::rateLimitDialog(nullptr));
        QStringList texts;
        for (auto* label : panel->findChildren<QLabel*>())
            texts << label->text();
        // Only asks that these texts are among the labels; the customer panel below must have
        // exactly these two, in this order, and no button.
        QVERIFY(texts.contains(QStringLiteral("Sorry, The server is busy")));
        QVERIFY(texts.contains(QStringLiteral("Please try again later few minutes.")));
        QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("backToDashboard")));

        std::unique_ptr<QWidget> notice(components::rateLimitDialogForCustomerDetails());
        texts.clear();
        // Labels without text are skipped so that the exact comparison sees the wording alone.
        for (auto* label : notice->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        QCOMPARE(texts, QStringList({"Sorry, The server is busy", "Please try again later few minutes."}));
        QVERIFY(notice->findChildren<QPushButton*>().isEmpty());
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class, as the line
// below does.
QUENRIDGE_TEST_MAIN(TestComponents)
#include "tst_ui_components.moc"
