// Temporary bodies so that the interface headers link while the shell is being built.
#include "generated/l10n.h"
#include "shared/components/components.h"
#include "shared/components/dropdowns.h"
#include "shared/components/generic_table.h"
#include "shared/components/pdf_viewer_screen.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/root.h"
#include "ui/screen_frame.h"
#include "ui/toast.h"

#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace ui {
// std::unique_ptr needs a complete Impl where the constructor and destructor are compiled, so even
// an empty one must be defined above them.
struct Navigator::Impl {};
Navigator::Navigator(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}
Navigator::~Navigator() = default;
Navigator* Navigator::of(const QWidget*) { return nullptr; }
// The co_return makes this body a coroutine; its task finishes with a null QVariant, and the
// awaiting caller goes on as if the screen had closed without a result. The screen passed in is
// neither shown nor given a parent.
QCoro::Task<QVariant> Navigator::push(QWidget*, QString) { co_return QVariant(); }
QCoro::Task<QVariant> Navigator::pushReplacement(QWidget*, QVariant, QString) { co_return QVariant(); }
QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QWidget*, QString) { co_return QVariant(); }
// False says that nothing was popped, in keeping with the depth of 0, the null top screen and the
// empty list below.
bool Navigator::pop(QVariant) { return false; }
void Navigator::popUntilFirst() {}
bool Navigator::removeRouteOf(const QWidget*, QVariant) { return false; }
int Navigator::depth() const { return 0; }
bool Navigator::canPop() const { return false; }
QWidget* Navigator::topScreen() const { return nullptr; }
QString Navigator::topName() const { return {}; }
QList<QWidget*> Navigator::screens() const { return {}; }
bool Navigator::isCurrent(const QWidget*) const { return false; }
QCoro::Task<QVariant> Navigator::pushPopup(QWidget*) { co_return QVariant(); }
bool Navigator::closePopup(const QWidget*, QVariant) { return false; }
int Navigator::popupCount() const { return 0; }
QWidget* Navigator::topPopup() const { return nullptr; }
void Navigator::resizeEvent(QResizeEvent*) {}
void Navigator::mousePressEvent(QMouseEvent*) {}

// The setters keep nothing, so the getters answer null, no drawer is reported as present or open,
// and drawerChanged() is not emitted.
struct ScreenFrame::Impl {};
ScreenFrame::ScreenFrame(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}
ScreenFrame::~ScreenFrame() = default;
ScreenFrame* ScreenFrame::of(const QWidget*) { return nullptr; }
void ScreenFrame::setTopBar(QWidget*) {}
void ScreenFrame::setBody(QWidget*) {}
void ScreenFrame::setBottomBar(QWidget*) {}
QWidget* ScreenFrame::topBar() const { return nullptr; }
QWidget* ScreenFrame::body() const { return nullptr; }
QWidget* ScreenFrame::bottomBar() const { return nullptr; }
void ScreenFrame::setBackgroundColor(const QColor&) {}
void ScreenFrame::setStartDrawer(WidgetBuilder) {}
void ScreenFrame::setEndDrawer(WidgetBuilder) {}
bool ScreenFrame::hasStartDrawer() const { return false; }
bool ScreenFrame::hasEndDrawer() const { return false; }
void ScreenFrame::openStartDrawer() {}
void ScreenFrame::openEndDrawer() {}
bool ScreenFrame::closeDrawer() { return false; }
bool ScreenFrame::isStartDrawerOpen() const { return false; }
bool ScreenFrame::isEndDrawerOpen() const { return false; }
QWidget* ScreenFrame::openDrawerWidget() const { return nullptr; }
void ScreenFrame::resizeEvent(QResizeEvent*) {}
// Must go on to QWidget::event(), which hands events to handlers such as paintEvent() and
// resizeEvent(); a plain false would leave the widget without them.
bool ScreenFrame::event(QEvent* e) { return QWidget::event(e); }
bool ScreenFrame::eventFilter(QObject*, QEvent*) { return false; }

// The queries agree with one another: nothing showing, no current text and none waiting, whatever
// show() was given.
struct MessageBar::Impl {};
void showSnackBar(const QWidget*, SnackBar) {}
void hideCurrentSnackBar(const QWidget*) {}
MessageBar::MessageBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>()) {}
MessageBar::~MessageBar() = default;
void MessageBar::show(SnackBar) {}
void MessageBar::hideCurrent() {}
void MessageBar::clear() {}
bool MessageBar::isShowing() const { return false; }
QString MessageBar::currentText() const { return {}; }
int MessageBar::waiting() const { return 0; }
bool MessageBar::eventFilter(QObject*, QEvent*) { return false; }
void MessageBar::showNext() {}
void MessageBar::place() {}

void showToast(const QString&, const ToastStyle&) {}
Toast::Toast(QWidget* parent) : QWidget(parent) {}
void Toast::show(const QString&, const ToastStyle&) {}
QString Toast::text() const { return {}; }
bool Toast::isShowing() const { return false; }
bool Toast::eventFilter(QObject*, QEvent*) { return false; }
void Toast::place() {}

// The task completes at once with a null QVariant. Its toBool() is false, so a caller that reads
// the answer as a confirmation takes it as refused.
QCoro::Task<QVariant> showDialog(const QWidget*, QWidget*, DialogOptions) { co_return QVariant(); }
QCoro::Task<QVariant> showBottomSheet(const QWidget*, QWidget*, BottomSheetOptions) { co_return QVariant(); }
bool closePopup(const QWidget*, QVariant) { return false; }
AlertDialog::AlertDialog(QWidget* parent) : QFrame(parent) {}
void AlertDialog::setTitle(const QString&) {}
void AlertDialog::setTitleWidget(QWidget*) {}
void AlertDialog::setContent(QWidget*) {}
void AlertDialog::addAction(QWidget*) {}
void AlertDialog::setBackgroundColor(const QColor&) {}

// A default QIcon is null and draws nothing; the pixmap below is null too, with a size of 0 by 0
// whatever size was asked for.
QIcon materialIcon(MaterialIcon, const QColor&) { return {}; }
QPixmap materialPixmap(MaterialIcon, const QColor&, int, qreal) { return {}; }

Root::Root(QWidget* parent) : QWidget(parent) {}
Root::~Root() = default;
Root* Root::instance() { return nullptr; }
Root* Root::of(const QWidget*) { return nullptr; }
void Root::setLocale(const QString&) {}
void Root::setHome(QWidget*, const QString&) {}
void Root::resizeEvent(QResizeEvent*) {}
} // namespace ui

namespace styles {
void loadFonts() {}
QString dmSans() { return QStringLiteral("DM Sans"); }
QString dmSerifDisplay() { return QStringLiteral("DM Serif Display"); }
// Size and weight are ignored and a default QFont comes back, so with this body the 700 of
// heading() and the 500 of caption() in app/ui/text.cpp make no difference.
QFont dmSansFont(int, int) { return {}; }
QFont dmSerifFont(int, int) { return {}; }
QString applicationStyleSheet() { return {}; }
QString css(const QColor&) { return {}; }
} // namespace styles

namespace components {
QCoro::Task<QVariant> navigateTo(const QWidget*, QWidget*) { co_return QVariant(); }
QCoro::Task<QVariant> navigateAndFinish(const QWidget*, QWidget*) { co_return QVariant(); }
// The button shows its text, but the callback is not connected, so a click does not call it. It
// has no parent, and the caller must give it one or delete it.
QPushButton* defaultButton(std::function<void()>, const QString& text, DefaultButtonOptions) { return new QPushButton(text); }
// edit_ is created here because text() and setText() use it without a null check; as a child of
// the field it is deleted with it.
DefaultFormField::DefaultFormField(DefaultFormFieldOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options)) { edit_ = new QLineEdit(this); }
DefaultFormField::~DefaultFormField() = default;
QString DefaultFormField::text() const { return edit_->text(); }
void DefaultFormField::setText(const QString& t) { edit_->setText(t); }
// Passes for any input, empty text included, so code that waits for a valid form runs.
bool DefaultFormField::validate() { return true; }
QString DefaultFormField::errorText() const { return {}; }
void DefaultFormField::setPassword(bool) {}
void DefaultFormField::setSuffixIcon(const QIcon&) {}
bool DefaultFormField::eventFilter(QObject*, QEvent*) { return false; }
void DefaultFormField::changeEvent(QEvent* e) { QWidget::changeEvent(e); }
void DefaultFormField::restyle() {}
DefaultFormField* defaultFormField(DefaultFormFieldOptions options) { return new DefaultFormField(std::move(options)); }
bool validateForm(QWidget*) { return true; }
QWidget* myDivider() { return new QWidget; }
void displayToast(const QString&, ToastStates) {}
QColor chooseToastColor(ToastStates) { return {}; }
// A new parentless widget for each call, rather than null, lets callers place or show it without a
// check; ownership is theirs.
QWidget* rateLimitDialog(const QWidget*) { return new QWidget; }
QWidget* rateLimitDialogForCustomerDetails() { return new QWidget; }
} // namespace components

namespace constants {
QWidget* buildSingleDropdown(QWidget*, const boost::json::array&, const QString&, std::function<void(std::optional<QString>)>, std::optional<QString>) { return new QWidget; }
QCoro::Task<std::optional<QString>> showSingleSelectionDialog(QWidget*, const boost::json::array&, std::optional<QString>, const QString&) { co_return std::nullopt; }
} // namespace constants

TableCell::TableCell(const boost::json::value&) {}
GenericTableWidget::GenericTableWidget(QStringList, std::vector<TableRow>, std::vector<std::function<void()>>, int, int, bool, QWidget* parent) : QFrame(parent) { view_ = new QTableView(this); }
GenericTableWidget::~GenericTableWidget() = default;
// Surrounding spaces and letter case do not matter: " Actions " becomes "actions" and matches,
// while "Action" does not.
bool GenericTableWidget::isActionsColumn(const QString& h) { return h.trimmed().toLower() == QLatin1String("actions"); }
void GenericTableWidget::buildVisibleWidgets() {}

PdfViewerScreen::PdfViewerScreen(QString file, QWidget* parent) : QWidget(parent), file_(std::move(file)) {}
// The co_return is what makes this a coroutine; without it the body would have to build and return
// a task itself.
QCoro::Task<> PdfViewerScreen::_saveToDownloads() { co_return; }
void PdfViewerScreen::setDownloadsFolder(DownloadsFolder) {}
void PdfViewerScreen::setFileOpener(FileOpener) {}

// Built on the first call and kept until the program ends, so the reference stays valid. current()
// has its own instance, but the getters answer fixed texts, so both read the same.
const S& S::of(const QWidget*) { static S s; return s; }
const S* S::maybeOf(const QWidget*) { return nullptr; }
const S& S::current() { static S s; return s; }
S S::load(const QString&) { return {}; }
QString S::defaultLocale() { return QStringLiteral("en_US"); }
// The first argument becomes the method's name and must be declared in S; the second must be a
// string literal, as QStringLiteral builds its data at compile time. STUB(cancel, "Cancel")
// defines S::cancel(), which returns Cancel.
#define STUB(n, t) QString S::n() const { return QStringLiteral(t); }
STUB(account_information, "Account information") STUB(c_delete, "Confirm Delete") STUB(cancel, "Cancel")
STUB(delete_account, "Delete account") STUB(delete_account_warning_message, "") STUB(email, "Email")
STUB(general, "General") STUB(hi, "Hi!") STUB(language, "Language") STUB(login, "Login") STUB(logout, "Logout")
STUB(name, "Name") STUB(password, "Password") STUB(phone, "Phone number") STUB(refund_policy, "Refund Policy")
STUB(remember_me, "Remember Me") STUB(save, "Save") STUB(sign_in, "Sign In") STUB(support, "Support")
STUB(sure_delete, "") STUB(validate_email_empty, "") STUB(validate_email_format, "") STUB(validate_name_empty, "")
STUB(validate_name_length, "") STUB(validate_password_empty, "") STUB(validate_password_length, "")
QList<QString> AppLocalizationDelegate::supportedLocales() { return {QStringLiteral("en"), QStringLiteral("ar")}; }
// Answers without looking at supportedLocales(); load() ignores its argument as well, so the texts
// stay the same for each locale.
bool AppLocalizationDelegate::isSupported(const QString&) const { return true; }
