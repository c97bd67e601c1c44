#pragma once
// What the employee and team forms share: a new record of the server model or the edit of a stored one,
// on a white scrolling page under the form's bar. "Save" checks the fields, keeps a progress dialog up
// until the answer (so a second press cannot send a second request) and sends body() as a create or, for
// an edit, as the edit of the stored record's id (FormScreen's record model). A stored create closes the form; an edit stays open with
// the stored record as its own, and a refusal keeps everything in the form.

#include "shared/forms/form_screen.h"

#include <boost/json/object.hpp>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace staff {

class StaffForm : public FormScreen {
    Q_OBJECT
public:
    bool isCreating() const { return !edited().has_value(); }
    bool closesWhenStored() const override { return isCreating(); }
    QCoro::Task<> save() { return submit(); }

signals:
    // A save's outcome is shown, stored or not.
    void saveEnded();

protected:
    // `model` names the record to the server and in the notices; `progress` is the dialog's text.
    StaffForm(QString model, QString progress, const QString& title, std::optional<boost::json::object> record, const QString& objectName,
              QWidget* parent);

    // The page's column of fields.
    QVBoxLayout* column() const { return column_; }

    void showOutcome(const WriteOutcome& outcome) override;
    void setSaving(bool saving) override;

private:
    QString progressText_;
    QVBoxLayout* column_;
    QPointer<QWidget> progress_; // the progress dialog while a save runs
};

} // namespace staff
