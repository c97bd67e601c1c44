/*
 * Ties the cancellation of running uploads to the life of a progress dialog. showProgress puts a
 * watch object under the dialog, which holds the cancel handle and fires it from the button, from
 * Escape and from its own destructor. endCancel and closeProgress look that watch up and make it
 * drop the handle, so a dialog that ends afterwards stops nothing. Callers hold the dialog as a
 * QPointer, so a call after its destruction does nothing. showStopped and attachArea keep no state
 * and need no dialog.
 */
#include "shared/screen_parts/upload_progress.h"

#include "core/detach.h"
#include "modules/login/progress_indicator.h"
#include "shared/assets/asset_names.h"
#include "shared/components/tap_card.h"
#include "widgets/container/asset_image.h"
#include "shared/network/styles/colors.h"
#include "shared/screen_parts/screen_writes.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/message_bar.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QKeyEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace uploads {

namespace {

// What the dialog watches: the uploads' cancellation, used by Cancel and Escape, and by the dialog's end
// while it is still held (the form's route went while the files went up).
class UploadWatch final : public QObject {
public:
    UploadWatch(QWidget* dialog, net::CancelHandle cancel, QPushButton* button)
        : QObject(dialog)
        , cancel_(std::move(cancel))
        , button_(button)
    {
        setObjectName(QStringLiteral("uploadWatch"));
        dialog->installEventFilter(this);
        if (button_)
            connect(button_, &QPushButton::clicked, this, &UploadWatch::cancel);
    }
    // As a child of the dialog, the watch is destroyed with it, so every way the dialog can go
    // ends here. After endCancel the handle is empty and this does nothing.
    ~UploadWatch() override { cancel(); }

    // The handle stays held after a cancel, so a click followed by the dialog's end calls it
    // twice.
    void cancel()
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Escape is swallowed even when no handle is held, so the key never reaches the dialog's
        // own handling.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    net::CancelHandle cancel_;
    // The button is another child of the dialog and may be deleted before the watch, hence the
    // guarded pointer.
    QPointer<QPushButton> button_;
};

UploadWatch* watchOf(const QPointer<QWidget>& progress)
{
    // The class has no Q_OBJECT, so the type alone does not tell it from other QObject children:
    // the name does, and must match the one set in the constructor.
    return progress ? progress->findChild<UploadWatch*>(QStringLiteral("uploadWatch"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QPointer<QWidget> showProgress(QWidget* form, const QString& text, const QString& objectName, net::CancelHandle cancel)
{
    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(objectName);
    dialog->setAccessibleName(text);
    auto* content = new QWidget(dialog);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new ProgressIndicator(content));
    row->addWidget(ui::plainLabel(text, content), 1);
    dialog->setContent(content);
    QPushButton* button = nullptr;
    if (cancel) {
        button = new QPushButton(QStringLiteral("Cancel"), dialog);
        button->setObjectName(QStringLiteral("cancelUpload"));
        button->setAccessibleName(QStringLiteral("Cancel"));
        button->setAutoDefault(false);
        dialog->addAction(button);
    }
    // Made even without a handle, since it also keeps Escape from the dialog; the dialog owns it.
    new UploadWatch(dialog, std::move(cancel), button);
    QPointer<QWidget> shown(dialog);
    ui::DialogOptions options;
    options.barrierDismissible = false;
    detach(ui::showDialog(form, dialog, options));
    return shown;
}

void endCancel(const QPointer<QWidget>& progress)
{
    if (auto* watch = watchOf(progress))
        watch->endCancel();
}

void closeProgress(const QPointer<QWidget>& progress)
{
    // Must come before the close: a watch still holding its handle would cancel when the dialog is
    // destroyed.
    endCancel(progress);
    if (progress)
        ui::closePopup(progress);
}

void showStopped(const QWidget* form, const WriteOutcome& outcome)
{
    // A form that has left the screen (its route ended, which cancels its uploads) has nothing to tell.
    if (!form->isVisible())
        return;
    ui::SnackBar bar;
    bar.text = writes::stoppedText(outcome);
    bar.background = ColorManager::material::red;
    bar.duration = std::chrono::seconds(5);
    ui::showSnackBar(form, std::move(bar));
}

TapCard* attachArea(const QString& text, const char* role, QWidget* parent)
{
    auto* area = new TapCard(parent);
    // Line breaks go with nothing put in their place, so a text needs its own space beside the
    // break: "Add \nfiles" is read as "Add files".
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
