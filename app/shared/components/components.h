#pragma once
// Shared interface helpers: navigation, the standard button and text field, the divider, toasts and
// the server-busy notices. Message bars: ui/message_bar.h (included).

#include "shared/network/styles/colors.h"
#include "ui/message_bar.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace components {

// Pushes the screen as a new full-page route on top of the navigator of the context. Completes when
// that route is closed, with the value it is closed with.
QCoro::Task<QVariant> navigateTo(const QWidget* context, QWidget* screen);
// Pushes the screen and removes every route below it: the screen is the only route left.
QCoro::Task<QVariant> navigateAndFinish(const QWidget* context, QWidget* screen);

struct DefaultButtonOptions {
    std::optional<int> weight; // width; none: as wide as the parent allows
    int height = 50;
    QColor color = ColorManager::mainColor;
    QColor borderColor = QColor(0, 0, 0, 0); // 3-pixel border
    int radius = 30;
    bool isUpperCase = true;
    int fontSize = 20;
    int textFontWeight = 600;
    QColor textColor = QColor(255, 255, 255);
};

// The standard filled button; calls `function` when tapped. The label is upper-cased unless
// isUpperCase is false, on one line with an ellipsis when it does not fit.
QPushButton* defaultButton(std::function<void()> function, const QString& text, DefaultButtonOptions options = {});

enum class KeyboardType { text, emailAddress, number, phone, url, visiblePassword };
enum class InputBorder { underline, outline, none };

// Answers the error text to show under the field, or none when the text is valid.
using Validator = std::function<std::optional<QString>(const QString& text)>;
// A check that refuses only the empty text, with the message.
Validator required(QString message);

struct DefaultFormFieldOptions {
    // Always given by the caller.
    KeyboardType type = KeyboardType::text;
    QString label;
    Validator validate;
    std::function<void(const QString&)> onSubmit;
    QColor textColor = ColorManager::black;
    QColor enabledBorderColor = ColorManager::gray; // the underline while the field is not focused
    InputBorder border = InputBorder::underline;
    // Optional.
    QColor fillColor = QColor(0, 0, 0, 0);
    bool isPassword = false;
    int labelFontWeight = 400;
    QWidget* prefixWidget = nullptr;
    QIcon suffix; // when given: an icon button at the end
    QColor suffixIconColor = QColor(255, 255, 255, 178);
    std::function<void()> suffixPressed;
    int textFontWeight = 400;
};

// A one-line text form field with a label above the text, an underline and a validation message.
// Its line edit is the text controller.
class DefaultFormField final : public QWidget {
    Q_OBJECT
public:
    explicit DefaultFormField(DefaultFormFieldOptions options, QWidget* parent = nullptr);
    ~DefaultFormField() override;

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const;
    void setText(const QString& text);
    // The field's label (a language change).
    void setLabel(const QString& label);

    // Runs the validator and shows its message under the field; true when the text is valid.
    bool validate();
    QString errorText() const;

    void setPassword(bool obscured);
    void setSuffixIcon(const QIcon& icon);
    QToolButton* suffixButton() const { return suffix_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void nameSuffix();

    DefaultFormFieldOptions options_;
    QLabel* label_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* suffix_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* underline_ = nullptr;
    bool passwordField_ = false;
};

DefaultFormField* defaultFormField(DefaultFormFieldOptions options);

// Validates every DefaultFormField inside the form; true when all are valid.
bool validateForm(QWidget* form);

// A 1-pixel light grey line as wide as the parent, indented by 20 at the start edge.
QWidget* myDivider();

enum class ToastStates { SUCCESS, ERROR };

// Shows the text as a toast for 5 seconds at the bottom of the window: green for SUCCESS, red for
// ERROR. Callers do not wait for it.
void displayToast(const QString& text, ToastStates state);
QColor chooseToastColor(ToastStates state);

// The server-busy panel that a screen shows in place of its content. Its button "Back to Dashboard"
// pops the navigator of the context down to its first route.
QWidget* rateLimitDialog(const QWidget* context);
// The compact notice for the tabs of the customer details screen; no button.
QWidget* rateLimitDialogForCustomerDetails();

} // namespace components
