/*
 * Builds the dialog that asks before an account is deleted and wires its two buttons. Cancel just
 * closes it, while confirm passes the deletion to the AppCubit reached through the root widget.
 * The dialog gives no answer back to the caller; the buttons do all the work.
 */
#include "modules/profile/delete_confirmation_dialog.h"

#include "core/detach.h"
#include "generated/l10n.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/login/cubit/RolesManager.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/dialogs.h"
#include "ui/root.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace constants {

namespace {

// Role and the "customer" state are set for styling only; the click is connected by the caller.
QPushButton* dialogButton(const QString& text, const QString& objectName, QSize size, const char* role, bool customer)
{
    auto* button = new QPushButton(text.toUpper());
    button->setObjectName(objectName);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(styles::dmSansFont(13, 600));
    ui::setRole(button, role);
    ui::setState(button, "customer", customer);
    return button;
}

} // namespace

void showDeleteConfirmationDialog(const QWidget* context)
{
    const S& s = S::of(context);
    // Customers see blue borders, staff purple.
    const bool customer = RoleManager::hasRole(QStringLiteral("Customer"));

    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(QStringLiteral("deleteConfirmationDialog"));
    dialog->setBackgroundColor(ColorManager::material::grey200);
    dialog->setTitle(s.c_delete());
    auto* text = ui::plainLabel(s.sure_delete());
    text->setWordWrap(true);
    dialog->setContent(text);

    auto* cancel = dialogButton(s.cancel(), QStringLiteral("cancelDelete"), QSize(100, 40), "profile-delete-cancel", customer);
    // With the dialog as context the connection ends when the dialog is destroyed, so the captured
    // pointer is valid whenever this runs.
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { ui::closePopup(dialog); });
    dialog->addAction(cancel);

    // The deletion outlives the dialog: it signs out through the root, not through the dialog.
    QPointer<const QWidget> root(ui::Root::of(context));
    auto* confirm = dialogButton(s.c_delete(), QStringLiteral("confirmDelete"), QSize(150, 40), "profile-delete-confirm", customer);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, root] {
        // The deletion is started first and closing comes last: nothing in this handler uses the
        // dialog or the captures afterwards.
        AppCubit::get(root)->deleteUser(root);
        ui::closePopup(dialog);
    });
    dialog->addAction(confirm);

    // Not awaited, because the result of the dialog is not needed.
    detach(ui::showDialog(context, dialog));
}

} // namespace constants
