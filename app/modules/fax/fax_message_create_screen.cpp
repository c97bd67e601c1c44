/*
 * Sends a further fax within an existing conversation. The constructor shows who the conversation
 * is with and connects the Send control to createNewFaxMessage. That coroutine has prepareFax turn
 * the attachment into a path, builds the request body from the path and the conversation's
 * numbers, and leaves the rest to postFax. The token is read once, when the form is built, and
 * serves both steps.
 */
#include "modules/fax/fax_message_create_screen.h"

#include "Api/crud_api.h"
#include "core/detach.h"
#include "Api/api_request.h"
#include "modules/fax/fax_attachments.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "widgets/appBar/screen_bars.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QVBoxLayout>

using namespace faxsms;

namespace {

// Turns an absent key into an explicit JSON null, so the request body carries the key either way.
boost::json::value fieldOrNull(const RecordMap& record, std::string_view key)
{
    const auto* value = json::find(record, key);
    return value ? *value : boost::json::value(nullptr);
}

} // namespace

FaxMessageCreateScreen::FaxMessageCreateScreen(RecordMap faxGroup, QWidget* parent)
    : QWidget(parent)
    , faxGroup_(std::move(faxGroup))
    , token_(api::storedToken())
{
    QVBoxLayout* page = parts::scrollingPage(this, new EditAppBar(QStringLiteral("NEW FAX MESSAGE")),
                                             QStringLiteral("FaxMessageCreateScreen"));

    auto* card = new QFrame;
    auto* cardColumn = ui::layOut<QVBoxLayout>(card, QStringLiteral("conversationCard"), "fax-conversation-card", {16, 12, 16, 12}, 10);
    auto* title = parts::plainLabel(group::counterpart(faxGroup_), 16, 700);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    cardColumn->addWidget(title);
    cardColumn->addLayout(parts::statusAndOwner(this, faxGroup_));
    page->addWidget(card);

    attachments_ = new FaxAttachments(QStringLiteral("Click Here \n to attach file."), this);
    page->addWidget(attachments_);
    send_ = new SendControl([this] { detach(createNewFaxMessage()); }, this);
    page->addWidget(send_);
    page->addStretch(1);
}

FaxMessageCreateScreen::~FaxMessageCreateScreen() = default;

QCoro::Task<> FaxMessageCreateScreen::createNewFaxMessage()
{
    // A second click while a fax is on its way ends here, before anything is prepared twice.
    if (send_->sending())
        co_return;
    const auto* id = json::find(faxGroup_, "id");
    RecordMap body;
    body["faxgroups_id"] = (id ? json::textOf(*id) : QStringLiteral("null")).toStdString();
    // The screen can be destroyed while prepareFax is awaited, so the pointer is tested before any
    // member is touched again. Without a path there is nothing to post.
    QPointer<FaxMessageCreateScreen> self(this);
    const std::optional<QString> faxPath = co_await prepareFax(this, attachments_, send_, token_);
    if (!self || !faxPath)
        co_return;
    body["fax_path"] = faxPath->toStdString();
    body["remote"] = fieldOrNull(faxGroup_, "remote");
    body["local"] = fieldOrNull(faxGroup_, "local");
    // A QCoro task starts running when it is called, so the request is already under way when
    // postFax receives it. Nothing after that await uses the screen, so no further test follows.
    QCoro::Task<WriteOutcome> posting = CrudApi::newFaxMessage(std::move(body), token_);
    co_await postFax(this, attachments_, send_, std::move(posting));
}
