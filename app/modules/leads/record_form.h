#pragma once
// What the lead and quote forms share: two modes, the new record ("Create") and the edit of a stored one
// ("Save"); a bar over a page that waits (a progress ring) until the edit's stored record is in the
// fields, then the scrolling column of the fields; the send button, which gives way to a progress bar
// while saving; checks that refuse while the stored record is still on its way; the outcome notices of
// the server model, left out when the save stopped before its request and said why itself.

#include "shared/forms/form_screen.h"

class CustomTextFormField;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace leads {

class RecordForm : public FormScreen {
    Q_OBJECT
public:
    enum class Mode { Create, Edit };

    Mode mode() const { return mode_; }
    // The edit form until the stored record is in the fields.
    bool isLoading() const { return loading_; }
    QPushButton* sendButton() const { return send_; }
    // A text field of the form by its object name.
    ::CustomTextFormField* field(const QString& name) const;

protected:
    // `model` names the record to the server and in the notices; `title` is the bar's.
    RecordForm(Mode mode, QString model, const QString& title, QWidget* parent);

    // The column of the fields.
    QVBoxLayout* column() const { return column_; }
    // The text fields field() finds: a field is listed when made, and all are forgotten when rebuilt.
    void listField(::CustomTextFormField* field) { fields_.append(field); }
    void forgetFields() { fields_.clear(); }
    // The send button, named `objectName`, at the end of the column; it submits.
    void addSendButton(const QString& objectName);
    // The edit's stored record is in the fields: they show, and the form may save.
    void showRecord();
    // The save stopped before its request and has said why (or has nothing to say): no notice follows.
    WriteOutcome stopped(WriteOutcome outcome);
    WriteOutcome stopped(const QString& why);
    // The red bar of a failure, also written to the log.
    void showFailure(const QString& text);

    bool validate() override;
    ui::WriteNotice notice() const override;
    void showOutcome(const WriteOutcome& outcome) override;
    void setSaving(bool saving) override;

private:
    Mode mode_;
    QString model_;
    bool loading_;
    bool stopped_ = false;
    QStackedWidget* pages_;
    QVBoxLayout* column_;
    QList<::CustomTextFormField*> fields_;
    QStackedWidget* sendSlot_ = nullptr;
    QPushButton* send_ = nullptr;
};

} // namespace leads
