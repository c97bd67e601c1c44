#include "shared/screen_parts/upload_progress.h"

#include "modules/login/progress_indicator.h"
#include "shared/assets/asset_names.h"
#include "shared/components/tap_card.h"
#include "widgets/container/asset_image.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace uploads {

namespace {

class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* form, const QString& text, const QString& objectName, net::CancelHandle cancel)
        : QDialog(form->window())
        , cancel_(std::move(cancel))
    {
        setObjectName(objectName);
        setModal(true);
        auto* column = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new ProgressIndicator(this));
        row->addWidget(ui::plainLabel(text, this));
        column->addLayout(row);
        if (cancel_) {
            button_ = new QPushButton(QStringLiteral("Cancel"), this);
            button_->setObjectName(QStringLiteral("cancelUpload"));
            button_->setAccessibleName(QStringLiteral("Cancel"));
            button_->setAutoDefault(false);
            connect(button_, &QPushButton::clicked, this, &ProgressDialog::reject);
            column->addWidget(button_, 0, Qt::AlignTrailing);
        }
    }
    // Escape, the window's close and Cancel end the uploads; the form closes the dialog when its save
    // has ended.
    void reject() override
    {
        if (cancel_)
            cancel_->cancel();
    }
    void endCancel()
    {
        cancel_.reset();
        if (button_)
            button_->setEnabled(false);
    }

private:
    net::CancelHandle cancel_;
    QPushButton* button_ = nullptr;
};

} // namespace

QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName, net::CancelHandle cancel)
{
    auto* dialog = new ProgressDialog(form, text, objectName, std::move(cancel));
    dialog->show();
    return dialog;
}

void endCancel(const QPointer<QWidget>& progress)
{
    if (auto* dialog = dynamic_cast<ProgressDialog*>(progress.data()))
        dialog->endCancel();
}

void showStopped(const QWidget* form, const WriteOutcome& outcome)
{
    ui::SnackBar bar;
    bar.text = writes::stoppedText(outcome);
    bar.background = ColorManager::material::red;
    bar.duration = std::chrono::seconds(5);
    ui::showSnackBar(form, std::move(bar));
}

TapCard* attachArea(const QString& text, const char* role, QWidget* parent)
{
    auto* area = new TapCard(parent);
    area->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QString()));
    area->setCursor(Qt::PointingHandCursor);
    auto* column = ui::layOut<QVBoxLayout>(area, QStringLiteral("attachArea"), role, {16, 16, 16, 16}, 6);
    auto* icon = ui::plainLabel({}, area);
    icon->setPixmap(assets::tinted(assets::icons::duotoneFilesUpload, ColorManager::mainColor, QSize(48, 48)));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* label = ui::plainLabel(text, area);
    label->setObjectName(QStringLiteral("attachText"));
    label->setFont(styles::dmSansFont(14, 500));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return area;
}

} // namespace uploads
