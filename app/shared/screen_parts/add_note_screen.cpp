#include "shared/screen_parts/add_note_screen.h"
#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "modules/messages_errors/uploading_message.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"
#include "ui/text.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

AddNoteScreen::AddNoteScreen(Options options, QWidget* parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setObjectName(QStringLiteral("AddNoteScreen"));
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new EditAppBar(options_.title, this));

    pages_ = new QStackedWidget(this);
    auto* form = new QWidget(pages_);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    note_ = new QPlainTextEdit(form);
    note_->setObjectName(QStringLiteral("noteField"));
    note_->setPlaceholderText(options_.hint);
    note_->setFont(styles::dmSansFont(14));
    ui::setRole(note_, "note-add-text");
    const int lineHeight = note_->fontMetrics().lineSpacing();
    note_->setFixedHeight(lineHeight * options_.lines + 24);
    column->addWidget(note_);
    error_ = ui::plainLabel({}, form);
    error_->setObjectName(QStringLiteral("noteError"));
    ui::setRole(error_, "note-add-error");
    error_->hide();
    column->addWidget(error_);
    add_ = new QPushButton(options_.button, form);
    add_->setObjectName(QStringLiteral("addNoteButton"));
    add_->setCursor(Qt::PointingHandCursor);
    ui::setRole(add_, "note-add-button");
    add_->hide(); // shown only while there is a note
    column->addWidget(add_);
    column->addStretch(1);
    pages_->addWidget(form);
    pages_->addWidget(new UploadingMessage(pages_));
    page->addWidget(pages_, 1);

    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        const bool hasText = !note_->toPlainText().isEmpty();
        add_->setVisible(hasText);
        add_->setEnabled(hasText && !sending_);
        if (hasText)
            error_->hide();
    });
    connect(add_, &QPushButton::clicked, this, [this] { addNote(); });
}

boost::json::object AddNoteScreen::body() const
{
    boost::json::object body = options_.record;
    body[options_.noteKey] = note_->toPlainText().toStdString();
    return body;
}

void AddNoteScreen::setSending(bool sending)
{
    sending_ = sending;
    pages_->setCurrentIndex(sending ? 1 : 0);
    add_->setEnabled(!sending && !note_->toPlainText().isEmpty());
}

QCoro::Task<> AddNoteScreen::addNote()
{
    if (sending_)
        co_return;
    if (note_->toPlainText().isEmpty()) {
        error_->setText(options_.emptyText);
        error_->show();
        co_return;
    }
    QPointer<AddNoteScreen> self(this);
    setSending(true);
    CrudApi::Post write;
    write.path = QStringLiteral("addNote");
    write.body = body();
    auto posting = CrudApi::post(api::storedToken(), std::move(write));
    const WriteOutcome outcome = co_await posting;
    if (!self)
        co_return;
    if (!outcome.stored()) {
        setSending(false);
        ui::SnackBar failed;
        failed.text = options_.failedText;
        ui::showSnackBar(this, failed);
        co_return; // the text stays
    }
    boost::json::array modules;
    modules.push_back(moduleMap(options_.cacheKey));
    auto refresh = SyncCache::loadModulesData(std::move(modules));
    co_await refresh;
    if (!self)
        co_return;
    emit created();
    ui::SnackBar stored;
    stored.text = options_.storedText;
    ui::showSnackBar(this, stored);
    if (auto* navigator = ui::Navigator::of(this))
        navigator->removeRouteOf(this, true);
}
