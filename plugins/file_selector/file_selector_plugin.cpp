// File selection dialogs.
//
// "openFile": lets the user choose one existing file. Arguments (all optional):
//   {"acceptedTypeGroups": [{"label": "Images", "extensions": ["png", "jpg"]}],
//    "initialDirectory": "/path", "confirmButtonText": "Open"}
// Answers the chosen file's path, or null when the dialog is cancelled or closed with its caller.
//
// "openFiles": lets the user choose several existing files; the same arguments. Answers the list of the
// chosen paths, or null when the dialog is cancelled.
//
// The dialog is a child of the call's caller (engine::Messenger::caller()), else of the view's window:
// it belongs to the caller's screen, which closes it when it goes.

#include "plugin_api.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include <utility>

namespace {

QString text(const boost::json::object& object, const char* key)
{
    if (const auto* value = object.if_contains(key); value && value->is_string())
        return QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size()));
    return {};
}

// "Images (*.png *.jpg)" for each group; extensions keep only letters and digits.
QStringList nameFilters(const boost::json::object& arguments)
{
    QStringList filters;
    const auto* groups = arguments.if_contains("acceptedTypeGroups");
    if (!groups || !groups->is_array())
        return filters;
    for (const auto& group : groups->get_array()) {
        const auto* object = group.if_object();
        if (!object)
            continue;
        QStringList patterns;
        if (const auto* extensions = object->if_contains("extensions"); extensions && extensions->is_array()) {
            for (const auto& extension : extensions->get_array()) {
                if (!extension.is_string())
                    continue;
                QString clean;
                for (const QChar c : QString::fromUtf8(extension.get_string().data(), qsizetype(extension.get_string().size())))
                    if (c.isLetterOrNumber())
                        clean += c;
                if (!clean.isEmpty())
                    patterns << QStringLiteral("*.") + clean;
            }
        }
        QString label = text(*object, "label");
        if (label.isEmpty())
            label = QStringLiteral("Files");
        filters << (patterns.isEmpty() ? label + QStringLiteral(" (*)") : QStringLiteral("%1 (%2)").arg(label, patterns.join(u' ')));
    }
    return filters;
}

void openFile(QWidget* parent, const boost::json::object& arguments, engine::Reply reply, bool several)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (const QStringList filters = nameFilters(arguments); !filters.isEmpty())
        dialog->setNameFilters(filters);
    if (const QString directory = text(arguments, "initialDirectory"); !directory.isEmpty())
        dialog->setDirectory(directory);
    if (const QString confirm = text(arguments, "confirmButtonText"); !confirm.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, confirm);

    // The answer goes out exactly once, when the dialog closes either way.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, reply, answered, several](int result) {
        if (*answered)
            return;
        *answered = true;
        const QStringList files = dialog->selectedFiles();
        if (result != QDialog::Accepted || files.isEmpty()) {
            reply(engine::MethodResult::success(nullptr));
        } else if (several) {
            boost::json::array paths;
            for (const QString& file : files)
                paths.emplace_back(file.toStdString());
            reply(engine::MethodResult::success(std::move(paths)));
        } else {
            reply(engine::MethodResult::success(boost::json::string(files.first().toStdString())));
        }
    });
    // Deleted with its caller without being closed first: nothing was chosen.
    QObject::connect(dialog, &QObject::destroyed, [reply, answered] {
        if (!std::exchange(*answered, true))
            reply(engine::MethodResult::success(nullptr));
    });
    dialog->open();
}

} // namespace

PLUGIN_EXPORT void FileSelectorPluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    QPointer<QWidget> view(registrar->view());
    engine::Messenger* messenger = &registrar->messenger();
    messenger->setMethodHandler(plugins::kFileSelectorChannel,
                                [view, messenger](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
                                    static const boost::json::object none;
                                    const auto* object = arguments.if_object();
                                    if (method == "openFile" || method == "openFiles")
                                        openFile(plugins::windowParent(*messenger, view), object ? *object : none, std::move(reply),
                                                 method == "openFiles");
                                    else
                                        reply(engine::MethodResult::notImplemented());
                                });
}
