#pragma once
// One fax message: the counterpart, the conversation's status and owner, the message's latest note
// with a sheet to write a new one, and its document.

#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class FaxMessageDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    FaxMessageDetailsScreen(RecordMap faxGroup, boost::json::object faxMessage, QWidget* parent = nullptr);
    ~FaxMessageDetailsScreen() override;

    const RecordMap& faxGroup() const { return faxGroup_; }
    const boost::json::object& faxMessage() const { return faxMessage_; }

    // The note sheet: opens it with an empty field.
    void _showNoteDialog();
    // Saves the sheet's note; the sheet closes only once the server has stored it.
    QCoro::Task<> addNote(QWidget* sheetContext);

    // The open sheet's parts (none while it is closed).
    QPlainTextEdit* noteController() const { return sheet_ ? noteController_ : nullptr; }
    QPushButton* submitButton() const { return sheet_ ? submit_ : nullptr; }
    bool showNoteRequired() const { return showNoteRequired_; }
    QWidget* noteSheet() const { return sheet_; }

private:
    void setShowNoteRequired(bool show);

    RecordMap faxGroup_;
    boost::json::object faxMessage_;
    QPointer<QWidget> sheet_;
    // Parts of the open sheet; valid while sheet_ is.
    QPlainTextEdit* noteController_ = nullptr;
    QLabel* required_ = nullptr;
    QPushButton* submit_ = nullptr;
    bool showNoteRequired_ = false;
};
