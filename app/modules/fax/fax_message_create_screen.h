#pragma once
// The new-message form of a fax conversation: the conversation's counterpart, status and owner, one
// document or one photo, and Send. The numbers are the conversation's own.

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace faxsms {
class FaxAttachments;
class SendControl;
} // namespace faxsms

class FaxMessageCreateScreen final : public QWidget {
    Q_OBJECT
public:
    explicit FaxMessageCreateScreen(RecordMap faxGroup, QWidget* parent = nullptr);
    ~FaxMessageCreateScreen() override;

    const RecordMap& faxGroup() const { return faxGroup_; }
    // The Send button.
    QCoro::Task<> createNewFaxMessage();

    faxsms::FaxAttachments* attachments() const { return attachments_; }
    faxsms::SendControl* sendControl() const { return send_; }

private:
    RecordMap faxGroup_;
    QString token_;
    faxsms::FaxAttachments* attachments_ = nullptr;
    faxsms::SendControl* send_ = nullptr;
};
