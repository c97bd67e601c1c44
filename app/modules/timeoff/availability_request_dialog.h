#pragma once
// "Time Off Request": the employee, the start and end dates, the reason and the leave type of a new
// request. "Submit" is enabled with an employee and a leave type; the fields are checked when it is
// pressed (required dates and reason, the end not before the start). Only a stored request closes the
// dialog, with the sent body; a refused or failed one keeps it open with its values. While the request is
// on its way nothing in the dialog takes input and nothing closes it (Cancel, a tap beside it, Escape,
// Back), so its outcome always shows.

#include "shared/forms/input_lock.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QDate>
#include <QFrame>

#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class AvailabilityRequestDialog final : public QFrame {
    Q_OBJECT
public:
    explicit AvailabilityRequestDialog(QDate start, QWidget* parent = nullptr);

    // The picker's range.
    static inline const QDate firstDate{2020, 1, 1};
    static inline const QDate lastDate{2100, 1, 1};

    bool isLoadingEmployees() const { return loadingEmployees_; }
    void chooseEmployee(std::optional<QString> id);
    std::optional<QString> employee() const { return employee_; }
    void setDates(const QString& start, const QString& end);
    QLineEdit* startField() const { return start_; }
    QLineEdit* endField() const { return end_; }
    QPlainTextEdit* reasonField() const { return reason_; }
    QComboBox* leaveTypeBox() const { return leaveType_; }
    QPushButton* submitButton() const { return submit_; }
    QString errorText(const QString& field) const;
    // The create body as it would be sent now.
    boost::json::object body() const;

    QCoro::Task<> _submitForm();

private:
    QCoro::Task<> fetchEmployees();
    QCoro::Task<> _selectDate(QLineEdit* field);
    void rebuildEmployeeBox();
    void refreshSubmit();
    bool validate();

    void setSubmitting(bool submitting);

    bool loadingEmployees_ = true;
    bool submitting_ = false;
    forms::InputLock lock_{this};
    boost::json::array employees_;
    std::optional<QString> employee_;
    QStackedWidget* content_ = nullptr;
    QVBoxLayout* employeeSlot_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QPlainTextEdit* reason_ = nullptr;
    QComboBox* leaveType_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* submit_ = nullptr;
    QWidget* submitRing_ = nullptr; // stands for Submit's label while a request is on its way
    QLabel* startError_ = nullptr;
    QLabel* endError_ = nullptr;
    QLabel* reasonError_ = nullptr;
};
