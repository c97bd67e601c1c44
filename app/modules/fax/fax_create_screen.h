#pragma once
// The new-fax form: the organisation's sending number, the recipient's source and number, one document
// or one photo, and Send. Opened without presets from the fax list, or preset to a number and a source
// by the send-fax buttons of other modules.

#include "core/json.h"
#include "modules/fax/fax_records.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class CustomTextFormField;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace faxsms {
class FaxAttachments;
class SendControl;
} // namespace faxsms

class FaxCreateScreen final : public QWidget {
    Q_OBJECT
public:
    // The entries of the "Fax To" box; the first is a placeholder that leaves the source empty.
    static const QStringList faxToEntries;

    FaxCreateScreen(std::optional<QString> remoteFaxNumber = std::nullopt, std::optional<QString> recipientSource = std::nullopt,
                    QWidget* parent = nullptr);
    ~FaxCreateScreen() override;

    // Loads the number lists, then applies the presets the user has not overridden.
    QCoro::Task<> getOptions();
    // The Send button.
    QCoro::Task<> createNewFax();

    // What the controls do: the organisation picker, the "Fax To" box and the number pickers.
    void setOrganization(std::optional<QString> number);
    void chooseSource(std::optional<QString> source);
    void setRecipientNumber(std::optional<QString> number);

    const std::optional<QString>& organization() const { return local_; }
    const std::optional<QString>& recipientSource() const { return source_; }
    const std::optional<QString>& recipientNumber() const { return remote_; }
    const faxsms::FaxOptions& options() const { return options_; }
    bool optionsLoaded() const { return optionsLoaded_; }

    QWidget* organizationPicker() const { return organizationPicker_; }
    QComboBox* faxToBox() const { return faxTo_; }
    QLabel* faxToError() const { return faxToError_; }
    QWidget* numberPicker() const { return numberPicker_; } // none for MANUAL and other sources
    CustomTextFormField* manualField() const { return manual_; }
    faxsms::FaxAttachments* attachments() const { return attachments_; }
    faxsms::SendControl* sendControl() const { return send_; }

signals:
    void optionsReady();

private:
    void rebuildOrganizationPicker();
    void rebuildRecipient();
    bool validateForm();

    QString token_;
    std::optional<QString> presetNumber_;
    std::optional<QString> presetSource_;
    faxsms::FaxOptions options_;
    bool optionsLoaded_ = false;
    std::optional<QString> local_;
    std::optional<QString> source_;
    std::optional<QString> remote_;
    bool sourceTouched_ = false;
    bool numberTouched_ = false;

    QVBoxLayout* organizationHolder_ = nullptr;
    QWidget* organizationPicker_ = nullptr;
    QComboBox* faxTo_ = nullptr;
    QLabel* faxToError_ = nullptr;
    QVBoxLayout* numberHolder_ = nullptr;
    QWidget* numberPicker_ = nullptr;
    CustomTextFormField* manual_ = nullptr;
    faxsms::FaxAttachments* attachments_ = nullptr;
    faxsms::SendControl* send_ = nullptr;
};
