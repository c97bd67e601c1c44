#include "modules/login/login_screen.h"

#include "core/detach.h"
#include "core/http.h"
#include "core/json.h"
#include "core/server_text.h"
#include "core/session.h"
#include "generated/l10n.h"
#include "modules/home/signed_in/home_screen.h"
#include "modules/login/cubit/cubit.h"
#include "modules/login/progress_indicator.h"
#include "shared/components/components.h"
#include "shared/components/constants.h"
#include "shared/local/cache_helper.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/icons.h"
#include "ui/navigator.h"
#include "ui/style_roles.h"
#include "ui/text.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFuture>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

#include <qcoro/qcoronetworkreply.h>

#include <vector>

namespace {

constexpr int kWideWindow = 800;
constexpr int kWideCard = 500;
constexpr int kNarrowCard = 350;
constexpr int kMinPasswordLength = 6;
constexpr int kPageMargin = 16;

// A key, drawn in the colour of the field's icons.
QIcon keyIcon(const QColor& color)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QPointF(15, 24), 10, 10);
    path.addEllipse(QPointF(15, 24), 4.5, 4.5);
    path.addRect(24, 21, 20, 6);
    path.addRect(36, 27, 5, 7);
    path.addRect(29, 27, 4, 5);
    p.fillPath(path, color);
    return QIcon(pixmap);
}

// One centred line of text, shown as written, cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// The remember-me box: a small rounded square, filled with a white check mark while set.
class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return {kSize, kSize}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ColorManager::mainColor);
            p.drawRoundedRect(box, 3, 3);
            p.drawPixmap(rect().adjusted(2, 2, -2, -2),
                         ui::materialPixmap(ui::MaterialIcon::Check, Qt::white, kSize - 4, devicePixelRatioF()));
        } else {
            p.setPen(QPen(hasFocus() ? ColorManager::mainColor : ColorManager::material::black54, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
        }
    }

private:
    static constexpr int kSize = 20;
};

// The soft shadow under the card: black at 40/255, 4 px down, blurred over about 24 px, painted by the
// page beneath the card. The blurred rounded corner is made once, on a small image, and drawn in nine
// pieces around the card (its middle lies under the card), so a frame costs a few image copies and no
// blur of the card's whole area.
class ShadowedPage final : public QWidget {
public:
    ShadowedPage()
        // The corner is made on a worker while the rest of the screen is built; the first paint takes it.
        : tileAhead_(QtConcurrent::run(&ShadowedPage::makeTile, qApp->devicePixelRatio()))
    {
        // The page paints all of itself, white: nothing beneath it (the scroll area's viewport, the
        // screen) is filled first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setCard(QWidget* card)
    {
        card_ = card;
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == card_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
             event->type() == QEvent::Hide))
            update();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter background(this);
        background.fillRect(event->rect(), Qt::white);
        background.end();
        if (!card_ || !card_->isVisible())
            return;
        const qreal ratio = devicePixelRatioF();
        if (tileAhead_.isValid())
            tile_ = std::exchange(tileAhead_, {}).result();
        if (tile_.isNull() || !qFuzzyCompare(tile_.devicePixelRatio(), ratio))
            tile_ = makeTile(ratio);
        const QRect r = card_->geometry().translated(0, kOffsetY);
        const int reach = kReach;
        const int corner = reach + kRadius; // each corner piece of the tile, in logical pixels
        if (r.width() < 2 * kRadius || r.height() < 2 * kRadius)
            return;
        QPainter p(this);
        const QRect outer = r.adjusted(-reach, -reach, reach, reach);
        const int side = tile_.width() / ratio; // logical size of the square tile
        const int mid = side - 2 * corner;      // the tile's stretchable middle
        auto piece = [&](const QRect& target, const QRect& source) {
            if (target.isEmpty())
                return;
            p.drawImage(target, tile_, QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
        };
        const int innerW = outer.width() - 2 * corner;
        const int innerH = outer.height() - 2 * corner;
        // Corners.
        piece({outer.left(), outer.top(), corner, corner}, {0, 0, corner, corner});
        piece({outer.right() + 1 - corner, outer.top(), corner, corner}, {side - corner, 0, corner, corner});
        piece({outer.left(), outer.bottom() + 1 - corner, corner, corner}, {0, side - corner, corner, corner});
        piece({outer.right() + 1 - corner, outer.bottom() + 1 - corner, corner, corner}, {side - corner, side - corner, corner, corner});
        // Edges, stretched from the tile's middle column or row.
        piece({outer.left() + corner, outer.top(), innerW, corner}, {corner, 0, mid, corner});
        piece({outer.left() + corner, outer.bottom() + 1 - corner, innerW, corner}, {corner, side - corner, mid, corner});
        piece({outer.left(), outer.top() + corner, corner, innerH}, {0, corner, corner, mid});
        piece({outer.right() + 1 - corner, outer.top() + corner, corner, innerH}, {side - corner, corner, corner, mid});
    }

private:
    static constexpr int kRadius = 16; // the card's corner radius
    static constexpr int kOffsetY = 4;
    static constexpr int kBlur = 12; // half the blur radius: each of three box passes spreads this far
    static constexpr int kReach = 3 * kBlur;
    static constexpr int kAlpha = 40;

    // A rounded square the shape of the card's corners with a middle one pixel wide, blurred with
    // three box passes each way (close to a Gaussian), as premultiplied black of the shadow's alpha.
    static QImage makeTile(qreal ratio)
    {
        const int corner = kReach + kRadius;
        const int side = 2 * corner + 1;
        const int px = int(std::ceil(side * ratio));
        std::vector<float> a(size_t(px) * size_t(px), 0.f);
        {
            QImage mask(px, px, QImage::Format_Alpha8);
            mask.fill(0);
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing);
            mp.scale(ratio, ratio);
            mp.setPen(Qt::NoPen);
            mp.setBrush(Qt::black);
            mp.drawRoundedRect(QRectF(kReach, kReach, side - 2 * kReach, side - 2 * kReach), kRadius, kRadius);
            mp.end();
            for (int y = 0; y < px; ++y) {
                const uchar* line = mask.constScanLine(y);
                for (int x = 0; x < px; ++x)
                    a[size_t(y) * px + x] = line[x] / 255.f;
            }
        }
        const int box = std::max(1, int(std::lround(kBlur * ratio)));
        std::vector<float> line(static_cast<size_t>(px));
        auto pass = [&](bool rows) {
            for (int i = 0; i < px; ++i) {
                for (int j = 0; j < px; ++j)
                    line[j] = rows ? a[size_t(i) * px + j] : a[size_t(j) * px + i];
                float sum = 0;
                for (int k = -box; k <= box; ++k)
                    sum += (k >= 0 && k < px) ? line[k] : 0.f;
                for (int j = 0; j < px; ++j) {
                    const float value = sum / float(2 * box + 1);
                    if (rows)
                        a[size_t(i) * px + j] = value;
                    else
                        a[size_t(j) * px + i] = value;
                    const int out = j - box;
                    const int in = j + box + 1;
                    sum += (in < px ? line[in] : 0.f) - (out >= 0 ? line[out] : 0.f);
                }
            }
        };
        for (int round = 0; round < 3; ++round) {
            pass(true);
            pass(false);
        }
        QImage tile(px, px, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < px; ++y) {
            auto* out = reinterpret_cast<QRgb*>(tile.scanLine(y));
            for (int x = 0; x < px; ++x)
                out[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(a[size_t(y) * px + x] * kAlpha)), 0, 255));
        }
        tile.setDevicePixelRatio(ratio);
        return tile;
    }

    QPointer<QWidget> card_;
    QFuture<QImage> tileAhead_;
    QImage tile_;
};

// The text forms of a list of ids or names.
QStringList textsOf(const boost::json::array& values)
{
    QStringList texts;
    texts.reserve(qsizetype(values.size()));
    for (const auto& value : values)
        texts.append(json::textOf(value));
    return texts;
}

} // namespace

LoginScreen::LoginScreen(QWidget* parent)
    : QWidget(parent)
    , cubit_(new LoginCubit(this))
    , logoBase_(CacheHelper::getString(QStringLiteral("link")).value_or(QString()) + QStringLiteral("storage/"))
{
    setObjectName(QStringLiteral("LoginScreen"));
    build();
    connect(cubit_, &LoginCubit::changed, this, [this] {
        rebuild();
        if (const auto* success = std::get_if<LoginSuccessState>(&cubit_->state()))
            onLoginSuccess(success->loginModel, success->work); // may delete this screen
    });
    rebuild();
    detach(loadLogo());
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::build()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new ShadowedPage;
    page->setObjectName(QStringLiteral("loginPage"));
    scroll->setWidget(page);
    auto* pageLayout = new QGridLayout(page);
    pageLayout->setContentsMargins(kPageMargin, 24, kPageMargin, 24);

    card_ = new QWidget(page);
    card_->setObjectName(QStringLiteral("loginCard"));
    ui::setRole(card_, "signin-card");
    page->setCard(card_);
    card_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    pageLayout->addWidget(card_, 0, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(16);

    // 1. The organisation's logo, or its name.
    logo_ = new QStackedWidget(card_);
    auto* spinner = logoProgress_ = new ProgressIndicator(logo_);
    auto* spinnerBox = new QWidget(logo_);
    auto* spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    logoImage_ = ui::plainLabel({}, logo_);
    logoImage_->setAlignment(Qt::AlignCenter);
    const QString organizationName = CacheHelper::getString(QStringLiteral("organizationName")).value_or(QStringLiteral("Welcome back 👋"));
    auto* name = new ElidedLabel(organizationName, logo_);
    name->setObjectName(QStringLiteral("organizationName"));
    name->setFont(styles::dmSansFont(22, QFont::DemiBold));
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, ColorManager::mainColorDark);
    name->setPalette(namePalette);
    logo_->addWidget(spinnerBox);
    logo_->addWidget(logoImage_);
    logo_->addWidget(name);
    const bool hasLogoName = !CacheHelper::getString(QStringLiteral("organizationLogo")).value_or(QString()).isEmpty();
    logo_->setFixedHeight(hasLogoName ? 100 : 50);
    column->addWidget(logo_);

    // 2. The title.
    title_ = ui::plainLabel({}, card_);
    title_->setObjectName(QStringLiteral("loginTitle"));
    // Its size and weight come from its look (20-signin.qss), so that they hold whenever the screen is
    // styled again; the font set here brings in the bold face.
    title_->setFont(styles::dmSansFont(32, QFont::Bold));
    ui::setRole(title_, "signin-title");
    ui::setState(title_, "compact", false);
    title_->setAlignment(Qt::AlignCenter);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, ColorManager::mainColorDark);
    title_->setPalette(titlePalette);
    column->addWidget(title_);

    form_ = new QWidget(card_);
    auto* formLayout = new QVBoxLayout(form_);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(12);
    column->addWidget(form_);

    // 3. The user name.
    auto* accountIcon = ui::plainLabel();
    accountIcon->setPixmap(ui::materialPixmap(ui::MaterialIcon::Person, ColorManager::mainColor, 22, devicePixelRatioF()));
    usernameField_ = components::defaultFormField({
        .type = components::KeyboardType::text,
        .label = QStringLiteral("Username"),
        .validate = components::required(QStringLiteral("Please enter your username")),
        .onSubmit = [](const QString&) {},
        .prefixWidget = accountIcon,
    });
    usernameField_->setObjectName(QStringLiteral("usernameField"));
    usernameController_ = usernameField_->lineEdit();
    formLayout->addWidget(usernameField_);

    // 4. The password.
    auto* key = ui::plainLabel();
    key->setPixmap(keyIcon(ColorManager::mainColor).pixmap(22, 22));
    passwordField_ = components::defaultFormField({
        .type = components::KeyboardType::visiblePassword,
        .label = S::current().password(),
        .validate = [this](const QString& text) -> std::optional<QString> {
            const S& s = S::of(this);
            if (text.isEmpty())
                return s.validate_password_empty();
            if (text.size() < kMinPasswordLength)
                return s.validate_password_length();
            return std::nullopt;
        },
        .onSubmit = [this](const QString&) { submit(); },
        .isPassword = true,
        .prefixWidget = key,
        .suffix = ui::materialIcon(ui::MaterialIcon::Visibility, ColorManager::mainColor),
        .suffixIconColor = ColorManager::mainColor,
        .suffixPressed =
            [this] {
                if (!passwordController_->text().isEmpty())
                    cubit_->changePasswordVisibility();
            },
    });
    passwordField_->setObjectName(QStringLiteral("passwordField"));
    passwordController_ = passwordField_->lineEdit();
    formLayout->addWidget(passwordField_);

    // 5. Remember me: only the box toggles.
    auto* rememberRow = new QHBoxLayout;
    rememberRow->setSpacing(8);
    rememberMeBox_ = new CheckBox(card_);
    rememberMeBox_->setCursor(Qt::PointingHandCursor);
    rememberMeBox_->setObjectName(QStringLiteral("rememberMe"));
    connect(rememberMeBox_, &QCheckBox::clicked, this, [this] { cubit_->changeRememberMe(); });
    rememberMeLabel_ = ui::plainLabel({}, card_);
    rememberRow->addWidget(rememberMeBox_);
    rememberRow->addWidget(rememberMeLabel_);
    rememberRow->addStretch();
    column->addLayout(rememberRow);

    // 6. The sign-in button, or a progress indicator while an attempt runs.
    buttonSlot_ = new QStackedWidget(card_);
    signInButton_ = components::defaultButton([this] { submit(); }, S::current().sign_in());
    signInButton_->setObjectName(QStringLiteral("signInButton"));
    auto* busyBox = new QWidget;
    auto* busyLayout = new QHBoxLayout(busyBox);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    busyLayout->addWidget(new ProgressIndicator(busyBox), 0, Qt::AlignCenter);
    buttonSlot_->addWidget(signInButton_);
    buttonSlot_->addWidget(busyBox);
    buttonSlot_->setFixedHeight(50);
    column->addWidget(buttonSlot_);
}

void LoginScreen::retranslate()
{
    const S& s = S::of(this);
    title_->setText(s.login());
    rememberMeLabel_->setText(s.remember_me());
    rememberMeBox_->setAccessibleName(s.remember_me());
    passwordField_->setLabel(s.password());
    signInButton_->setText(s.sign_in().toUpper());
}

void LoginScreen::rebuild()
{
    retranslate();
    passwordField_->setPassword(cubit_->isPassword());
    passwordField_->setSuffixIcon(ui::materialIcon(cubit_->suffix() == LoginCubit::EyeIcon::visibility ? ui::MaterialIcon::Visibility
                                                                                                       : ui::MaterialIcon::VisibilityOff,
                                                   ColorManager::mainColor));
    rememberMeBox_->setChecked(cubit_->rememberMe());
    buttonSlot_->setCurrentIndex(cubit_->is<LoginLoadingState>() ? 1 : 0);
}

void LoginScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange && title_)
        retranslate();
}

void LoginScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // As wide as the window allows, up to the card's limit.
    const bool wide = width() >= kWideWindow;
    card_->setFixedWidth(qMin(wide ? kWideCard : kNarrowCard, width() - 2 * kPageMargin));
    ui::setState(title_, "compact", !wide);
}

void LoginScreen::submit()
{
    if (!components::validateForm(form_))
        return;
    detach(cubit_->userLogin(this, usernameController_->text(), passwordController_->text()));
}

QCoro::Task<> LoginScreen::loadLogo()
{
    QPointer<LoginScreen> self(this);
    const QUrl url(logoBase_ + CacheHelper::getString(QStringLiteral("organizationLogo")).value_or(QString()));
    QImage image;
    if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty()) {
        // Fetched here, not through net::send, to follow the download: the indicator shows the loaded
        // fraction once the size is known.
        QNetworkReply* reply = net::networkManager().get(QNetworkRequest(url));
        connect(reply, &QNetworkReply::downloadProgress, logoProgress_, [progress = logoProgress_](qint64 got, qint64 total) {
            if (total > 0)
                progress->setFraction(double(got) / double(total));
        });
        co_await qCoro(reply).waitForFinished();
        reply->deleteLater();
        if (!self)
            co_return;
        if (reply->error() == QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
            image.loadFromData(reply->readAll());
    }
    if (image.isNull()) {
        logo_->setCurrentIndex(2);
        co_return;
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(image.scaledToHeight(int(logo_->height() * ratio), Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    logoImage_->setPixmap(pixmap);
    logo_->setCurrentIndex(1);
}

void LoginScreen::onLoginSuccess(LoginModel model, session::Work work)
{
    if (!model.status || !model.data) {
        components::displayToast(QStringLiteral("Login failed. Please check your credentials and try again."),
                                 components::ToastStates::ERROR);
        return;
    }
    const UserData& user = *model.data;

    // The user's record, then the token, in this order. Nothing waits for the disk: each value reads back
    // at once, and the one disk thread writes them in the order issued; the token's credential entry
    // counts only once its generation, queued behind the record, is written.
    detach(CacheHelper::saveData(QStringLiteral("id"), user.id, work));
    detach(CacheHelper::saveData(QStringLiteral("name"), user.name, work));
    detach(CacheHelper::saveData(QStringLiteral("email"), user.email, work));
    if (user.customer) {
        if (user.customer->phone)
            detach(CacheHelper::saveData(QStringLiteral("phone"), *user.customer->phone, work));
        if (user.image)
            detach(CacheHelper::saveData(QStringLiteral("image"), *user.image, work));
    } else {
        detach(CacheHelper::removeData(QStringLiteral("phone"), work));
        detach(CacheHelper::removeData(QStringLiteral("image"), work));
    }
    detach(CacheHelper::saveData(QStringLiteral("roles"), QString::fromStdString(json::serialize(user.roles)), work));
    detach(CacheHelper::saveData(QStringLiteral("token"), user.token, work));
    // The name as words ("User" for a name that says nothing in words); the toast fits them to its lines.
    const QString said = servertext::words(user.name);
    components::displayToast(QStringLiteral("Login successful! Welcome %1.").arg(said.isEmpty() ? QStringLiteral("User") : said),
                             components::ToastStates::SUCCESS);
    Session& session = Session::instance();
    session.setUser({.id = user.id, .name = user.name, .email = user.email});
    session.setPermissions(textsOf(user.permissions));
    session.setRoles(textsOf(user.rolesName));
    constants::authToken = user.token;
    ui::Navigator* navigator = ui::Navigator::of(this);
    // This screen, a page of the navigator (which holds it by a guarded pointer), goes at once, before the
    // home screen that replaces it is made; nothing is drawn in between. The whole application sheet
    // comes with the home screen and would otherwise style this screen's widgets again only for them to
    // go. Nothing below touches this screen.
    if (navigator && parentWidget() == navigator)
        delete this;
    // Made in the navigator, at its size, so that its widgets are laid out and styled once.
    detach(components::navigateAndFinish(navigator, new home::signed_in::HomeScreen(navigator)));
}
