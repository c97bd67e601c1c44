#pragma once
// Every form that edits a stored record, by name: the modules register theirs when they register their
// screens, and the openers that hold the record make the form through here, so that whatever walks over
// the edit forms (the tests that save each one unchanged) reaches each of them. (The customer's service
// line is opened by its route with the customer's id beside the line; it is registered all the same.)
//
//     forms::registerEditForm({.name = u"ServiceEditScreen"_s, .model = u"Service"_s,
//                              .open = [](boost::json::object record) { return new ServiceEditScreen(std::move(record)); },
//                              .sent = ServiceEditScreen::sendRules()});
//     …
//     QWidget* form = forms::openEdit(u"ServiceEditScreen", service_);

#include "shared/forms/send_rules.h"

#include <boost/json/object.hpp>

#include <QList>
#include <QString>

#include <functional>

class FormScreen;

namespace forms {

struct EditForm {
    QString name;  // the opener's name for it
    QString model; // the server model of the records it edits
    std::function<FormScreen*(boost::json::object record)> open;
    SendRules sent; // how it sends each key of the record (the form's own rules)
};

// Registers the form under its name (a second registration of a name replaces the first).
void registerEditForm(EditForm form);
// Every registered edit form, in the order registered.
const QList<EditForm>& editForms();
// A new form of that name editing `record`; none (logged) when nobody registered the name.
FormScreen* openEdit(QStringView name, boost::json::object record);

} // namespace forms
