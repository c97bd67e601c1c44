/*
 * Shows the questions in a folding list after one request. The page's constructor puts up a
 * progress indicator and starts load(), which awaits fetchAllFAQDetails() and then adds either a
 * "no data" label or a scrolled FAQList to the same stack. A failed request or an unreadable reply
 * is not raised as an error but becomes a list holding the placeholder alone. In FAQList, faqs_,
 * _expanded, toggles_ and answers_ share one index, and rebuild() brings a row's widgets into line
 * with its flag.
 */
#include "modules/reports/faq_screen.h"

#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/logging.h"
#include "Api/api_request.h"
#include "modules/login/cubit/RolesManager.h"
#include "modules/login/progress_indicator.h"
#include "modules/settings/account_parts.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/style_roles.h"
#include "ui/text.h"
#include "widgets/container/asset_image.h"
#include "widgets/html/note_html_view.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Records asked for in the one request. No further page is fetched, so with 25 questions on the
// server 15 are not asked for.
constexpr int kResultNumber = 10;

// A required integer: present, not null, an integer.
bool readInteger(const boost::json::object& json, const char* key, std::int64_t* out = nullptr)
{
    const auto* value = json.if_contains(key);
    // A double such as 2.0, a text such as "2" and a null are refused just as a missing key is.
    if (!value || !(value->is_int64() || value->is_uint64()))
        return false;
    if (out)
        *out = value->is_int64() ? value->get_int64() : std::int64_t(value->get_uint64());
    return true;
}

// A text that may be null or absent (then `fallback`); false for any other kind.
bool readText(const boost::json::object& json, const char* key, const QString& fallback, QString& out)
{
    const auto* value = json.if_contains(key);
    // An empty text counts as a value and is kept; the fallback is for an absent key or a null.
    if (!value || value->is_null()) {
        out = fallback;
        return true;
    }
    if (!value->is_string())
        return false;
    out = QString::fromUtf8(value->get_string().data(), qsizetype(value->get_string().size()));
    return true;
}

// The question and the answer are HTML from the tenant: shown by the note view, which loads pictures
// from the tenant alone and never a local file or another host.
NoteHtmlView* html(const QString& text, int pixelSize, int weight, const char* role)
{
    // Made without a parent: the caller has to add it to a layout, whose widget then owns it.
    auto* view = new NoteHtmlView;
    view->setFont(styles::dmSansFont(pixelSize, weight));
    ui::setRole(view, role);
    view->setNoteHtml(text);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return view;
}

} // namespace

// ---- record ---------------------------------------------------------------------------------------

std::optional<FAQ> FAQ::fromJson(const boost::json::object& json)
{
    FAQ faq;
    if (!readInteger(json, "id") || !readInteger(json, "organization_id") || !readInteger(json, "to_whom", &faq.toWhom))
        return std::nullopt;
    if (!readText(json, "question", QStringLiteral("No question available"), faq.question) ||
        !readText(json, "answer", QStringLiteral("No answer available"), faq.answer))
        return std::nullopt;
    // A missing or null "file" means no pictures. Another kind than an array, or a single entry
    // that is not a text, refuses the whole record and not just that picture.
    if (const auto* files = json.if_contains("file"); files && !files->is_null()) {
        if (!files->is_array())
            return std::nullopt;
        for (const auto& file : files->get_array()) {
            if (!file.is_string())
                return std::nullopt;
            faq.files << QString::fromUtf8(file.get_string().data(), qsizetype(file.get_string().size()));
        }
    }
    return faq;
}

// toWhom is 0 here, which the filter for customers would drop. fetchAllFAQDetails() returns the
// placeholder before it reaches that filter, so customers see it too.
FAQ FAQ::placeholder()
{
    return {0, QStringLiteral("No data"), QStringLiteral("No FAQ data available"), {}};
}

// ---- list -----------------------------------------------------------------------------------------

FAQList::FAQList(QList<FAQ> faqs, QWidget* parent)
    : QWidget(parent)
    , faqs_(std::move(faqs))
    , _expanded(faqs_.size(), true)
    , storageUrl(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    // faqs_ is declared before _expanded, so the flags are counted from the list already moved in.
    // The stored link is joined to "storage/" with no separator, so it has to end in a slash.
    account::initResources();
    setObjectName(QStringLiteral("faqList"));
    setAttribute(Qt::WA_StyledBackground);
    ui::setRole(this, "faq-list");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    for (int i = 0; i < faqs_.size(); ++i) {
        const FAQ& faq = faqs_[i];

        // 1. The question on a light blue band, with its fold arrow at the end.
        auto* header = new QWidget(this);
        header->setObjectName(QStringLiteral("faqHeader"));
        header->setAttribute(Qt::WA_StyledBackground);
        ui::setRole(header, "faq-header");
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 4, 8);
        auto* question = html(faq.question, 17, 700, "faq-question");
        question->setObjectName(QStringLiteral("faqQuestion"));
        row->addWidget(question, 1);
        auto* toggle = new QToolButton(header);
        toggle->setObjectName(QStringLiteral("faqToggle"));
        toggle->setAutoRaise(true);
        toggle->setCursor(Qt::PointingHandCursor);
        toggle->setIconSize(QSize(24, 24));
        // i stays right because rows are neither removed nor reordered after construction.
        connect(toggle, &QToolButton::clicked, this, [this, i] { this->toggle(i); });
        row->addWidget(toggle, 0, Qt::AlignVCenter);
        toggles_ << toggle;
        column->addWidget(header);

        // 2. The answer, its pictures and a divider, while expanded.
        auto* answer = new QWidget(this);
        answer->setObjectName(QStringLiteral("faqAnswer"));
        auto* body = new QVBoxLayout(answer);
        body->setContentsMargins(16, 8, 16, 0);
        body->setSpacing(0);
        auto* text = html(faq.answer, 15, 400, "faq-answer");
        text->setObjectName(QStringLiteral("faqAnswerText"));
        body->addWidget(text);
        body->addSpacing(8);
        for (const QString& file : faq.files) {
            body->addWidget(new account::NetworkImage(storageUrl + file, account::NetworkImage::Shape::Plain, QSize(480, 360), answer));
            body->addSpacing(8);
        }
        body->addSpacing(8);
        auto* divider = new QWidget(answer);
        divider->setFixedHeight(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        ui::setRole(divider, "faq-divider");
        body->addWidget(divider);
        answers_ << answer;
        column->addWidget(answer);

        // 3. The gap to the next question.
        column->addSpacing(16);
        // Gives the row its first icon and visibility. It has to follow both appends, since
        // rebuild() reads entry i of toggles_ and answers_ unchecked.
        rebuild(i);
    }
    column->addStretch(1);
}

void FAQList::toggle(int index)
{
    if (index < 0 || index >= _expanded.size())
        return;
    _expanded[index] = !_expanded[index];
    rebuild(index);
}

QToolButton* FAQList::toggleButton(int index) const
{
    return index >= 0 && index < toggles_.size() ? toggles_[index] : nullptr;
}

// Needs a valid index, which toggle() checks. Hiding the answer takes its pictures and divider
// away with it, while the gap of 16 belongs to the column and stays.
void FAQList::rebuild(int index)
{
    const bool open = _expanded[index];
    answers_[index]->setVisible(open);
    toggles_[index]->setIcon(
        assets::tintedIcon(open ? account::icons::chevronUp : account::icons::chevronDown, ColorManager::mainColor, QSize(24, 24)));
    toggles_[index]->setAccessibleName(open ? QStringLiteral("Hide answer") : QStringLiteral("Show answer"));
}

// ---- page -----------------------------------------------------------------------------------------

FAQScreen::FAQScreen(QWidget* parent)
    : QWidget(parent)
    , baseUrl(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("api/"))
{
    auto* column = account::setUpPage(this, QStringLiteral("FAQScreen"));
    column->addWidget(new account::PageBar(account::icons::infoCircle, QStringLiteral("FAQ"), this));
    // The waiting page is added first and so has index 0, which isLoading() relies on.
    body_ = new QStackedWidget(this);
    auto* waiting = new QWidget(body_);
    auto* centre = new QVBoxLayout(waiting);
    centre->addWidget(new ProgressIndicator(waiting), 0, Qt::AlignCenter);
    body_->addWidget(waiting);
    column->addWidget(body_, 1);

    // Started last, because a QCoro task runs at once up to its first suspension and load() works
    // on body_.
    detach(load());
}

FAQScreen::~FAQScreen() = default;

bool FAQScreen::isLoading() const
{
    return body_->currentIndex() == 0;
}

QCoro::Task<QList<FAQ>> FAQScreen::fetchAllFAQDetails()
{
    const QList<FAQ> placeholder{FAQ::placeholder()};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(1));
    query.addQueryItem(QStringLiteral("model"), QStringLiteral("FAQ"));
    query.addQueryItem(QStringLiteral("result_number"), QString::number(kResultNumber));
    net::HttpRequest request("GET", net::endpoint(baseUrl, QStringLiteral("index"), query));
    request.header("Authorization", "Bearer " + api::storedToken().toUtf8());
    // No member is touched after this wait, so the rest can run even when the screen has gone
    // meanwhile.
    const net::HttpResponse reply = co_await net::send(std::move(request));

    if (!reply.isStatus(200)) {
        qCDebug(lcShell).noquote() << "FAQ list failed:" << (reply.hasStatus() ? QString::number(reply.status) : reply.errorText);
        co_return placeholder;
    }
    const auto decoded = reply.json();
    // The rows sit two levels down, as {"data": {"data": [...]}}. outer and rows point into
    // decoded, which therefore has to live until the loop is done.
    const auto* outer = decoded && decoded->is_object() ? json::object(decoded->get_object(), "data") : nullptr;
    const auto* rows = outer ? json::array(*outer, "data") : nullptr;
    if (!rows) {
        qCDebug(lcShell).noquote() << "FAQ list failed: the reply has no list under data.data";
        co_return placeholder;
    }
    QList<FAQ> faqs;
    faqs.reserve(qsizetype(rows->size()));
    for (const auto& row : *rows) {
        const auto* object = row.if_object();
        auto faq = object ? FAQ::fromJson(*object) : std::nullopt;
        // One bad record gives up the good ones read before it, so the result is the placeholder
        // and not a partial list.
        if (!faq) {
            qCDebug(lcShell).noquote() << "FAQ list failed: a record does not read";
            co_return placeholder;
        }
        faqs << std::move(*faq);
    }
    // Filtering follows the fetch, so a customer may see fewer than ten: of records with toWhom 1,
    // 2, 3 and 2, two remain. If none does, the list is empty, which is no failure, and load()
    // shows its label.
    if (RoleManager::getRoles().contains(QStringLiteral("Customer")))
        faqs.removeIf([](const FAQ& faq) { return faq.toWhom != 2; });
    co_return faqs;
}

QCoro::Task<> FAQScreen::load()
{
    // The page may be closed while the request runs; the pointer then turns null and nothing below
    // may touch the widget.
    QPointer<FAQScreen> self(this);
    QList<FAQ> faqs = co_await fetchAllFAQDetails();
    if (!self)
        co_return;
    if (faqs.isEmpty()) {
        auto* empty = ui::plainLabel(QStringLiteral("Sorry, No Data Available!"), body_);
        empty->setObjectName(QStringLiteral("faqEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setFont(styles::dmSansFont(22, 500));
        ui::setRole(empty, "faq-empty");
        body_->addWidget(empty);
        body_->setCurrentWidget(empty);
    } else {
        auto* scroll = new QScrollArea(body_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        list_ = new FAQList(std::move(faqs));
        scroll->setWidget(list_);
        body_->addWidget(scroll);
        body_->setCurrentWidget(scroll);
    }
    // Sent after the switch, so that a listener finds isLoading() false and list() in its final
    // state.
    emit loaded();
}
