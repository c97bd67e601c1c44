#pragma once
// The labelled text field of the create and edit forms: an outlined box with a floating label, the
// count of characters typed against the limit and the message of the form's check under it.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

class CustomTextFormField : public QWidget {
    Q_OBJECT
public:
    // Answers the error text to show under the field, or none when the text is valid.
    using Validator = std::function<std::optional<QString>(const QString& text)>;

    struct Options {
        QString label;       // the floating label ("Name", "Email", "Account ID" …)
        Validator validator; // run when the form validates
        bool enabled = true; // false: read-only, the text in the main colour
        int maxLength = 255;
    };

    explicit CustomTextFormField(Options options, QWidget* parent = nullptr);

    // The field's text controller; the form reads the text from it when it sends.
    QLineEdit* controller() const { return edit_; }
    QString text() const;
    void setText(const QString& text);

    // Runs the validator and shows its message under the field; true when the text is valid.
    bool validate();
    const QString& errorText() const { return error_; }

    // Validates every field of the form, these fields and the standard ones; true when all are valid.
    static bool validateForm(QWidget* form);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The family of the entered text.
    void setEntryFontFamily(const QString& family);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void alignEntry();
    bool labelFloats() const;
    QRectF outlineRect() const;

    Options options_;
    QLineEdit* edit_;
    QString error_;
};

namespace employees {

// The employee form's own field: the same field, always editable, its text in "DMSerifDisplay".
class CustomTextFormField : public ::CustomTextFormField {
    Q_OBJECT
public:
    explicit CustomTextFormField(Options options, QWidget* parent = nullptr);
};

} // namespace employees
