// System share on the desktop: sharing files offers a save dialog for a copy of each one and puts
// their paths on the clipboard, so they can be pasted into another program.
//
// Method "shareFiles", arguments {"paths": [file paths], "text": the accompanying text}. Answers
// {"status": "success"} once every copy is saved, {"status": "dismissed"} when a dialog is cancelled,
// and an error when a path is not a readable file or a copy cannot be written.
//
// The dialogs are children of the call's caller (engine::Messenger::caller()), else of the view's
// window: they belong to the caller's screen, which closes them when it goes; once it has gone, the
// share ends there, dismissed.
#include "plugin_api.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QStringList>

#include <boost/json/object.hpp>

#include <memory>

namespace {

QString toQString(const boost::json::value* value)
{
    if (!value || !value->is_string())
        return {};
    const auto& text = value->get_string();
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

engine::MethodResult status(const char* text)
{
    return engine::MethodResult::success(boost::json::object{{"status", text}});
}

// Copies `source` to `target`, replacing a file already there (the dialog asked before).
bool copyOver(const QString& source, const QString& target)
{
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    if (QFile::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

// Offers one save dialog after the other, then answers once.
class ShareSession : public std::enable_shared_from_this<ShareSession> {
public:
    ShareSession(QWidget* parent, QStringList paths, QString text, engine::Reply reply)
        : parent_(parent)
        , hadParent_(parent != nullptr)
        , paths_(std::move(paths))
        , text_(std::move(text))
        , reply_(std::move(reply))
    {
    }

    void next()
    {
        if (paths_.isEmpty()) {
            finish(status("success"));
            return;
        }
        if (hadParent_ && !parent_) {
            finish(status("dismissed"));
            return;
        }
        const QString source = paths_.takeFirst();
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty())
            folder = QFileInfo(source).absolutePath();
        auto* dialog = new QFileDialog(parent_, text_.isEmpty() ? QStringLiteral("Save a copy") : text_,
                                       folder + QLatin1Char('/') + QFileInfo(source).fileName());
        dialog->setObjectName(QStringLiteral("shareSaveDialog"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto self = shared_from_this();
        auto movedOn = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [self, source, movedOn](const QString& target) {
            *movedOn = true;
            if (copyOver(source, target))
                self->next();
            else
                self->finish(engine::MethodResult::error("copy_failed", "Could not save a copy at " + target.toStdString()));
        });
        // Cancelled, or closed with its window: the share ends there.
        QObject::connect(dialog, &QObject::destroyed, [self, movedOn] {
            if (!*movedOn)
                self->finish(status("dismissed"));
        });
        dialog->open();
    }

private:
    void finish(engine::MethodResult result)
    {
        if (answered_)
            return;
        answered_ = true;
        reply_(std::move(result));
    }

    QPointer<QWidget> parent_;
    bool hadParent_ = false;
    QStringList paths_;
    QString text_;
    engine::Reply reply_;
    bool answered_ = false;
};

} // namespace

PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(engine::PluginRegistrar* registrar)
{
    QPointer<QWidget> view = registrar->view();
    engine::Messenger* messenger = &registrar->messenger();
    messenger->setMethodHandler(
        plugins::kShareChannel, [view, messenger](const std::string& method, const boost::json::value& arguments, engine::Reply reply) {
            if (method != "shareFiles") {
                reply(engine::MethodResult::notImplemented());
                return;
            }
            const auto* map = arguments.if_object();
            const auto* list = map ? map->if_contains("paths") : nullptr;
            if (!list || !list->is_array() || list->get_array().empty()) {
                reply(engine::MethodResult::error("invalid_arguments", "shareFiles needs a non-empty list \"paths\""));
                return;
            }
            QStringList paths;
            for (const auto& element : list->get_array()) {
                const QString path = toQString(&element);
                if (path.isEmpty() || !QFileInfo(path).isFile() || !QFileInfo(path).isReadable()) {
                    reply(engine::MethodResult::error("file_not_found", "Not a readable file: " + path.toStdString()));
                    return;
                }
                paths.append(QFileInfo(path).absoluteFilePath());
            }
            QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')));
            std::make_shared<ShareSession>(plugins::windowParent(*messenger, view), std::move(paths), toQString(map->if_contains("text")),
                                           std::move(reply))
                ->next();
        });
}
