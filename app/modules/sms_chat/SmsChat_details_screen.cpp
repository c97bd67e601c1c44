#include "modules/sms_chat/SmsChat_details_screen.h"
#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/get_list_api.h"
#include "core/detach.h"
#include "modules/fax/fax_parts.h"
#include "modules/fax/fax_records.h"
#include "modules/login/progress_indicator.h"
#include "modules/sms_chat/sms_text.h"
#include "shared/forms/input_lock.h"
#include "shared/forms/unsent_text.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/screen_writes.h"
#include "ui/selectable_bubble_text.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/screen_frame.h"
#include "ui/style_roles.h"
#include "widgets/container/asset_image.h"
#include "ui/text.h"
#include "ui/locale_text.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace faxsms {

SmsMessageModel::SmsMessageModel(const boost::json::array& messages, QObject* parent, int shown)
    : QAbstractListModel(parent)
{
    messages_.reserve(messages.size());
    for (const auto& entry : messages)
        if (const auto* message = entry.if_object())
            messages_.push_back(message);
    first_ = std::max(0, int(messages_.size()) - std::max(1, shown));
    decoded_.resize(messages_.size() - std::size_t(first_));
}

const SmsMessageModel::Message& SmsMessageModel::message(int at) const
{
    auto& decoded = decoded_[std::size_t(at - first_)];
    if (!decoded) {
        const boost::json::object* m = messages_[std::size_t(at)];
        const auto* by = m->if_contains("by");
        // The date is formatted when a bubble is painted: only the rows in view need it.
        const auto* date = m->if_contains("created_at");
        decoded = Message{smsText(m->if_contains("msg")), by && statusNumber(by) == 0, deliveryStateName(m->if_contains("msg_status")),
                          date && date->is_string() ? json::textOf(*date) : QString()};
    }
    return *decoded;
}

int SmsMessageModel::revealOlder(int count)
{
    const int coming = std::min(first_, std::max(0, count));
    if (coming == 0)
        return 0;
    beginInsertRows({}, 0, coming - 1);
    first_ -= coming;
    decoded_.insert(decoded_.begin(), std::size_t(coming), std::nullopt);
    endInsertRows();
    return coming;
}

Qt::ItemFlags SmsMessageModel::flags(const QModelIndex& index) const
{
    // "Editable" only so that the view can lay the selectable text over a bubble; nothing is written.
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

int SmsMessageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(messages_.size()) - first_;
}

QVariant SmsMessageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Message& m = message(first_ + index.row());
    switch (role) {
    case MessageRole:
        return first_ + index.row();
    case TextRole:
    case Qt::AccessibleTextRole:
        return m.text;
    case OwnSideRole:
        return m.ownSide;
    case StateRole:
        return m.state;
    case DateRole:
        return formatFaxDate(m.date);
    default:
        return {};
    }
}

namespace {

constexpr int outer = 12;   // from the view's edges
constexpr int gap = 6;      // between bubbles
constexpr int padding = 10; // inside a bubble

// Paints the bubbles: the own side (by 0) at the end edge in light blue, the client's at the start edge
// in near white, a thin border in the main colour, square at the upper corner of its own edge; at most
// 70 % of the view's width; the text, then the delivery state and the date, each in 30 % of the width.
class BubbleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont textFont() { return styles::dmSansFont(14, 400); }
    // The text's lines: broken by the rule of the chat's bubbles.
    static const ui::BubbleText& bubbleText()
    {
        static const ui::BubbleText text(textFont());
        return text;
    }
    static QFont metaFont() { return styles::dmSansFont(11, 400); }

    struct Geometry {
        QRect bubble;
        QRect text;
        QRect state;
        QRect date;
        std::vector<ui::BubbleTextLine> lines;
    };

    // Without `withLines` just the heights (no lines, and the text's width as its words add up).
    static Geometry geometry(const QStyleOptionViewItem& option, const QModelIndex& index, bool withLines = true)
    {
        const int screen = option.rect.width();
        const int maxWidth = int(screen * 0.7);
        const int meta = int(screen * 0.3);
        const QString text = index.data(SmsMessageModel::TextRole).toString();
        // The lines are kept for the paint: the bubble paints the lines its row was measured with.
        std::vector<ui::BubbleTextLine> lines;
        const ui::BubbleTextSize needed = bubbleText().breakText(text, maxWidth - 2 * padding, withLines ? &lines : nullptr);
        const int textHeight = std::max(needed.lines, 1) * bubbleText().lineHeight();
        const int metaHeight = QFontMetrics(metaFont()).height();
        const int width = std::min(maxWidth, std::max(needed.widest + 1, 2 * meta) + 2 * padding);
        const int height = padding + textHeight + 4 + metaHeight + padding;
        const bool own = index.data(SmsMessageModel::OwnSideRole).toBool();
        // The own side sits at the end edge: the right in a left-to-right window.
        const bool atRight = own != (option.direction == Qt::RightToLeft);
        const int x = atRight ? option.rect.right() - outer - width + 1 : option.rect.left() + outer;
        Geometry g;
        g.bubble = QRect(x, option.rect.top() + gap / 2, width, height);
        g.text = QRect(x + padding, g.bubble.top() + padding, width - 2 * padding, textHeight);
        g.lines = std::move(lines);
        const int metaTop = g.text.bottom() + 5;
        const int metaWidth = std::min(meta, (width - 2 * padding) / 2);
        g.state = QRect(x + padding, metaTop, metaWidth, metaHeight);
        g.date = QRect(x + width - padding - metaWidth, metaTop, metaWidth, metaHeight);
        if (option.direction == Qt::RightToLeft)
            std::swap(g.state, g.date);
        return g;
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        if (const auto* view = qobject_cast<const QListView*>(opt.widget))
            opt.rect = QRect(0, 0, view->viewport()->width(), 0);
        opt.direction = opt.widget ? opt.widget->layoutDirection() : Qt::LeftToRight;
        // Heights are kept per message and width: the view asks for every row at each layout pass, and
        // rows move down when older messages come in front.
        if (opt.rect.width() != heightsWidth_) {
            heights_.assign(std::size_t(index.model()->rowCount()), 0);
            heightsWidth_ = opt.rect.width();
        }
        const auto row = std::size_t(index.data(SmsMessageModel::MessageRole).toInt());
        if (row >= heights_.size())
            heights_.resize(row + 1, 0);
        if (heights_[row] == 0)
            heights_[row] = geometry(opt, index, false).bubble.height() + gap;
        return QSize(opt.rect.width(), heights_[row]);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Geometry g = geometry(option, index);
        const bool own = index.data(SmsMessageModel::OwnSideRole).toBool();
        const bool atRight = own != (option.direction == Qt::RightToLeft);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = QRectF(g.bubble).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = 12;
        path.addRoundedRect(r, radius, radius);
        // The upper corner on the bubble's own edge is square.
        QPainterPath corner;
        corner.addRect(atRight ? QRectF(r.right() - radius, r.top(), radius, radius) : QRectF(r.left(), r.top(), radius, radius));
        path = path.united(corner);
        painter->fillPath(path, own ? ColorManager::secondColor : ColorManager::white);
        painter->setPen(QPen(ColorManager::mainColor, 1));
        painter->drawPath(path.simplified());
        painter->setPen(ColorManager::black);
        bubbleText().paint(painter, index.data(SmsMessageModel::TextRole).toString(), g.lines, g.text, option.direction);
        const Qt::Alignment start = (option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        painter->setLayoutDirection(Qt::LeftToRight); // states and dates read left to right
        painter->setFont(metaFont());
        painter->setPen(ColorManager::material::black54);
        const QFontMetrics fm(metaFont());
        painter->drawText(g.state, int(start | Qt::AlignVCenter),
                          fm.elidedText(index.data(SmsMessageModel::StateRole).toString(), Qt::ElideRight, g.state.width()));
        const Qt::Alignment end = (option.direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
        painter->drawText(g.date, int(end | Qt::AlignVCenter),
                          fm.elidedText(index.data(SmsMessageModel::DateRole).toString(), Qt::ElideRight, g.date.width()));
        painter->restore();
    }

    // The bubble's text as selectable text, laid over the painted one on the bubble's own fill: the lines the
    // bubble paints, at the same pitch.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* text = new ui::SelectableBubbleText(bubbleText(), parent);
        text->setObjectName(QStringLiteral("bubbleText"));
        text->setColours(index.data(SmsMessageModel::OwnSideRole).toBool() ? ColorManager::secondColor : ColorManager::white,
                         ColorManager::black);
        return text;
    }
    // The text and its lines come with the geometry, which knows the width.
    void setEditorData(QWidget*, const QModelIndex&) const override { }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override { }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.direction = editor->parentWidget() ? editor->parentWidget()->layoutDirection() : Qt::LeftToRight;
        Geometry g = geometry(opt, index);
        editor->setGeometry(g.text);
        static_cast<ui::SelectableBubbleText*>(editor)->setText(index.data(SmsMessageModel::TextRole).toString(), std::move(g.lines),
                                                                opt.direction);
    }

private:
    mutable std::vector<int> heights_;
    mutable int heightsWidth_ = -1;
};

// The bubbles' list: it opens at its end and stays there while its size settles, until the reader
// scrolls away from the end; no slide, the newest message is in the first frame.
class ConversationListView : public QListView {
public:
    explicit ConversationListView(QWidget* parent)
        : QListView(parent)
    {
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (!pinning_)
                atEnd_ = value >= verticalScrollBar()->maximum();
        });
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QListView::showEvent(event);
        keepAtEnd();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        // At another width the bubbles break their texts anew: the rows are laid out again at once, so that
        // each starts where the one above ends.
        if (event->oldSize().width() != event->size().width()) {
            BubbleDelegate::bubbleText().dropLines();
            scheduleDelayedItemsLayout();
            executeDelayedItemsLayout();
        }
        keepAtEnd();
    }

    void changeEvent(QEvent* event) override
    {
        BubbleDelegate::bubbleText().dropPaintedOn(event); // lines painted in other colours, words or letters are not painted again
        QListView::changeEvent(event);
    }

private:
    void keepAtEnd()
    {
        if (!atEnd_ || !isVisible())
            return;
        pinning_ = true;
        scrollToBottom(); // lays out what is pending first
        pinning_ = false;
    }

    bool atEnd_ = true;
    bool pinning_ = false;
};

QToolButton* barButton(const QIcon& icon, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    return button;
}

// A bar for the owner taken as the write started: on the screen the user is on, nothing after sign-out.
void showFor(const ui::NoticeOwner& owner, const QString& text, QColor background, std::chrono::milliseconds duration)
{
    ui::SnackBar bar{.text = text, .background = background, .duration = duration, .floating = true, .replacesOwn = true};
    ui::showSnackBar(owner, std::move(bar));
}

// What the conversation tells of a reply that was not stored (a stored one closes it, and the list
// shows the message): why, in words, and, once the conversation was left, that the text is kept.
void tellUnsentReply(const ui::NoticeOwner& where, const WriteOutcome& outcome, bool kept)
{
    QString text = QStringLiteral("Message not sent. ") + outcome.sentence();
    if (kept)
        text += QStringLiteral(" Your message is back in the reply field when you open the conversation again.");
    showFor(where, text, ColorManager::material::red, kept ? 6s : 3s);
}

// What the panel tells of a status or owner saved.
void tellAssignment(const ui::NoticeOwner& where, const WriteOutcome& outcome)
{
    showFor(where, outcome.stored() ? QStringLiteral("Assign is saved successfully") : QStringLiteral("Not saved. ") + outcome.sentence(),
            ColorManager::material::snackBarGrey, 4s);
}

QFrame* infoCard(const QString& title, QWidget* content)
{
    auto* card = new QFrame;
    auto* column = ui::layOut<QVBoxLayout>(card, QStringLiteral("infoCard"), "sms-info-card", {14, 14, 14, 14}, 6);
    if (!title.isEmpty()) {
        auto* caption = parts::plainLabel(title, 12, 500, card);
        ui::setRole(caption, "sms-info-caption");
        column->addWidget(caption);
    }
    column->addWidget(content);
    return card;
}

// A chooser: the empty entry (its label in light grey, no value) and the entries; a current value that no
// entry carries shows the empty entry.
QComboBox* chooser(const QString& objectName, const QString& emptyLabel, const QList<std::pair<QString, QString>>& entries,
                   const std::optional<QString>& current)
{
    auto* box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(emptyLabel);
    box->setMinimumHeight(36);
    box->addItem(emptyLabel);
    box->setItemData(0, ColorManager::material::grey, Qt::ForegroundRole);
    for (const auto& [value, label] : entries)
        box->addItem(label, value);
    const int at = current ? box->findData(*current) : -1;
    box->setCurrentIndex(at > 0 ? at : 0);
    return box;
}

} // namespace

} // namespace faxsms

using namespace faxsms;

const QList<std::pair<QString, QString>> SmschatDetailsScreen::statusChoices{{QStringLiteral("0"), QStringLiteral("New")},
                                                                             {QStringLiteral("10"), QStringLiteral("Active")},
                                                                             {QStringLiteral("20"), QStringLiteral("Finished")}};

SmschatDetailsScreen::SmschatDetailsScreen(RecordMap chatgroup, std::function<void()> refresh, QWidget* parent)
    : QWidget(parent)
    , record_(std::move(chatgroup))
    , refresh_(std::move(refresh))
    , frame_(new ui::ScreenFrame)
{
    setObjectName(QStringLiteral("SmschatDetailsScreen"));
    parts::registerAssets();
    if (const auto* employee = json::object(record_, "employee"))
        ownerId_ = ::json::textOr(*employee, "id", QString());
    status_ = ::json::textOr(record_, "status", QStringLiteral("null"));

    auto* outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->addWidget(frame_);
    frame_->setBackgroundColor(ColorManager::white);
    frame_->setEndDrawer([this] { return buildPanel(); });

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("smsBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(bar, "sms-bar");
    bar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    close_ = barButton(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::white), QStringLiteral("Close"), bar);
    close_->setObjectName(QStringLiteral("closeButton"));
    connect(close_, &QToolButton::clicked, this, [this] {
        if (auto* navigator = ui::Navigator::of(this))
            navigator->removeRouteOf(this);
    });
    barRow->addWidget(close_);
    title_ = parts::plainLabel(::json::textOr(record_, "client_name", QStringLiteral("N/A")), 18, 600, bar);
    title_->setObjectName(QStringLiteral("smsTitle"));
    ui::setRole(title_, "sms-title");
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setAlignment((isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    barRow->addWidget(title_, 1);
    more_ = barButton(assets::tintedIcon(QStringLiteral("faxsms/more.svg"), ColorManager::white, QSize(24, 24)),
                      QStringLiteral("Chat Information"), bar);
    more_->setObjectName(QStringLiteral("moreButton"));
    connect(more_, &QToolButton::clicked, this, &SmschatDetailsScreen::openPanel);
    barRow->addWidget(more_);
    frame_->setTopBar(bar);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(6);
    const auto* messages = json::array(record_, "chatmsgs");
    // The model points into the record's messages (both lvalues here: no copy that would go away).
    static const boost::json::array noMessages;
    model_ = new SmsMessageModel(messages ? *messages : noMessages, this, SmsMessageModel::firstPage);
    list_ = new ConversationListView(body);
    list_->setObjectName(QStringLiteral("messageList"));
    ui::setRole(list_, "sms-messages");
    // Set up before the model comes: several of these settings lay the rows out at once when there are
    // rows, and the list is not at its width yet.
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setResizeMode(QListView::Adjust);
    // One pass: the list holds a page of the newest messages (more come in front on scrolling up).
    list_->setLayoutMode(QListView::SinglePass);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setMouseTracking(true);
    list_->setItemDelegate(new BubbleDelegate(list_));
    BubbleDelegate::bubbleText().dropPaintedWith(list_); // the conversation closed gives back what its lines took
    list_->setModel(model_);
    connect(list_, &QListView::entered, this, [this](const QModelIndex& index) { openBubbleText(index.row()); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { openBubbleText(index.row()); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { openBubbleText(index.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SmschatDetailsScreen::revealOlderNearTop);
    column->addWidget(list_, 1);

    composer_ = new QWidget(body);
    composer_->setObjectName(QStringLiteral("composer"));
    auto* inputRow = new QHBoxLayout(composer_);
    inputRow->setContentsMargins(12, 0, 12, 0);
    inputRow->setSpacing(6);
    input_ = new QPlainTextEdit(composer_);
    input_->setObjectName(QStringLiteral("messageInput"));
    input_->setAccessibleName(QStringLiteral("Message"));
    input_->setPlaceholderText(ui::inReadingOrder(QStringLiteral("Enter your message here...")));
    input_->setFont(styles::dmSansFont(14, 400));
    ui::setRole(input_, "sms-input");
    inputLock_ = std::make_unique<forms::InputLock>(composer_);
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        messageEmpty_ = input_->toPlainText().isEmpty();
        updateSend();
    });
    inputRow->addWidget(input_, 1);
    lines_ = barButton(QIcon(), QStringLiteral("Lines"), composer_);
    lines_->setObjectName(QStringLiteral("linesButton"));
    connect(lines_, &QToolButton::clicked, this, [this] { setInputLines(inputLines_ <= 1 ? 10 : 1); });
    inputRow->addWidget(lines_, 0, Qt::AlignBottom);
    send_ = barButton(assets::tintedIcon(QStringLiteral("faxsms/send.svg"), ColorManager::mainColor, QSize(24, 24)), QStringLiteral("Send"),
                      composer_);
    send_->setObjectName(QStringLiteral("send_button"));
    // The send icon shows up growing from nothing to its size.
    sendAnimation_ = new QVariantAnimation(this);
    sendAnimation_->setDuration(300);
    sendAnimation_->setStartValue(0.0);
    sendAnimation_->setEndValue(1.0);
    sendAnimation_->setEasingCurve(QEasingCurve::OutBack);
    connect(sendAnimation_, &QVariantAnimation::valueChanged, send_, [this](const QVariant& scale) {
        const int side = std::max(1, int(24 * scale.toDouble()));
        send_->setIconSize(QSize(side, side));
    });
    connect(send_, &QToolButton::clicked, this, [this] { detach(sendMessage()); });
    inputRow->addWidget(send_, 0, Qt::AlignBottom);
    column->addWidget(composer_);
    frame_->setBody(body);

    linesAnimation_ = new QVariantAnimation(this);
    linesAnimation_->setDuration(1000);
    linesAnimation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(linesAnimation_, &QVariantAnimation::valueChanged, input_,
            [this](const QVariant& height) { input_->setFixedHeight(height.toInt()); });
    setInputLines(1, false);
    updateSend();
    // A reply that was not sent when this conversation was left last comes back.
    if (const auto kept = forms::takeUnsent(replyPlace(record_)))
        input_->setPlainText(*kept);
    detach(fetchEmployees());
    detach(markAsRead());
}

SmschatDetailsScreen::~SmschatDetailsScreen() = default;

QString SmschatDetailsScreen::replyPlace(const RecordMap& chatgroup)
{
    return QStringLiteral("sms-reply:") + ::json::textOr(chatgroup, "id", QString());
}

QString SmschatDetailsScreen::dateOf(const RecordMap& chatgroup)
{
    const auto* last = chatgroup.if_contains("last_message");
    if (!last || last->is_null())
        return QStringLiteral("No Date");
    const auto* object = last->if_object();
    const auto at = object ? json::string(*object, "created_at") : std::nullopt;
    // The date as written, before its "T"; an unreadable value gives no date.
    return at && !formatFaxDate(*at).isEmpty() ? at->section(QLatin1Char('T'), 0, 0) : QString();
}

void SmschatDetailsScreen::revealOlderNearTop()
{
    auto* bar = list_->verticalScrollBar();
    if (revealing_ || model_->olderCount() == 0 || bar->value() > list_->viewport()->height())
        return;
    revealing_ = true;
    // What lies below the top stays as it is: the distance to the end is kept.
    const int fromEnd = bar->maximum() - bar->value();
    model_->revealOlder();
    list_->doItemsLayout();
    bar->setValue(bar->maximum() - fromEnd);
    revealing_ = false;
}

void SmschatDetailsScreen::setInputLines(int lines, bool animated)
{
    inputLines_ = lines;
    const int height = lines * input_->fontMetrics().lineSpacing() + 24;
    linesAnimation_->stop();
    if (animated) {
        linesAnimation_->setStartValue(input_->height());
        linesAnimation_->setEndValue(height);
        linesAnimation_->start();
    } else {
        input_->setFixedHeight(height);
    }
    input_->setVerticalScrollBarPolicy(lines <= 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    lines_->setIcon(assets::tintedIcon(lines <= 1 ? QStringLiteral("faxsms/expand.svg") : QStringLiteral("faxsms/collapse.svg"),
                                       ColorManager::mainColorDark, QSize(22, 22)));
}

ui::SelectableBubbleText* SmschatDetailsScreen::bubbleText(int row) const
{
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid() || openText_ != index || !list_->isPersistentEditorOpen(index))
        return nullptr;
    return qobject_cast<ui::SelectableBubbleText*>(list_->indexWidget(index));
}

void SmschatDetailsScreen::openBubbleText(int row)
{
    const QModelIndex index = model_->index(row, 0);
    if (!index.isValid() || openText_ == index)
        return;
    // One selectable text at a time: the one under the pointer, or where a tap or the keyboard went.
    if (openText_.isValid())
        list_->closePersistentEditor(openText_);
    openText_ = index;
    list_->openPersistentEditor(index);
}

void SmschatDetailsScreen::updateSend()
{
    const bool showing = !messageEmpty_ && send_->isHidden();
    send_->setVisible(!messageEmpty_);
    if (showing) {
        sendAnimation_->stop();
        send_->setIconSize(QSize(1, 1));
        sendAnimation_->start();
    }
    send_->setEnabled(!sending_);
}

QCoro::Task<> SmschatDetailsScreen::markAsRead()
{
    boost::json::object body{{"chatgroups_id", ::json::textOr(record_, "id", QString()).toStdString()}};
    CrudApi::Post write;
    write.path = QStringLiteral("markAsRead");
    write.body = std::move(body);
    auto posting = CrudApi::post(api::storedToken(), std::move(write));
    const WriteOutcome outcome = co_await posting;
    if (!outcome.stored())
        qDebug().noquote() << (outcome.body.isEmpty() ? outcome.message : outcome.bodyText());
}

QCoro::Task<> SmschatDetailsScreen::fetchEmployees()
{
    QPointer<SmschatDetailsScreen> self(this);
    employeesLoading_ = true;
    LookupList answer = co_await GetListApi::getEmployees(GetListApi::silent);
    if (!self)
        co_return;
    employees_ = answer.answered ? std::move(answer.items) : boost::json::array();
    employeesLoading_ = false;
    fillPanel();
}

QCoro::Task<> SmschatDetailsScreen::sendMessage()
{
    if (sending_ || messageEmpty_)
        co_return;
    QPointer<SmschatDetailsScreen> self(this);
    // Where the outcome is told, and what is kept, however the conversation is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    const session::Work work = session::Work::now();
    const QString place = replyPlace(record_);
    const QString text = input_->toPlainText();
    const std::function<void()> refresh = refresh_;
    sending_ = true;
    inputLock_->setLocked(true);
    updateSend();
    boost::json::object body;
    body["chatgroups_id"] = ::json::textOr(record_, "id", QString()).toStdString();
    body["from"] = ::json::textOr(record_, "client_phone", QStringLiteral("null")).toStdString();
    body["to"] = ::json::textOr(record_, "org_phone", QStringLiteral("null")).toStdString();
    body["msg"] = text.toStdString();
    CrudApi::Post write;
    write.path = QStringLiteral("sendMessageFromApp");
    write.body = std::move(body);
    auto posting = CrudApi::post(api::storedToken(), std::move(write));
    const WriteOutcome outcome = co_await posting;
    if (!outcome.stored())
        qDebug().noquote() << QStringLiteral("Error : ") + (outcome.body.isEmpty() ? outcome.message : outcome.bodyText());
    // Left while the reply was on its way (gone, or off the navigator and about to go).
    const bool left = !self || !ui::Navigator::of(self.data());
    if (left) {
        if (outcome.stored()) {
            // The list shows the message, unless the session that sent it has ended.
            if (refresh && !work.ended())
                refresh();
        } else {
            forms::keepUnsent(place, text, work);
        }
    }
    if (!outcome.stored())
        tellUnsentReply(startedBy, outcome, left);
    if (!self || left)
        co_return;
    sending_ = false;
    updateSend();
    if (!outcome.stored()) {
        inputLock_->setLocked(false); // the text stays for another try
        co_return;
    }
    if (refresh_)
        refresh_();
    auto* navigator = ui::Navigator::of(this);
    if (!(navigator && navigator->removeRouteOf(this)))
        inputLock_->setLocked(false);
}

QCoro::Task<> SmschatDetailsScreen::edit(std::optional<QString> selectedAssignTo, std::optional<QString> status)
{
    QPointer<SmschatDetailsScreen> self(this);
    // The outcome is told however the conversation is left meanwhile.
    const ui::NoticeOwner startedBy = ui::NoticeOwner::of(this);
    // The panel the value was chosen in: a panel opened since is left open when the answer lands.
    const QPointer<QWidget> choosingPanel = panel_;
    boost::json::object body;
    body["id"] = ::json::textOr(record_, "id", QString()).toStdString();
    body["model"] = "Chatgroup";
    if (selectedAssignTo)
        body["assign_to"] = selectedAssignTo->toStdString();
    if (status)
        body["status"] = status->toStdString();
    CrudApi::Post write;
    write.path = QStringLiteral("edit");
    write.body = std::move(body);
    auto posting = CrudApi::post(api::storedToken(), std::move(write));
    const WriteOutcome outcome = co_await posting;
    if (outcome.refused())
        qDebug().noquote() << QStringLiteral("Failed to save Assign: ") + outcome.bodyText();
    else if (outcome.notReached())
        qDebug().noquote() << QStringLiteral("Error saving Sms Chat: ") + outcome.message;
    tellAssignment(startedBy, outcome);
    if (!self)
        co_return;
    if (outcome.stored() && choosingPanel && frame_->openDrawerWidget() == choosingPanel)
        frame_->closeDrawer();
}

ui::BackRequestHandler::Answer SmschatDetailsScreen::backRequested()
{
    if (refresh_)
        refresh_();
    return Answer::Close;
}

void SmschatDetailsScreen::openPanel()
{
    frame_->openEndDrawer();
}

QWidget* SmschatDetailsScreen::buildPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("chatInformation"));
    panel->setAttribute(Qt::WA_StyledBackground);
    ui::setRole(panel, "sms-panel");
    panel->setFixedWidth(280);
    panel->setMinimumWidth(280);
    panel_ = panel;
    fillPanel();
    return panel;
}

void SmschatDetailsScreen::fillPanel()
{
    if (!panel_)
        return;
    delete panel_->layout();
    for (QWidget* child : panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(12);
    auto* heading = parts::plainLabel(QStringLiteral("Chat Information"), 18, 700, panel_);
    ui::setRole(heading, "sms-panel-heading");
    column->addWidget(heading);
    auto* divider = new QFrame(panel_);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    QWidget* assign;
    if (employeesLoading_) {
        assign = new ProgressIndicator(nullptr, 28);
        assign->setObjectName(QStringLiteral("employeesSpinner"));
    } else {
        assign = new QFrame;
        assign->setObjectName(QStringLiteral("assignCard"));
        ui::setRole(assign, "sms-assign-card");
        auto* section = new QVBoxLayout(assign);
        section->setContentsMargins(10, 10, 10, 10);
        section->addWidget(parts::plainLabel(QStringLiteral("Status"), 14, 600));
        auto* statusBox = chooser(QStringLiteral("statusChooser"), QStringLiteral("Select status"), statusChoices, status_);
        connect(statusBox, &QComboBox::activated, this, [this, statusBox](int index) {
            if (index <= 0)
                return; // the empty entry sends nothing
            status_ = statusBox->itemData(index).toString();
            detach(edit(std::nullopt, status_));
        });
        section->addWidget(statusBox);
        section->addSpacing(8);
        section->addWidget(parts::plainLabel(QStringLiteral("Owner"), 14, 600));
        QList<std::pair<QString, QString>> owners;
        for (const auto& entry : employees_)
            if (const auto* employee = entry.if_object())
                owners.append({::json::textOr(*employee, "id", QString()), ::json::textOr(*employee, "name", QString())});
        auto* ownerBox = chooser(QStringLiteral("ownerChooser"), QStringLiteral("Select Assign to"), owners, ownerId_);
        connect(ownerBox, &QComboBox::activated, this, [this, ownerBox](int index) {
            if (index <= 0)
                return;
            ownerId_ = ownerBox->itemData(index).toString();
            detach(edit(ownerId_, std::nullopt));
        });
        section->addWidget(ownerBox);
    }
    column->addWidget(infoCard(QString(), assign));
    auto* date = parts::plainLabel(dateOf(record_), 14, 500);
    date->setObjectName(QStringLiteral("dateText"));
    column->addWidget(infoCard(QStringLiteral("Date"), date));
    column->addStretch(1);
    const Qt::Alignment start = (panel_->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    for (QLabel* label : panel_->findChildren<QLabel*>())
        label->setAlignment(start);
}
