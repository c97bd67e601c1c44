#include "ui/root.h"

#include "ui/accessibility.h"

#include "generated/l10n.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/leading_alignment.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/toast.h"

#include <QApplication>
#include <QPointer>

namespace ui {

namespace {
QPointer<Root>& current()
{
    static QPointer<Root> root;
    return root;
}

bool isArabic(const QString& localeName)
{
    return localeName.left(2).compare(QLatin1String("ar"), Qt::CaseInsensitive) == 0 &&
        (localeName.size() == 2 || localeName.at(2) == QLatin1Char('_') || localeName.at(2) == QLatin1Char('-'));
}
} // namespace

Root::Root(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("root"));
    a11y::Filler::install();
    static const bool styled = [] {
        styles::loadFonts();
        QApplication::setFont(styles::dmSansFont(14));
        qApp->setStyleSheet(styles::rootStyleSheet());
        installLeadingAlignment();
        return true;
    }();
    (void)styled;
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(p);

    navigator_ = new Navigator(this);
    messageBar_ = new MessageBar(this);
    toast_ = new Toast(this);
    current() = this;
    setLocale(QStringLiteral("en"));
}

Root::~Root() = default;

Root* Root::instance()
{
    return current();
}

Root* Root::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* root = qobject_cast<Root*>(const_cast<QWidget*>(w)))
            return root;
    return current();
}

void Root::setLocale(const QString& localeName)
{
    S::load(localeName);
    localeName_ = localeName;
    const bool rtl = isArabic(localeName);
    const QLocale language(rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    // Also the locale of what is not (or not yet) inside the root (a widget being built, a window of its
    // own): dates and numbers follow the interface's language, never the machine's.
    QLocale::setDefault(language);
    QWidget::setLocale(language);
    QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    emit localeChanged(localeName);
}

void Root::setHome(QWidget* screen, const QString& name)
{
    navigator_->pushAndRemoveAll(screen, name); // runs on by itself
    // The first screen may have been drawn with its own sheets alone (styles::holdAreaSheets): whatever
    // comes after it takes the whole application sheet before it is placed.
    if (!placingConnected_)
        placingConnected_ = static_cast<bool>(connect(navigator_, &Navigator::placing, this, &styles::releaseAreaSheets));
}

void Root::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    navigator_->setGeometry(rect());
}

} // namespace ui
