// Renders each screen of the interface shell in English and Arabic and checks that its main part is
// shown whole and laid out in the window's direction, an open start drawer at the start edge.
#include "test_main.h"
#include "screenshot.h"

#include "core/json.h"
#include "generated/l10n.h"
#include "shared/components/components.h"
#include "shared/components/dropdowns.h"
#include "shared/components/generic_table.h"
#include "shared/components/pdf_viewer_screen.h"
#include "shared/list/record_list_model.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using testsupport::makeRoot;

namespace {
// The ids are strings, as is the "2" that the form and the selection dialog pass as their
// selection, which is the id of Bob Stone.
boost::json::array people()
{
    return json::parse(std::string_view(R"([{"id": "1", "name": "Alice Martin"}, {"id": "2", "name": "Bob Stone"},
        {"id": "3", "name": "Carol Diaz"}, {"id": "4", "name": "Dan Ito"}])"))
        ->as_array();
}

// Builds the form with the current locale's texts, so it must be called after makeRoot() has been
// given the locale. The layout makes the page the parent of every control.
QWidget* formPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    components::DefaultFormFieldOptions user;
    user.label = QStringLiteral("Username");
    column->addWidget(components::defaultFormField(user));
    components::DefaultFormFieldOptions password;
    password.label = S::current().password();
    password.isPassword = true;
    password.suffix = ui::materialIcon(ui::MaterialIcon::Visibility, Qt::black);
    password.suffixIconColor = ColorManager::mainColor;
    // A returned text is the error to show, and nullopt means the input is accepted.
    password.validate = [](const QString& text) -> std::optional<QString> {
        return text.isEmpty() ? std::optional<QString>(S::current().validate_password_empty()) : std::nullopt;
    };
    auto* field = components::defaultFormField(password);
    column->addWidget(field);
    // The field is still empty, so validating it now brings up the empty-password error, and the
    // picture covers that state too.
    field->validate();
    column->addWidget(components::myDivider());
    column->addWidget(constants::buildSingleDropdown(page, people(), QStringLiteral("Employee"), {}, std::nullopt));
    // The same dropdown twice: the one above has no selection, this one starts with id "2".
    column->addWidget(constants::buildSingleDropdown(page, people(), QStringLiteral("Employee"), {}, QStringLiteral("2")));
    column->addWidget(components::myDivider());
    auto* signIn = components::defaultButton({}, S::current().sign_in());
    // screens() finds the button by this name and passes it to the picture check as the form's
    // main part.
    signIn->setObjectName(QStringLiteral("signIn"));
    column->addWidget(signIn);
    // The fill has alpha 0, so only the border and the text carry the main colour.
    column->addWidget(components::defaultButton(
        {}, S::current().logout(),
        {.color = QColor(0, 0, 0, 0), .borderColor = ColorManager::mainColor, .isUpperCase = false, .textColor = ColorManager::mainColor}));
    column->addWidget(components::rateLimitDialogForCustomerDetails());
    // Takes up the spare height, so the controls keep together at the top instead of spreading
    // out.
    column->addStretch();
    return page;
}

QWidget* ticketTable()
{
    boost::json::array rows;
    const char* subjects[] = {"Printer offline", "Cannot sign in to the portal from the branch office", "Invoice copy", "New laptop"};
    // Ids run from 1 to 12 while the four subjects repeat, so ids 1, 5 and 9 share "Printer
    // offline".
    for (int i = 0; i < 12; ++i)
        rows.push_back(boost::json::object{{"id", i + 1}, {"subject", subjects[i % 4]}});
    auto* page = new QWidget;
    // The page is the model's parent, so the model lives on after this function returns, for as
    // long as the page does.
    auto* records = new RecordListModel(page);
    records->setRows(rows);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    // The cells below must come in the order of these nine headers. The last arguments are the
    // header height, the row height and leave to place widgets in cells; without that leave the
    // owners and the edit button would not appear as elements.
    auto* table = new GenericTableWidget(
        {"Days", "Ticket", "Subject", "Status", "Type", "Priority", "Owners", "By", "Actions"},
        [](const boost::json::object& record) {
            // Undoes the + 1 of the id to get the row's index back. Id 1 gives 0, hence T-1000,
            // Closed and Low; id 2 gives 1, hence T-1001, Open and High; id 4 gives 3, hence
            // T-1003, Closed and High.
            const auto i = int(record.at("id").as_int64()) - 1;
            return TableRow{QString::number(i + 1),
                            QStringLiteral("T-%1").arg(1000 + i),
                            record.at("subject"),
                            i % 3 ? "Open" : "Closed",
                            "Support",
                            i % 2 ? "High" : "Low",
                            TableCell([] { return new QLabel(QStringLiteral("AM, BS")); }),
                            "admin",
                            TableCell([] {
                                // The cell holds a function rather than a button, so each call
                                // makes a new one and no widget is shared between rows.
                                auto* edit = new QPushButton;
                                edit->setIcon(ui::materialIcon(ui::MaterialIcon::Search, ColorManager::mainColor));
                                edit->setStyleSheet(QStringLiteral("background: transparent; padding: 4px;"));
                                return edit;
                            })};
        },
        50, 45, true);
    table->setModel(records);
    column->addWidget(table);
    return page;
}

ui::ScreenFrame* framedPage()
{
    auto* frame = new ui::ScreenFrame;
    auto* bar = new QLabel(QStringLiteral("  Tickets"));
    bar->setFixedHeight(80);
    bar->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 24px;").arg(ColorManager::mainColorDark.name()));
    frame->setTopBar(bar);
    frame->setBody(ticketTable());
    // Returns a builder, not a panel: the frame gets a function that makes a new panel on each
    // call. The title is captured by value because the builder is used after this function has
    // ended.
    auto drawer = [](const QString& title) {
        return [title] {
            auto* panel = new QWidget;
            auto* column = new QVBoxLayout(panel);
            auto* heading = new QLabel(title);
            heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
            column->addWidget(heading);
            column->addWidget(components::myDivider());
            for (const char* entry : {"Dashboard", "Customers", "Tickets", "Settings"})
                column->addWidget(new QLabel(QString::fromUtf8(entry)));
            column->addStretch();
            return panel;
        };
    };
    frame->setStartDrawer(drawer(S::current().hi()));
    frame->setEndDrawer(drawer(QStringLiteral("Notifications")));
    return frame;
}
} // namespace

class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Each row runs screens() once, and the column name has to match the one fetched there.
    void screens_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    // All pictures of one locale come from a single root, so the order counts: each step removes
    // its popup, drawer or messages, or replaces the home, before a later picture that should not
    // show them.
    void screens()
    {
        QFETCH(QString, locale);
        // Keeps the pictures of the two runs apart, as in "form_en" and "form_ar".
        const QString suffix = QLatin1Char('_') + locale;
        auto root = makeRoot(QSize(1280, 720), locale);

        root->setHome(formPage());
        QUENRIDGE_VERIFY_PICTURE(root.get(), "form" + suffix, root->findChild<QWidget*>(QStringLiteral("signIn")));

        auto sheet = constants::showSingleSelectionDialog(root->navigator(), people(), QStringLiteral("2"), QStringLiteral("Employee"));
        // The picture needs the popup to be up, so the test waits for it to be counted first.
        QTRY_COMPARE(root->navigator()->popupCount(), 1);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "selection_dialog" + suffix, root->navigator()->topPopup());
        root->navigator()->pop();

        root->setHome(framedPage());
        QUENRIDGE_VERIFY_PICTURE(root.get(), "table" + suffix, root->findChild<GenericTableWidget*>());
        // The frame has just become the home with nothing pushed above it, so the top screen is
        // that frame.
        auto* frame = qobject_cast<ui::ScreenFrame*>(root->navigator()->topScreen());
        frame->openStartDrawer();
        // The message is raised while the drawer is open, so one picture covers both.
        ui::showSnackBar(root.get(),
                         {.text = QStringLiteral("Updated successfully"),
                          .icon = ui::materialIcon(ui::MaterialIcon::CheckCircle, Qt::white),
                          .background = QColor(0xFF43A047),
                          .floating = true,
                          .rounded = true});
        // Only this call passes the drawer a second time, for the check that it sits at the start
        // edge: left in English, right in Arabic.
        QUENRIDGE_VERIFY_PICTURE(root.get(), "start_drawer" + suffix, frame->openDrawerWidget(), frame->openDrawerWidget());
        frame->openEndDrawer();
        // A new message waits while another is showing, so the green one is cleared first to let
        // the red one appear.
        root->messageBar()->clear();
        ui::showSnackBar(
            root.get(),
            {.text = QStringLiteral("Incorrect username or password."), .background = QColor(0xFFD32F2F), .showCloseIcon = true});
        components::displayToast(QStringLiteral("Login failed. Please check your credentials and try again."),
                                 components::ToastStates::ERROR);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "end_drawer" + suffix, frame->openDrawerWidget());
        // Drawer and messages are put away here so that they don't carry over into the bottom
        // sheet's picture.
        frame->closeDrawer();
        root->messageBar()->clear();

        auto* sheetContent = new QWidget;
        auto* sheetColumn = new QVBoxLayout(sheetContent);
        for (const char* row : {"EN   English (en)", "AR   Arabic (ar)"}) {
            sheetColumn->addWidget(new QLabel(QString::fromUtf8(row)));
            sheetColumn->addWidget(components::myDivider());
        }
        // The check below looks at the content widget itself, so the pointer is kept after it is
        // handed over.
        ui::showBottomSheet(root->navigator(), sheetContent);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "bottom_sheet" + suffix, sheetContent);
        // Takes the sheet down before the home is replaced.
        root->navigator()->pop();

        auto* busy = components::rateLimitDialog(nullptr);
        root->setHome(busy);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "server_busy" + suffix, busy);

        // An empty home lies beneath, so that the viewer is pictured as a pushed screen and not as
        // the home.
        root->setHome(new QWidget);
        auto* viewer = new PdfViewerScreen(QStringLiteral("/tmp/quote.pdf"));
        root->navigator()->push(viewer);
        QUENRIDGE_VERIFY_PICTURE(root.get(), "pdf_viewer" + suffix, viewer);
    }
};

QUENRIDGE_TEST_MAIN(TestScreenshots)
#include "tst_ui_screenshots.moc"
