// Saved then shown: every form that leads to a details screen, reached as a user reaches it (a list of
// the route registry, a tap on its first record, the details' edit action), saved unchanged three times:
// once with a reply that carries the stored record under "data", then twice with a reply without it.
// The details that follow show the same either way, and each edit from them sends what the first stored.
// Then each such record on no cached page: one field edited shows at once, and the edit of another
// field that follows sends the first one's change back.
#include "test_main.h"
#include "Api/api_types.h"
#include "core/detach.h"
#include "shared/local/hive_service.h"
#include "shared/forms/form_screen.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "widgets/drawer/cubit_app_scope.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/text_custom_field.h"

#include "screen_walk.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTextEdit>

namespace {

// Where the edit forms write.
const QStringList editPaths = {"api/edit", "api/editNote", "api/update", "api/create", "api/addNote"};

// Drops the stored record from a write's reply: {"status", "message"} is all that comes back.
void withoutRecord(devserver::Response& reply)
{
    auto answer = json::parse(reply.body.toStdString());
    if (!answer || !answer->is_object())
        return;
    answer->as_object().erase("data");
    reply.body = QByteArray::fromStdString(json::serialize(*answer));
}

// Fills what a seeded record leaves empty and the form requires: texts by their names, drop-downs with
// their first choice. A record saved once holds them, so a later edit fills nothing.
void fillEmpty(QWidget* form)
{
    for (auto* field : form->findChildren<CustomTextFormField*>())
        if (field->text().isEmpty() && field->controller()->isEnabled() && !field->controller()->isReadOnly())
            field->setText(screenwalk::validValueFor(field->controller()->accessibleName()));
    for (auto* edit : form->findChildren<QPlainTextEdit*>())
        if (edit->toPlainText().isEmpty() && !edit->isReadOnly())
            edit->setPlainText(QStringLiteral("Walk"));
    for (auto* edit : form->findChildren<QTextEdit*>())
        if (edit->toPlainText().isEmpty() && !edit->isReadOnly())
            edit->setPlainText(QStringLiteral("Walk"));
    for (auto* box : form->findChildren<QComboBox*>())
        if (box->currentIndex() < 0 && box->count() > 0 && box->isEnabled()) {
            box->setCurrentIndex(0);
            emit box->activated(0);
        }
}

// The texts a screen shows, in order; a time of day (the record's last change moves with every save)
// stands as "<time>".
QStringList shownTexts(QWidget* screen)
{
    static const QRegularExpression time(QStringLiteral("\\d{1,2}:\\d{2}(:\\d{2})?( ?[AaPp][Mm])?"));
    QStringList texts;
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (label->isVisibleTo(screen) && !label->text().isEmpty())
            texts << QString(label->text()).replace(time, QStringLiteral("<time>"));
    return texts;
}

// The lines where two lists of texts part.
QString difference(const QStringList& was, const QStringList& is)
{
    QStringList lines;
    for (qsizetype i = 0; i < std::max(was.size(), is.size()); ++i)
        if (was.value(i) != is.value(i))
            lines << QStringLiteral("  %1 -> %2").arg(was.value(i, QStringLiteral("(none)")), is.value(i, QStringLiteral("(none)")));
    return lines.join(u'\n');
}

// The typed fields of a form that take a free text, in order.
QList<QWidget*> freeTexts(QWidget* form)
{
    QList<QWidget*> fields;
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        if (!screenwalk::isTypedField(widget, form))
            continue;
        const QString name = screenwalk::fieldName(widget);
        if (screenwalk::validValueFor(name) != QLatin1String("Walk") || name.contains(QLatin1String("date"), Qt::CaseInsensitive))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->echoMode() != QLineEdit::Normal)
            continue;
        fields << widget;
    }
    return fields;
}

void appendText(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(line->text() + text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        plain->setPlainText(plain->toPlainText() + text);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        rich->setPlainText(rich->toPlainText() + text);
}

// Every text a screen shows: its labels, its read-only fields and its value boxes.
QString everyText(QWidget* screen)
{
    QStringList texts;
    for (QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(screen))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* line = qobject_cast<QLineEdit*>(widget))
            texts << line->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            texts << plain->toPlainText();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            texts << rich->toPlainText();
        else if (auto* field = qobject_cast<TextCustomfield*>(widget))
            texts << field->value();
    }
    return texts.join(u'\n');
}

// Every cached list page goes, and the registry that keeps them: the record shown is then on none.
void dropCachedPages()
{
    const auto registry = QCoro::waitFor(HiveService::readData(QString::fromLatin1(listModules)));
    if (registry && registry->is_array())
        for (const auto& module : registry->get_array())
            QCoro::waitFor(HiveService::deleteData(dataKeyOf(module), session::Work::now()));
    QCoro::waitFor(HiveService::writeData(QString::fromLatin1(listModules), boost::json::array(), session::Work::now()));
}

} // namespace

class TestSavedShownWalk : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::World> world_;
    QStringList walked_;
    QStringList walkedOff_; // details edited off every page

    int writes() const
    {
        int count = 0;
        for (const QString& path : editPaths)
            count += int(world_->server().requestsTo(path).size());
        return count;
    }

    std::optional<boost::json::object> lastWrite(int before) const
    {
        QList<devserver::Request> sent;
        for (const devserver::Request& request : world_->server().requests())
            if (editPaths.contains(request.path))
                sent << request;
        if (sent.size() <= before || !sent.last().json() || !sent.last().json()->is_object())
            return std::nullopt;
        return sent.last().json()->as_object();
    }

    struct Saved {
        boost::json::object body;
        QStringList shown; // the details that followed
        QString failure;
    };

    // From the details on top: the edit action, the form saved (unchanged, or after `change`, which says
    // why it could not change it), the form gone, the details that follow read in.
    Saved editAndSave(ui::Navigator* navigator, const std::function<QString(FormScreen*)>& change = {})
    {
        Saved saved;
        QWidget* details = navigator->topScreen();
        auto* edit = details->findChild<QAbstractButton*>(QStringLiteral("editButton"));
        if (!edit) {
            saved.failure = QStringLiteral("no edit action");
            return saved;
        }
        edit->click();
        if (!QTest::qWaitFor([&] { return navigator->topScreen() != details; }, 5000)) {
            saved.failure = QStringLiteral("no form opened");
            return saved;
        }
        QWidget* top = navigator->topScreen();
        QPointer<FormScreen> form = qobject_cast<FormScreen*>(top) ? qobject_cast<FormScreen*>(top) : top->findChild<FormScreen*>();
        if (!form) {
            saved.failure = QStringLiteral("the edit is no form");
            return saved;
        }
        screenwalk::settleReads(*world_);
        if (!QTest::qWaitFor([&] { return !form || form->isReady(); }, 5000) || !form) {
            saved.failure = QStringLiteral("the form never got ready");
            return saved;
        }
        fillEmpty(form);
        if (change)
            if (const QString failure = change(form); !failure.isEmpty()) {
                saved.failure = failure;
                return saved;
            }
        testsupport::settle(50);
        const int before = writes();
        detach(form->submit());
        if (!QTest::qWaitFor([&] { return writes() > before; }, 5000)) {
            QStringList errors;
            for (auto* field : form ? form->findChildren<CustomTextFormField*>() : QList<CustomTextFormField*>())
                if (!field->errorText().isEmpty())
                    errors << field->controller()->accessibleName() + QStringLiteral(": ") + field->errorText();
            saved.failure = QStringLiteral("%1 sent nothing; %2")
                                .arg(form ? QString::fromLatin1(form->metaObject()->className()) : QStringLiteral("the form, gone,"),
                                     errors.join(QStringLiteral(", ")));
            return saved;
        }
        saved.body = lastWrite(before).value_or(boost::json::object());
        if (!QTest::qWaitFor([&] { return !form || !form->isSaving(); }, 10000)) {
            saved.failure = QStringLiteral("the save never ended");
            return saved;
        }
        // A form that stays open after an edit is left with Back.
        if (form)
            navigator->removeRouteOf(form);
        if (!QTest::qWaitFor([&] { return !form; }, 5000)) {
            saved.failure = QStringLiteral("the form stayed");
            return saved;
        }
        screenwalk::settleReads(*world_);
        // A busy machine may bring the details' lookups after the reads fell quiet: what is shown is read once
        // nothing on the screen still loads.
        QTest::qWaitFor([&] { return !shownTexts(navigator->topScreen()).contains(QStringLiteral("Loading..")); }, 20'000);
        saved.shown = shownTexts(navigator->topScreen());
        return saved;
    }

private slots:
    void initTestCase()
    {
        screenwalk::registerModules();
        world_ = std::make_unique<testsupport::World>(testsupport::World::Options{.asking = testsupport::Asking::AsAWalk});
        QVERIFY(world_->ready());
        QVERIFY(world_->signIn(QStringLiteral("admin")));
    }

    void cleanupTestCase()
    {
        qInfo("details walked: %s", qPrintable(walked_.join(QStringLiteral(", "))));
        qInfo("details edited off every page: %s", qPrintable(walkedOff_.join(QStringLiteral(", "))));
        QVERIFY(walkedOff_.size() >= 6);
        // The walk reaches the details: a list that stops leading to them shows here.
        QVERIFY(walked_.size() >= 6);
        world_.reset();
    }

    void savedThenShown_data()
    {
        QTest::addColumn<QString>("name");
        for (const route::Route* route : route::all())
            QTest::newRow(route->name.data()) << route->text();
    }
    // The list of the route `name` in a new root, its first record tapped: the details on top, with an
    // edit action. Answers why not where they cannot be reached.
    QString openDetails(const QString& name, std::unique_ptr<ui::Root>& root, QString& detailsName)
    {
        const route::Route* route = screenwalk::routeNamed(name);
        root = testsupport::makeRoot(QSize(1280, 900));
        QWidget* screen = routes::create(*route, screenwalk::argumentsFor(*world_, name, QStringLiteral("Walk")));
        if (!screen)
            return QStringLiteral("no screen");
        root->setHome(new CubitAppScope(screen));
        screenwalk::settleReads(*world_);
        ui::Navigator* navigator = root->navigator();
        const auto taps = screenwalk::recordTaps(navigator->topScreen(), 1);
        if (taps.isEmpty())
            return QStringLiteral("no records to open");
        taps.first()();
        if (!QTest::qWaitFor([navigator] { return navigator->depth() > 1; }, 3000))
            return QStringLiteral("a record opens no screen");
        screenwalk::settleReads(*world_);
        QWidget* details = navigator->topScreen();
        if (!details->findChild<QAbstractButton*>(QStringLiteral("editButton")))
            return QStringLiteral("the record's screen has no edit action");
        detailsName = details->findChild<QWidget*>() && qobject_cast<CubitAppScope*>(details)
            ? QString::fromLatin1(details->findChild<QWidget*>()->metaObject()->className())
            : QString::fromLatin1(details->metaObject()->className());
        return {};
    }

    void savedThenShown()
    {
        QFETCH(QString, name);
        QVERIFY(screenwalk::routeNamed(name));
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        const auto plainReplies = qScopeGuard([this] {
            for (const QString& path : editPaths)
                world_->server().clearOverride(path);
        });
        std::unique_ptr<ui::Root> root;
        QString detailsName;
        if (const QString skipped = openDetails(name, root, detailsName); !skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        ui::Navigator* navigator = root->navigator();

        const Saved withRecord = editAndSave(navigator);
        QVERIFY2(withRecord.failure.isEmpty(), qPrintable(withRecord.failure));
        if (!navigator->topScreen()->findChild<QAbstractButton*>(QStringLiteral("editButton")))
            QSKIP("the edit leads back to the list, not to details");
        for (const QString& path : editPaths)
            world_->server().setOverride(path, {.reshape = withoutRecord});
        const Saved withoutIt = editAndSave(navigator);
        QVERIFY2(withoutIt.failure.isEmpty(), qPrintable(withoutIt.failure));
        const Saved again = editAndSave(navigator);
        QVERIFY2(again.failure.isEmpty(), qPrintable(again.failure));
        walked_ << detailsName;

        QVERIFY2(withoutIt.shown == withRecord.shown,
                 qPrintable(QStringLiteral("%1 shows another record without the reply's:\n%2")
                                .arg(detailsName, difference(withRecord.shown, withoutIt.shown))));
        QVERIFY2(again.shown == withRecord.shown, qPrintable(difference(withRecord.shown, again.shown)));
        for (const Saved* later : {&withoutIt, &again})
            QVERIFY2(later->body == withRecord.body,
                     qPrintable(QStringLiteral("%1, edited again, sent\n  %2\nwhere the first edit sent\n  %3")
                                    .arg(detailsName, QString::fromStdString(json::serialize(later->body)),
                                         QString::fromStdString(json::serialize(withRecord.body)))));
        root.reset();
        testsupport::settle(50);
    }

    // The record on no cached page (as one opened under a saved filter, from the schedule or from a link
    // is): a free text edited shows in the details at once, the next edit opens on it, and another field
    // edited there sends it back with its own change.
    void editedOffEveryPage_data() { savedThenShown_data(); }
    void editedOffEveryPage()
    {
        QFETCH(QString, name);
        QVERIFY(screenwalk::routeNamed(name));
        const screenwalk::SignedInFor signedIn(*world_, name);
        QVERIFY(signedIn.ready());
        std::unique_ptr<ui::Root> root;
        QString detailsName;
        if (const QString skipped = openDetails(name, root, detailsName); !skipped.isEmpty())
            QSKIP(qPrintable(skipped));
        ui::Navigator* navigator = root->navigator();
        dropCachedPages();

        const QString firstChange = QStringLiteral(" Alpha");
        const QString secondChange = QStringLiteral(" Bravo");
        const Saved first = editAndSave(navigator, [&](FormScreen* form) {
            const QList<QWidget*> fields = freeTexts(form);
            if (fields.size() < 2)
                return QStringLiteral("fewer than two free texts");
            appendText(fields[0], firstChange);
            return QString();
        });
        if (first.failure.startsWith(QLatin1String("fewer")))
            QSKIP(qPrintable(first.failure));
        QVERIFY2(first.failure.isEmpty(), qPrintable(first.failure));
        if (!navigator->topScreen()->findChild<QAbstractButton*>(QStringLiteral("editButton")))
            QSKIP("the edit leads back to the list, not to details");
        const QString shownFirst = everyText(navigator->topScreen());
        QVERIFY2(shownFirst.contains(firstChange),
                 qPrintable(QStringLiteral("%1 does not show the edit:\n%2").arg(detailsName, shownFirst)));

        QString opened;
        const Saved second = editAndSave(navigator, [&](FormScreen* form) {
            const QList<QWidget*> fields = freeTexts(form);
            if (fields.size() < 2)
                return QStringLiteral("fewer than two free texts the second time");
            opened = screenwalk::shownText(fields[0]);
            appendText(fields[1], secondChange);
            return QString();
        });
        QVERIFY2(second.failure.isEmpty(), qPrintable(second.failure));
        QVERIFY2(opened.contains(firstChange), qPrintable(QStringLiteral("%1's next edit opened on \"%2\"").arg(detailsName, opened)));
        const QString sent = QString::fromStdString(json::serialize(second.body));
        QVERIFY2(sent.contains(firstChange) && sent.contains(secondChange), qPrintable(detailsName + QStringLiteral(" sent ") + sent));
        QVERIFY2(everyText(navigator->topScreen()).contains(firstChange), qPrintable(everyText(navigator->topScreen())));
        walkedOff_ << detailsName;
        root.reset();
        testsupport::settle(50);
    }
};

QUENRIDGE_TEST_MAIN(TestSavedShownWalk)
#include "tst_saved_shown_walk.moc"
