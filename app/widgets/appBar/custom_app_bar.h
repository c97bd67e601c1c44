#pragma once
// The top bar of the home screens while a token is stored: the side-menu button, one control by role
// (the notification bell for customers, the own-teams button for administrators, "Manage my shift"
// for everybody else) and the organisation's logo or name. "Manage my shift" opens a sheet that asks
// the server for the user's shift state and starts or stops a shift or a break.

#include "core/json.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QPushButton;

class CustomAppBar final : public QWidget {
    Q_OBJECT
public:
    // The logo path is below the storage base (preference "link" + "storage/"); none shows the
    // organisation's name.
    CustomAppBar(std::optional<QString> orgLogo, int notificationCount, QWidget* parent = nullptr);

    // Opens the shift sheet over the screen that holds the context.
    static void showShiftActionsModal(QWidget* context);

    const QString& storageUrl() const { return storageUrl_; }
    QAbstractButton* menuButton() const { return menu_; }
    QAbstractButton* bellButton() const { return bell_; }   // customers only
    QAbstractButton* teamsButton() const { return teams_; } // administrators only
    QAbstractButton* shiftButton() const { return shift_; } // everybody else
    QWidget* logo() const { return logo_; }                 // with a logo path
    QLabel* organizationName() const { return name_; }      // without one

    QSize sizeHint() const override;

private:
    QString storageUrl_;
    QAbstractButton* menu_ = nullptr;
    QAbstractButton* bell_ = nullptr;
    QAbstractButton* teams_ = nullptr;
    QAbstractButton* shift_ = nullptr;
    QWidget* logo_ = nullptr;
    QLabel* name_ = nullptr;
};

// The content of the shift sheet: the four actions as the server allows them now.
class ShiftActionsSheet final : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Loading, LoadFailed, StatusRefused, Ready };

    // `baseUrl` ends with "api/"; snack-bars show on the screen of the context (or the root).
    ShiftActionsSheet(QString baseUrl, QString token, QWidget* context, QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    QString message() const; // the text shown in place of the rows
    // The four rows, in order: Start Shift, Start Break, Stop Break, Stop Shift.
    const QList<QPushButton*>& rows() const { return rows_; }

    // One action row: enabled rows react to taps, disabled ones ignore them.
    QPushButton* actionTile(const QString& iconPath, const QString& label, bool enabled, std::function<void()> onTap);
    // Posts one action; closes the sheet when the reply arrives and tells the user the outcome.
    QCoro::Task<> performAction(QString url, std::optional<boost::json::object> body = std::nullopt);

private:
    QCoro::Task<> loadStatus();
    void showMessage(const QString& text);
    void showRows(const boost::json::object& status);
    void closeSheet();

    QString startShiftUrl_, startBreakUrl_, endBreakUrl_, endShiftUrl_, statusUrl_;
    QString token_;
    QPointer<QWidget> context_;
    Phase phase_ = Phase::Loading;
    QWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QList<QPushButton*> rows_;
};
