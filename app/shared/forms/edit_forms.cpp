/*
 * Keeps one process-wide list of forms, filled by registration and searched by name when a record
 * is opened for editing.
 */
#include "shared/forms/edit_forms.h"

#include "shared/forms/form_screen.h"

#include <QDebug>

namespace {

QList<forms::EditForm>& registry()
{
    static QList<forms::EditForm> forms;
    return forms;
}

} // namespace

namespace forms {

void registerEditForm(EditForm form)
{
    QList<EditForm>& forms = registry();
    for (EditForm& known : forms)
        if (known.name == form.name) {
            // Overwriting in place keeps the entry's position in registration order.
            known = std::move(form);
            return;
        }
    forms.append(std::move(form));
}

const QList<EditForm>& editForms()
{
    // This is the live list: registering a form while iterating over it can invalidate the
    // iterators.
    return registry();
}

FormScreen* openEdit(QStringView name, boost::json::object record)
{
    for (const EditForm& form : registry())
        if (form.name == name) {
            FormScreen* screen = form.open(std::move(record));
            screen->setWrittenModel(form.model);
            return screen;
        }
    qWarning().noquote() << QStringLiteral("No edit form is registered as %1").arg(name);
    return nullptr;
}

} // namespace forms
