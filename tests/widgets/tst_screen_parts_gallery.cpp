// Renders every shared screen part at a phone-like and a desktop width, in English and Arabic, and
// checks each picture: the screen's bar shown whole and laid out in the window's direction.
// scripts/screenshots.sh keeps the pictures for a person to look at.
#include "test_main.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/network/styles/colors.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "widgets/appBar/screen_bars.h"
#include "widgets/avatars/animated_avatar.h"
#include "widgets/container/asset_image.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/dashboard/dashboard_widget.h"
#include "widgets/dashboard/percentage_chart.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/search/search_field_with_filter.h"

#include "screenshot.h"

#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Stacks the widgets from the top down, 12 pixels apart and 16 from the edges. The layout makes
// them children of the returned body. An empty list is allowed and gives a blank body.
QWidget* column(std::initializer_list<QWidget*> widgets)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    // Takes up the spare height, so the widgets stay together at the top instead of being spread
    // over the page.
    layout->addStretch(1);
    return body;
}

// The page functions all finish here, which gives their pictures the same white ground and lets
// render() find the bar through topBar().
ui::ScreenFrame* frame(QWidget* bar, QWidget* body)
{
    auto* screen = new ui::ScreenFrame;
    screen->setTopBar(bar);
    screen->setBody(body);
    screen->setBackgroundColor(ColorManager::white);
    return screen;
}

// Shows the search field both open and closed, above the empty view with its add button.
ui::ScreenFrame* listScreen()
{
    const boost::json::array rows{boost::json::object{{"name", "Acme"}}};
    // The result callbacks do nothing, since the page is only drawn. This field gets two columns
    // to filter by, and the closed one below gets none.
    auto* search = new SearchFieldWithFilter(rows, {{"name", "Name"}, {"ticket_number", "Ticket Number"}}, QStringLiteral("name"),
                                             [](const boost::json::array&, bool) {});
    // Opens the field as a user would. It then grows to its open size over time, which render()
    // waits for before it takes the picture.
    search->findChild<QToolButton*>(QStringLiteral("searchButton"))->click();
    auto* closed = new SearchFieldWithFilter(rows, {}, QStringLiteral("name"), [](const boost::json::array&, bool) {});
    auto* empty = new MessageNoDataScreen({.imagePath = assets::icons::stickyNote,
                                           .entityName = QStringLiteral("Tickets"),
                                           .addScreenBuilder = [] { return new QWidget; },
                                           .showAddButton = true});
    return frame(new CustomScreenBar({.iconPath = assets::icons::stickyNote, .showAddButton = true, .badgeCount = 5}),
                 column({search, closed, empty}));
}

// Puts text that fits next to text that does not, so the picture shows where labels, values and
// the long bar title are cut.
ui::ScreenFrame* detailsScreen()
{
    auto* fields = new QWidget;
    auto* grid = new QVBoxLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new TextCustomfield(QStringLiteral("Customer"), QStringLiteral("Acme Industrial Services Ltd.")));
    grid->addWidget(new TextCustomfield(QStringLiteral("A label that is far too long to fit in this narrow box"),
                                        QStringLiteral("and a value that is even longer than its label, so it ends in an ellipsis")));
    auto* avatars = new QWidget;
    auto* row = new QHBoxLayout(avatars);
    row->addWidget(new AnimatedAvatar(QStringLiteral("jane doe")));
    row->addWidget(new AnimatedAvatar(QStringLiteral("bob")));
    // An avatar without a name, beside one with two words and one with a single word.
    row->addWidget(new AnimatedAvatar(std::nullopt));
    row->addStretch(1);
    // Fixed at 300 wide, which forces the long label and value above to be shortened. The second
    // box sets no width and centres its content instead.
    auto* box = new CustomContainerBorder({.borderColor = ColorManager::primaryBTNColorYellow,
                                           .caption = QStringLiteral("Ticket information"),
                                           .child = fields,
                                           .width = 300});
    auto* centred = new CustomContainerBorder(
        {.borderColor = ColorManager::mainColor, .crossAxisAlignment = Qt::AlignHCenter, .alignment = Qt::AlignCenter, .child = avatars});
    return frame(new DetailsAppBar({.title = QStringLiteral("t-104 printer jam on the second floor")}), column({box, centred}));
}

ui::ScreenFrame* editScreen()
{
    // This validator rejects any text, so the field can be shown in its error state.
    auto* name = new CustomTextFormField({.label = QStringLiteral("Name"), .validator = [](const QString&) {
                                              return std::optional<QString>(QStringLiteral("Name is required"));
                                          }});
    // Runs the validator now, as nobody types into the page; the message is then part of the
    // picture.
    name->validate();
    auto* email = new CustomTextFormField({.label = QStringLiteral("Email")});
    email->setText(QStringLiteral("jane@example.com"));
    // Disabling a field stops typing but not setText(), so the disabled look is shown with a value
    // in it.
    auto* account = new CustomTextFormField({.label = QStringLiteral("Account ID"), .enabled = false});
    account->setText(QStringLiteral("A-1017"));
    // A separate type that shares its name with the fields above; the namespace picks it.
    auto* employee = new employees::CustomTextFormField({.label = QStringLiteral("First Name")});
    employee->setText(QStringLiteral("Jane"));
    return frame(new EditAppBar(QStringLiteral("Edit Customer")), column({name, email, account, employee}));
}

// The message is the whole body here, not wrapped in column(), so no margins or stretch are added
// around it.
ui::ScreenFrame* uploadingScreen()
{
    return frame(new EditAppBar(QStringLiteral("Add Note")), new UploadingMessage);
}

// The body is left blank, so the picture is about the bar, here with a three-digit badge count
// where the list page has 5.
ui::ScreenFrame* scheduleScreen()
{
    return frame(new ScheduleAppBar({.title = QStringLiteral("My Schedule"), .badgeCount = 150}), column({}));
}

ui::ScreenFrame* dashboards()
{
    const QPixmap note = assets::tinted(assets::icons::stickyNote, ColorManager::mainColorDark, QSize(52, 52));
    const QPixmap done = assets::tinted(assets::icons::taskDone, ColorManager::mainColorDark, QSize(52, 52));
    // The only card with a bar series. The tasks card has none and a new count of 0, so both forms
    // of the card appear side by side.
    auto* tickets = new DashboardWidget(
        {.newCount = 6,
         .icon = note,
         .overdueCount = 3,
         .barSeries = {BarSeries::ofModelData(QStringLiteral("Tickets"), {{"2022", 12}, {"2023", 30}, {"2024", 21}}, QColor(0, 188, 212))},
         .title = QStringLiteral("Tickets")});
    auto* tasks = new DashboardWidget({.newCount = 0, .icon = done, .overdueCount = 5, .title = QStringLiteral("Tasks")});
    auto* customer = new CustomerDashboardWidget(
        {.newCount = 2, .icon = assets::tinted(assets::icons::stickyNote, ColorManager::mainColor, QSize(52, 52)), .overdueCount = 1});
    // Moves each gauge to the end of its animation, so the picture does not depend on the moment
    // it is taken. The customer card is of another type and is not in this loop.
    for (DashboardWidget* card : {tickets, tasks})
        card->gauge()->animation().setCurrentTime(card->gauge()->animation().duration());
    auto* cards = new QWidget;
    auto* flow = new QHBoxLayout(cards);
    flow->addWidget(tickets);
    flow->addWidget(tasks);
    flow->addWidget(customer);
    flow->addStretch(1);
    // Lets the row of three cards be wider than the page, so at a width of 390 the cards scroll
    // instead of forcing the window wider.
    auto* scroll = new QScrollArea;
    scroll->setWidget(cards);
    // Lets the row grow with the scroll area when there is room; the stretch after the last card
    // then takes the extra width.
    scroll->setWidgetResizable(true);
    return frame(new ScheduleAppBar({.title = QStringLiteral("Dashboard")}), scroll);
}

} // namespace

class TestScreenPartsGallery : public QObject {
    Q_OBJECT

private slots:
    // Six pages, two widths and two languages give 24 rows, named like "list-390-en". The page
    // names must match the keys in render(), where an unknown one would yield an empty function
    // that throws when called.
    void render_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        for (const char* page : {"list", "details", "edit", "uploading", "schedule", "dashboard"})
            for (int width : {390, 1280})
                for (const char* language : {"en", "ar"})
                    QTest::addRow("%s-%d-%s", page, width, language) << page << width << language;
    }
    void render()
    {
        QFETCH(QString, page);
        QFETCH(int, width);
        QFETCH(QString, language);
        // Maps names to functions and not to finished screens, so each row builds just the page it
        // draws.
        const QHash<QString, std::function<ui::ScreenFrame*()>> pages{{"list", listScreen},         {"details", detailsScreen},
                                                                      {"edit", editScreen},         {"uploading", uploadingScreen},
                                                                      {"schedule", scheduleScreen}, {"dashboard", dashboards}};

        ui::Root root;
        // Set before the page is built and shown, so its widgets are created with the row's
        // language already in place.
        root.setLocale(language);
        root.resize(width, page == "dashboard" ? 620 : 760);
        ui::ScreenFrame* screen = pages.value(page)();
        root.setHome(screen);
        root.show();
        // Until the window is exposed its widgets may not have been laid out or painted, so
        // nothing is measured before this.
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // The open search box has grown to its open size (the gauges are shown at their end already).
        const auto opened = [&root] {
            // Only fields in search mode have to reach 340 by 48. The closed field on the list
            // page is skipped, and pages without a search field pass at once.
            for (const SearchFieldWithFilter* search : root.findChildren<SearchFieldWithFilter*>())
                if (search->isSearching() && search->sizeHint() != QSize(340, 48))
                    return false;
            return true;
        };
        // Checks again and again while events are processed, which lets the growing animation run;
        // it fails if the size is not reached within the allowed time.
        QVERIFY(QTest::qWaitFor(opened, testsupport::room));
        testsupport::settle(); // and the layouts have taken it up
        // The picture is named after the data row, for example "list-390-ar", so no two rows share
        // a name. The bar is passed along as the part that must be shown whole.
        QUENRIDGE_VERIFY_PICTURE(&root, QStringLiteral("%1-%2-%3").arg(page).arg(width).arg(language), screen->topBar());
    }
};

QUENRIDGE_TEST_MAIN(TestScreenPartsGallery)
#include "tst_screen_parts_gallery.moc"
