// The room's composer: the text field with its emoji, attach and camera buttons, the strip of chosen
// files, the send button or the voice recorder, and the send sequence with its uploads.
#include "modules/chatV2/chat_screen.h"

#include "core/channels.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "Api/api_request.h"
#include "modules/chatV2/chat_emoji_sheet.h"
#include "modules/chatV2/chat_icons.h"
#include "modules/chatV2/chat_parts.h"
#include "modules/chatV2/chat_spinner.h"
#include "modules/chatV2/voice_recorder.h"
#include "modules/chatV2/websocket_manager.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/pictures/flow_layout.h"
#include "shared/pictures/picture_loader.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/dialogs.h"
#include "ui/direction.h"
#include "ui/icons.h"

#include "plugin_api.h"
#include "ui/text.h"
#include "ui/style_roles.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qint64 maxVoiceBytes = 3'145'728;

// The outcome of one upload. Only Stored carries a reply, the server's parsed JSON; the other two
// hold a null value, so callers look at the kind first.
struct Upload {
    enum Kind { Stored, Skipped, Failed } kind = Failed;
    boost::json::value reply;
};

// One multipart upload of a file; a missing file is skipped.
QCoro::Task<Upload> postFile(QUrl url, QString field, QString path, QString token, QByteArray contentType, bool acceptJson,
                             std::chrono::milliseconds timeout)
{
    // The arguments are by-value copies that live in the coroutine's frame, so they stay valid
    // across the co_await below even when the caller passed temporaries.
    if (!QFileInfo::exists(path)) {
        qDebug().noquote() << "File does not exist: " + path;
        co_return Upload{Upload::Skipped, nullptr};
    }
    net::HttpRequest request("POST", url);
    request.bearer(token);
    if (acceptJson)
        request.header("Accept", "application/json");
    // The name sent along is the part after the last slash: "/a/b/cat.png" goes out as "cat.png".
    request.file({field, path, path.section(QLatin1Char('/'), -1), contentType});
    // A large file on a slow line goes on as long as it moves; one that stands still, or a reply that
    // does not come, ends it.
    request.withIdleTimeout(timeout).withReplyTimeout(timeout);
    auto sending = net::send(std::move(request));
    const net::HttpResponse response = co_await sending;
    // Only a 200 counts as stored. A request that got no status at all is logged with its error
    // text instead of a status and body.
    if (!response.isStatus(200)) {
        qDebug().noquote() << "❌ Upload of" << path << "failed:"
                           << (response.hasStatus() ? QString::number(response.status) + QLatin1Char(' ') + QString::fromUtf8(response.body)
                                                    : response.errorText);
        co_return Upload{Upload::Failed, nullptr};
    }
    // A 200 whose body is not JSON is a failure too, since the callers need the reply to know
    // where the file went.
    auto parsed = response.json();
    if (!parsed) {
        qDebug().noquote() << "❌ Upload of" << path << "answered no JSON";
        co_return Upload{Upload::Failed, nullptr};
    }
    co_return Upload{Upload::Stored, std::move(*parsed)};
}

// The composer's text without the text a send took from it. That text ends the composer's: a send given
// back meanwhile put its own words before it. Changed otherwise, the composer keeps its text whole.
QString withoutTakenText(const QString& composed, const QString& taken)
{
    // With "hi" taken, a composer holding "hi" becomes empty and "old\nhi" becomes "old": 6
    // characters less the 2 taken and 1 for the line break. "hi there" is returned whole.
    if (composed == taken)
        return {};
    // Without the check for empty text, a send that took no words would still cut a trailing line
    // break from the composer.
    if (!taken.isEmpty() && composed.endsWith(QLatin1Char('\n') + taken))
        return composed.left(composed.size() - taken.size() - 1);
    return composed;
}

// The stored addresses, in the order of the paths. There are fewer than there were paths when a
// file was skipped, and after a failure only those stored before it.
struct Uploads {
    QStringList addresses;
    bool failed = false;
};

// The files one by one, in order; a missing file is skipped, and the first failure ends the run. An
// image's reply gives its "imageUrl", a document's reply is its stored path as a JSON text.
QCoro::Task<Uploads> uploadEach(QStringList paths, QUrl url, QString field, QString token, std::chrono::milliseconds timeout)
{
    Uploads out;
    // The form field's name also selects how the reply is read: "image" expects an object, any
    // other name expects the whole reply to be a string.
    const bool images = field == QLatin1String("image");
    for (const QString& path : paths) {
        qDebug().noquote() << (images ? "Uploading image: " : "Uploading file: ") + path;
        auto upload = postFile(url, field, path, token, "application/octet-stream", false, timeout);
        const Upload result = co_await upload;
        if (result.kind == Upload::Skipped)
            continue;
        const auto* reply = result.reply.if_object();
        const boost::json::value* address = images ? (reply ? reply->if_contains("imageUrl") : nullptr) : &result.reply;
        // A stored file whose reply has the wrong shape, such as an image answer without
        // "imageUrl", ends the run just as a failed request does, because there is no address to
        // put in the message.
        if (result.kind == Upload::Failed || !address || !address->is_string()) {
            out.failed = true;
            co_return out;
        }
        out.addresses << json::textOf(*address);
    }
    co_return out;
}

// The 36 pixels equal the text field's least height, so the bottom-aligned buttons line up with a
// single line of text and stay at the bottom when the field grows.
QToolButton* iconButton(ChatIcon icon, const QString& name, const QString& accessible, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setIcon(chatIcon(icon, ColorManager::material::grey));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds the composer once and keeps its parts in members for the other methods here. The strip of
// chosen files starts hidden and empty; _buildSelectedFiles() fills it, and refreshComposer()
// decides which buttons show.
QWidget* ChatScreen::_buildMessageInput()
{
    auto* composer = new QWidget(this);
    composer->setObjectName(QStringLiteral("composer"));
    composer->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(composer, "chat-composer");
    auto* column = new QVBoxLayout(composer);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    selectedStrip_ = new QWidget(composer);
    selectedStrip_->setObjectName(QStringLiteral("selectedFiles"));
    // The layout installs itself on the strip. _buildSelectedFiles() casts it back to a
    // QVBoxLayout without a check, so its type has to stay the same in both places.
    new QVBoxLayout(selectedStrip_);
    selectedStrip_->layout()->setContentsMargins(0, 0, 0, 0);
    selectedStrip_->hide();
    column->addWidget(selectedStrip_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* field = new QWidget(composer);
    field->setObjectName(QStringLiteral("composerField"));
    field->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(field, "chat-composer-field");
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(6, 2, 6, 2);
    fieldRow->setSpacing(2);
    emojiButton_ = iconButton(ChatIcon::EmojiEmotions, QStringLiteral("emojiButton"), QStringLiteral("Emoji"), field);
    _messageController = new QPlainTextEdit(field);
    _messageController->setObjectName(QStringLiteral("messageField"));
    _messageController->setPlaceholderText(QStringLiteral("Type a message"));
    _messageController->setFrameShape(QFrame::NoFrame);
    ui::setRole(_messageController, "chat-composer-text");
    QFont font = styles::dmSansFont(15);
    // The second family supplies the emoji glyphs that the text font lacks.
    font.setFamilies({styles::dmSans(), QStringLiteral("Noto Color Emoji")});
    _messageController->setFont(font);
    _messageController->setFixedHeight(36);
    _messageController->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Sends the field's key presses through eventFilter() first, which is where Enter becomes a
    // send.
    _messageController->installEventFilter(this);
    attachButton_ = iconButton(ChatIcon::AttachFile, QStringLiteral("attachButton"), QStringLiteral("Attach"), field);
    cameraButton_ = iconButton(ChatIcon::CameraAlt, QStringLiteral("cameraButton"), QStringLiteral("Camera"), field);
    fieldRow->addWidget(emojiButton_, 0, Qt::AlignBottom);
    fieldRow->addWidget(_messageController, 1);
    fieldRow->addWidget(attachButton_, 0, Qt::AlignBottom);
    fieldRow->addWidget(cameraButton_, 0, Qt::AlignBottom);
    row->addWidget(field, 1);

    sendButton_ = new QPushButton(composer);
    sendButton_->setObjectName(QStringLiteral("sendButton"));
    sendButton_->setAccessibleName(QStringLiteral("Send"));
    sendButton_->setIcon(chatIcon(ChatIcon::Send, ColorManager::white));
    sendButton_->setIconSize(QSize(20, 20));
    sendButton_->setFixedSize(40, 40);
    sendButton_->setCursor(Qt::PointingHandCursor);
    ui::setRole(sendButton_, "chat-send-button");
    auto* sendLayout = new QHBoxLayout(sendButton_);
    sendLayout->setContentsMargins(0, 0, 0, 0);
    // The spinner lies in a layout inside the button, so it appears centred where the icon was
    // while refreshComposer() takes the icon away.
    sendSpinner_ = new ChatSpinner(ColorManager::white, 18, sendButton_);
    sendLayout->addWidget(sendSpinner_, 0, Qt::AlignCenter);
    sendSpinner_->hide();
    recorder_ = new VoiceRecorder(composer);
    row->addWidget(sendButton_, 0, Qt::AlignBottom);
    row->addWidget(recorder_, 0, Qt::AlignBottom);
    column->addLayout(row);

    connect(_messageController, &QPlainTextEdit::textChanged, this, [this] {
        // _typedText mirrors the field, and refreshComposer() reads the mirror. Text set by code
        // comes through here as well, so a cleared or restored composer updates its buttons and
        // height the same way as typing does.
        _typedText = _messageController->toPlainText();
        // From 40 to 120 pixels high; past that the text scrolls.
        const int lines = int(_messageController->document()->size().height());
        // A plain text edit's document gives its height in lines, not pixels. With a line spacing
        // of 20, one line gives 32 and is raised to 36, three give 72, and six give 132 and are
        // cut to 116. The field's margins of 2 above and below make up the 40 to 120.
        const int height = std::clamp(lines * _messageController->fontMetrics().lineSpacing() + 12, 36, 116);
        _messageController->setFixedHeight(height);
        refreshComposer();
    });
    // The task that _sendMessage() returns is dropped: the coroutine starts at once and runs on by
    // itself, here and in eventFilter().
    connect(sendButton_, &QPushButton::clicked, this, [this] {
        if (!_isSending && _isConnected)
            _sendMessage();
    });
    connect(emojiButton_, &QToolButton::clicked, this, &ChatScreen::_showEmojiPicker);
    connect(attachButton_, &QToolButton::clicked, this, [this] { _showFilePickerOptions(); });
    connect(cameraButton_, &QToolButton::clicked, this, [this] { _takePhoto(); });
    // Asked when the composer is built rather than at the first recording. The answer is not used
    // here; a refusal is only logged.
    detach(requestMicrophonePermission());
    return composer;
}

bool ChatScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _messageController && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter sends; Shift+Enter and the keypad's Enter add a line.
        if (key->key() == Qt::Key_Return && !(key->modifiers() & (Qt::ShiftModifier | Qt::KeypadModifier))) {
            // The key is swallowed even when _sendMessage() declines, for example without a
            // connection, so plain Enter does not add a line then either.
            _sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatScreen::refreshComposer()
{
    // Nothing to refresh until _buildMessageInput() has made the widgets.
    if (!sendButton_)
        return;
    // The send button and the recorder share one place in the row: exactly one of them is shown,
    // the recorder only while there is neither text nor a chosen file.
    const bool anything = !_typedText.isEmpty() || !_selectedImages.isEmpty() || !_selectedFiles.isEmpty();
    sendButton_->setVisible(anything);
    recorder_->setVisible(!anything);
    // The spinner and the icon take turns, and a null icon serves as the sign that the button is
    // already in its sending state.
    sendSpinner_->setVisible(_isSending);
    // Set again only when it changes: a new icon is a new picture to draw, at every message.
    if (_isSending != sendButton_->icon().isNull())
        sendButton_->setIcon(_isSending ? QIcon() : chatIcon(ChatIcon::Send, ColorManager::white));
    // Without a connection the button stays visible but disabled, and the text can still be
    // edited.
    sendButton_->setEnabled(!_isSending && _isConnected);
    // Files are added from an empty strip: once something is chosen, both buttons stay hidden
    // until it is removed or sent. Images and documents can still stand side by side, since each
    // has its own list.
    const bool nothingChosen = _selectedImages.isEmpty() && _selectedFiles.isEmpty();
    attachButton_->setVisible(nothingChosen);
    cameraButton_->setVisible(nothingChosen);
}

// ---- the chosen files -----------------------------------------------------------------------------------

void ChatScreen::addSelectedImages(const QStringList& paths)
{
    // An empty pick leaves the strip as it was. Paths are not checked for duplicates: one chosen
    // twice is listed twice and uploaded twice.
    if (paths.isEmpty())
        return;
    _selectedImages += paths;
    _buildSelectedFiles();
}

void ChatScreen::addSelectedFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    _selectedFiles += paths;
    _buildSelectedFiles();
}

void ChatScreen::removeSelectedImage(int position)
{
    // The position was captured when the strip was built. One out of range removes nothing, and
    // the rebuild that follows gives the remaining buttons fresh positions.
    if (position >= 0 && position < _selectedImages.size())
        _selectedImages.removeAt(position);
    _buildSelectedFiles();
}

void ChatScreen::removeSelectedFile(int position)
{
    if (position >= 0 && position < _selectedFiles.size())
        _selectedFiles.removeAt(position);
    _buildSelectedFiles();
}

// Rebuilds the whole strip from the two lists, so it has to run after every change to them. It
// also ends in refreshComposer(), because the buttons depend on whether anything is chosen.
void ChatScreen::_buildSelectedFiles()
{
    auto* layout = static_cast<QVBoxLayout*>(selectedStrip_->layout());
    ui::clearLayout(layout);
    const auto heading = [&](const QString& text) {
        auto* label = ui::plainLabel(text, selectedStrip_);
        label->setFont(styles::dmSansFont(14, 700));
        ui::alignToStart(label);
        layout->addWidget(label);
    };
    // The handler is tied to the parent thumbnail or line, so it is dropped together with the
    // entry it removes.
    const auto removeButton = [](QWidget* parent, std::function<void()> onClick) {
        auto* button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("removeSelected"));
        button->setAccessibleName(QStringLiteral("Remove"));
        button->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::white));
        button->setIconSize(QSize(14, 14));
        button->setFixedSize(22, 22);
        button->setCursor(Qt::PointingHandCursor);
        ui::setRole(button, "chat-remove-selected");
        QObject::connect(button, &QToolButton::clicked, parent, std::move(onClick));
        return button;
    };
    if (!_selectedImages.isEmpty()) {
        heading(QStringLiteral("Selected Images:"));
        auto* images = new QWidget(selectedStrip_);
        images->setObjectName(QStringLiteral("selectedImages"));
        auto* wrap = new FlowLayout(images, 8); // as many rows as the thumbnails need
        for (int i = 0; i < _selectedImages.size(); ++i) {
            auto* thumb = ui::plainLabel({}, images);
            thumb->setObjectName(QStringLiteral("selectedImage"));
            thumb->setFixedSize(80, 80);
            ui::setRole(thumb, "chat-selected-image");
            // Decoded off the interface thread at the size shown, and once per picture however often the
            // strip is built again.
            pictures::Loader::shared().local(_selectedImages[i], thumb->size(), pictures::Fit::Crop, thumb, [thumb](const QImage& image) {
                // A picture that gives no image leaves its tile without a picture, but its path
                // stays chosen and is still uploaded.
                if (!image.isNull())
                    thumb->setPixmap(QPixmap::fromImage(image));
            });
            auto* remove = removeButton(thumb, [this, i] { removeSelectedImage(i); });
            // The end corner of the thumbnail: 80 wide less the button's 22 and a gap of 2 is 56
            // from the left, and 2 when the layout runs right to left.
            remove->move(thumb->layoutDirection() == Qt::RightToLeft ? 2 : 56, 2);
            wrap->addWidget(thumb);
        }
        layout->addWidget(images);
    }
    if (!_selectedFiles.isEmpty()) {
        if (!_selectedImages.isEmpty())
            layout->addSpacing(16);
        heading(QStringLiteral("Selected Files:"));
        for (int i = 0; i < _selectedFiles.size(); ++i) {
            auto* line = new QWidget(selectedStrip_);
            line->setObjectName(QStringLiteral("selectedFile"));
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto* icon = ui::plainLabel({}, line);
            icon->setPixmap(chatIcon(ChatIcon::Description, ColorManager::material::blue).pixmap(22, 22));
            const QString name = _selectedFiles[i].contains(QLatin1Char('/')) ? _selectedFiles[i].section(QLatin1Char('/'), -1)
                                                                              : _selectedFiles[i];
            auto* text = new chat::ElidedLabel(name, line);
            text->setFont(styles::dmSansFont(14));
            row->addWidget(icon);
            row->addWidget(text, 1);
            // The position is held by value and is good only until the next rebuild, which
            // replaces these lines and their handlers.
            row->addWidget(removeButton(line, [this, i] { removeSelectedFile(i); }));
            layout->addWidget(line);
        }
    }
    // Hidden when empty, so that the column gives it neither height nor spacing above the text
    // row.
    selectedStrip_->setVisible(!_selectedImages.isEmpty() || !_selectedFiles.isEmpty());
    refreshComposer();
}

// ---- pickers, camera, emoji -------------------------------------------------------------------------------

QCoro::Task<> ChatScreen::_showFilePickerOptions()
{
    // The screen can be destroyed while the sheet is open. The guard tells so after the co_await,
    // before any member is touched.
    QPointer<ChatScreen> self(this);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("filePickerOptions"));
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(8, 12, 8, 12);
    // Each choice closes the sheet with its own number, which the awaiting code below receives as
    // the answer: 1 for photos, 2 for documents.
    const auto entry = [&](ChatIcon icon, const QString& title, const QString& note, int answer) {
        auto* button = new QPushButton(chatIcon(icon, ColorManager::mainColor), title + QLatin1Char('\n') + note, sheet);
        button->setObjectName(title);
        button->setFlat(true);
        button->setIconSize(QSize(28, 28));
        button->setMinimumHeight(56);
        button->setCursor(Qt::PointingHandCursor);
        ui::setRole(button, "chat-attach-choice");
        connect(button, &QPushButton::clicked, sheet, [sheet, answer] { ui::closePopup(sheet, answer); });
        column->addWidget(button);
    };
    entry(ChatIcon::Photo, QStringLiteral("Select Photo"), QStringLiteral("You Can upload Multi-Images"), 1);
    entry(ChatIcon::Description, QStringLiteral("Select Document"), QStringLiteral("You Can upload Multi-Files"), 2);
    auto shown = ui::showBottomSheet(this, sheet);
    // An answer that is neither number opens no picker; an empty QVariant, for instance, reads as
    // 0.
    const QVariant answer = co_await shown;
    if (!self)
        co_return;
    if (answer.toInt() == 1)
        co_await _pickImages();
    else if (answer.toInt() == 2)
        co_await _pickFiles();
}

QCoro::Task<> ChatScreen::_pickImages()
{
    QPointer<ChatScreen> self(this);
    auto picking = platform::pickFiles(this, platform::FileKind::Image);
    // The picker may outlive the screen, so the paths are added only if the guard still holds. The
    // same goes for _pickFiles().
    const QStringList paths = co_await picking;
    if (self)
        addSelectedImages(paths);
}

QCoro::Task<> ChatScreen::_pickFiles()
{
    QPointer<ChatScreen> self(this);
    auto picking = platform::pickFiles(this, platform::FileKind::Any,
                                       {QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"),
                                        QStringLiteral("xlsx"), QStringLiteral("ppt"), QStringLiteral("pptx")});
    const QStringList paths = co_await picking;
    if (self)
        addSelectedFiles(paths);
}

QCoro::Task<> ChatScreen::_takePhoto()
{
    // The image picker of this platform has no camera capture.
    qDebug().noquote() << "Error taking photo: no camera capture on this platform";
    // Nothing is awaited here; the co_return is what makes the function a coroutine with a
    // finished task to return.
    co_return;
}

void ChatScreen::_showEmojiPicker()
{
    // emojiSheet_ doubles as the sign that a sheet is open, so a second press does not stack
    // another one. It is cleared below once the sheet has closed.
    if (emojiSheet_)
        return;
    auto* sheet = new ChatEmojiSheet;
    connect(sheet, &ChatEmojiSheet::emojiChosen, this, &ChatScreen::appendEmoji);
    emojiSheet_ = sheet;
    QPointer<ChatScreen> self(this);
    // The guard and the sheet are passed as parameters, not captured: a coroutine copies its
    // parameters into its frame, while captures would live in the lambda object, which is gone at
    // the end of this statement.
    detach([](QPointer<ChatScreen> self, QWidget* sheet) -> QCoro::Task<> {
        auto shown = ui::showBottomSheet(self, sheet, {.maxHeightPercent = 100});
        co_await shown;
        if (self)
            self->emojiSheet_ = nullptr;
    }(self, sheet));
}

void ChatScreen::appendEmoji(const QString& emoji)
{
    // At the end of the text, not at the cursor; the send slot follows as with typing.
    QTextCursor cursor(_messageController->document());
    // This cursor is a separate one on the document, so the insertion ignores where the field's
    // own cursor stands. The edit raises textChanged, which updates _typedText and the height.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(emoji);
}

QCoro::Task<bool> ChatScreen::requestMicrophonePermission()
{
    boost::json::object arguments{{"permissions", boost::json::array{"microphone"}}};
    auto asking = channels::invoke(plugins::kPermissionsChannel, "request", std::move(arguments));
    const engine::MethodResult result = co_await asking;
    // Two forms of yes are accepted, the value true and the string "granted". An error or any
    // other value counts as a refusal.
    const bool granted = result.ok() &&
        ((result.value.is_bool() && result.value.get_bool()) || (result.value.is_string() && result.value.get_string() == "granted"));
    if (!granted)
        qDebug().noquote() << "Microphone permission not granted";
    co_return granted;
}

// ---- sending ----------------------------------------------------------------------------------------------

QCoro::Task<QStringList> ChatScreen::_uploadAll(QStringList paths, QString endpoint, QString field, QString token)
{
    // The uploading itself is done by a free function that holds nothing of the screen, so it can
    // run to its end after the screen is gone. A failure is reported through uploadFailed_, not
    // the result: the list then holds the files stored before it, and the caller has to check the
    // flag.
    QPointer<ChatScreen> self(this);
    // The two parts are joined with nothing between them, so _baseUrl has to end in a slash.
    auto uploading = uploadEach(std::move(paths), QUrl(_baseUrl + endpoint), std::move(field), std::move(token), timings_.uploadTimeout);
    Uploads result = co_await uploading;
    if (self && result.failed)
        uploadFailed_ = true;
    co_return result.addresses;
}

QCoro::Task<std::optional<boost::json::value>> ChatScreen::_uploadVoice(std::optional<QString> voice, QString token)
{
    // Whatever keeps the voice from being stored gives nullopt here and leaves uploadFailed_
    // unset, unlike a failed image or document.
    if (!voice || voice->isEmpty())
        co_return std::nullopt;
    const QString path = *voice;
    const QFileInfo info(path);
    if (!info.exists())
        co_return std::nullopt;
    // A file of exactly 3,145,728 bytes still passes; one byte more is refused before anything is
    // uploaded.
    if (info.size() > maxVoiceBytes) {
        qDebug().noquote() << QStringLiteral("❌ Voice file too large: %1 MB").arg(info.size() / 1048576.0, 0, 'f', 2);
        co_return std::nullopt;
    }
    auto upload = postFile(QUrl(_baseUrl + QStringLiteral("uploadVoice")), QStringLiteral("file"), path, token, "audio/x-m4a", true,
                           timings_.uploadTimeout);
    Upload result = co_await upload;
    if (result.kind != Upload::Stored)
        co_return std::nullopt;
    qDebug().noquote() << "✅ Voice uploaded";
    // The whole JSON reply is handed on and becomes the message's "audio" field as it stands.
    co_return std::move(result.reply);
}

quint64 ChatScreen::_addOptimisticMessage(ChatMessageBody body)
{
    return addPendingMessage(std::move(body));
}

// Copies the composer's content, uploads images, documents and voice in that order behind a
// dialog, then takes the content out of the composer and hands one frame to the room. sendRunning_
// guards the uploads and _isSending the sending after them. The composer is not touched until the
// uploads have succeeded.
QCoro::Task<> ChatScreen::_sendMessage()
{
    // One send at a time, its uploads included; nothing is uploaded while it could not be sent.
    if (sendRunning_ || _isSending || !_isConnected)
        co_return;
    // What the send is made of, as the composer holds it now: a send given back while the uploads run
    // puts its own words and files in the composer, which stay there.
    const QString text = _messageController->toPlainText();
    const QStringList images = _selectedImages;
    const QStringList files = _selectedFiles;
    const std::optional<QString> voice = _voiceFilePath;
    // Spaces and line breaks alone are nothing to send, but they do not hold back files or a
    // voice.
    if (text.trimmed().isEmpty() && images.isEmpty() && files.isEmpty() && !voice)
        co_return;
    QPointer<ChatScreen> self(this);
    // Set before the first co_await, so that a second Enter during the uploads is turned away at
    // the top.
    sendRunning_ = true;
    // Both _uploadAll() calls set this one flag, and it would otherwise carry a failure over from
    // the previous send.
    uploadFailed_ = false;

    auto* dialog = new ui::AlertDialog;
    dialog->setObjectName(QStringLiteral("uploadingDialog"));
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->addWidget(new ChatSpinner(ColorManager::mainColor, 28, content));
    auto* label = ui::plainLabel(QStringLiteral("Uploading..."), content);
    label->setFont(styles::dmSansFont(15));
    row->addWidget(label, 1);
    dialog->setContent(content);
    QPointer<QWidget> dialogGuard(dialog);
    // Shown alongside the uploads, not awaited: the user cannot dismiss it by the barrier, and it
    // is this function that closes it after they end.
    detach(ui::showDialog(this, dialog, {.barrierDismissible = false}));

    const QString token = api::storedToken();
    QStringList photos;
    QStringList documents;
    std::optional<boost::json::value> audio;
    if (!images.isEmpty()) {
        auto uploading = _uploadAll(images, QStringLiteral("upload-image"), QStringLiteral("image"), token);
        photos = co_await uploading;
    }
    // The guard is tested first because uploadFailed_ is a member of a screen that may have gone
    // during the wait. Later uploads are not started after a failure.
    if (self && !uploadFailed_ && !files.isEmpty()) {
        auto uploading = _uploadAll(files, QStringLiteral("upload-file"), QStringLiteral("file"), token);
        documents = co_await uploading;
    }
    if (self && !uploadFailed_) {
        auto uploading = _uploadVoice(voice, token);
        audio = co_await uploading;
    }
    // Closed before the screen's own check, so the dialog also goes when the screen has, and on
    // failure as well as success. Its own guard covers the case that it went first.
    if (dialogGuard)
        ui::closePopup(dialogGuard);
    if (!self)
        co_return;
    // No co_await follows the check above. The flag is cleared ahead of the early returns below,
    // so that none of them blocks the next send.
    sendRunning_ = false;
    if (uploadFailed_) {
        // Nothing is sent; the composer keeps its text and files.
        _showSnackBar(QStringLiteral("Failed to send message"), true);
        co_return;
    }
    // The connection may have dropped during the uploads. Nothing has been taken from the composer
    // yet, so its content simply stays.
    if (_isSending || !_isConnected)
        co_return;

    // The send takes from the composer what it was made of; whatever came back to it meanwhile stays.
    const QString composed = _messageController->toPlainText();
    // These copies serve to restore the composer if the frame is refused. They can hold more than
    // the send does, such as files that came back during the uploads.
    const QStringList composedImages = _selectedImages;
    const QStringList composedFiles = _selectedFiles;
    const std::optional<QString> composedVoice = _voiceFilePath;
    // Set before the text is replaced, because that raises textChanged and refreshComposer() reads
    // this flag.
    _isSending = true;
    _messageController->setPlainText(withoutTakenText(composed, text));
    _typedText = _messageController->toPlainText();
    // One entry is removed for each one sent: with "a" sent and "a", "a" now in the list, one "a"
    // stays.
    for (const QString& image : images)
        _selectedImages.removeOne(image);
    for (const QString& file : files)
        _selectedFiles.removeOne(file);
    // A voice recorded during the uploads has another path and is kept.
    if (_voiceFilePath == voice)
        _voiceFilePath.reset();
    _buildSelectedFiles();
    emit messagesChanged();
    // Runs from the event loop after the current work, and not at all if the screen is destroyed
    // before then.
    QTimer::singleShot(0, this, [this] { _messageController->setFocus(); });
    // This send's own time-out, answer and stand-in settle it; none settles another send. The connection
    // times it from when it goes out; a send whose connection went is timed from then.
    const quint64 number = ++lastSend_;
    currentSend_ = number;

    ChatMessageBody body;
    // All three attachment fields are written even when there is nothing to put in them. Photo and
    // document become arrays only if an address came back, so a send whose images were all skipped
    // as missing carries null, not an empty list.
    body.fields["audio"] = audio ? *audio : boost::json::value();
    body.fields["photo"] = nullptr;
    body.fields["document"] = nullptr;
    if (!photos.isEmpty()) {
        boost::json::array list;
        for (const QString& p : photos)
            list.emplace_back(p.toStdString());
        body.fields["photo"] = std::move(list);
    }
    if (!documents.isEmpty()) {
        boost::json::array list;
        for (const QString& d : documents)
            list.emplace_back(d.toStdString());
        body.fields["document"] = std::move(list);
    }
    body.fields["text"] = text.trimmed().toStdString();
    // The record keeps the local paths, not the uploaded addresses, since paths are what the
    // composer's lists hold.
    Send send = newSend(number, body, text.trimmed());
    send.images = images;
    send.files = files;
    send.voice = voice;
    // The room's id is copied into the handler because it may run after the screen and its members
    // are gone.
    ChatAnswerHandler onAnswer = [self, number, room = roomIdText](ChatRequestEnd end, const boost::json::object* answer) {
        if (self)
            self->sendAnswered(number, end, answer);
        else
            carriedSendEnded(room, number, end, answer); // the room closed meanwhile: its next visit settles it
    };
    // The body is encoded here, before it is moved into the pending row below. Both values travel
    // as JSON texts inside strings, not as nested objects.
    const bool handed = sendRoomEvent("BroadcastMessage",
                                      {{"message", body.encode().toStdString()}, {"msginfo", ChatMessageBody::emptyInfo().toStdString()}},
                                      std::move(onAnswer), timings_.sendTimeout);
    if (!handed) {
        // The frame did not go out: the composer gets its content back.
        endSend(number);
        // Puts back the whole earlier content, not just this send's part: "old\nhi" returns in
        // full although only "hi" was being sent. No co_await lies between the copy and this line,
        // so no typing is overwritten.
        _messageController->setPlainText(composed);
        _selectedImages = composedImages;
        _selectedFiles = composedFiles;
        _voiceFilePath = composedVoice;
        _buildSelectedFiles();
        emit messagesChanged();
        _showSnackBar(QStringLiteral("Failed to send message"), true);
        co_return;
    }
    // Added only once the frame was accepted, so a refused send leaves no pending row. The key
    // ties the send's record to its row.
    send.rowKey = _addOptimisticMessage(std::move(body));
    sends_.push_back(std::move(send));
}
