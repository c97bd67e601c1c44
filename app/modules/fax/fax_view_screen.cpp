#include "modules/fax/fax_view_screen.h"

#include "core/detach.h"
#include "modules/fax/fax_parts.h"
#include "shared/network/styles/colors.h"
#include "shared/network/styles/style_sheet.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

PdfViewerFaxScreen::PdfViewerFaxScreen(QString documentUrl, QWidget* parent) : QWidget(parent), documentUrl_(std::move(documentUrl))
{
    setObjectName(QStringLiteral("PdfViewerFaxScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PdfViewerFaxScreen { background: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("viewerBar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(ui::materialIcon(ui::MaterialIcon::Close, ColorManager::black));
    close->setIconSize(QSize(24, 24));
    connect(close, &QToolButton::clicked, this, [this] {
        if (auto* navigator = ui::Navigator::of(this))
            navigator->removeRouteOf(this);
    });
    barRow->addWidget(close);
    auto* title = faxsms::parts::plainLabel(QStringLiteral("PDF Viewer"), 20, 600, bar);
    title->setObjectName(QStringLiteral("viewerTitle"));
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    column->addStretch(1);
    auto* line = faxsms::parts::plainLabel(QStringLiteral("The file will be saved to Downloads."), 16, 400, this);
    line->setObjectName(QStringLiteral("viewerLine"));
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addSpacing(16);
    auto* preview = new QPushButton(QStringLiteral("Preview"), this);
    preview->setObjectName(QStringLiteral("previewButton"));
    preview->setCursor(Qt::PointingHandCursor);
    preview->setFont(styles::dmSansFont(16, 600));
    preview->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 20px; padding: 10px 28px; }")
                               .arg(styles::css(ColorManager::mainColor)));
    connect(preview, &QPushButton::clicked, this, [this] { detach(_downloadToDownloads()); });
    column->addWidget(preview, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

namespace {

void showCouldNotOpen(const QWidget* context)
{
    ui::SnackBar bar;
    bar.text = QStringLiteral("Could not open the link.");
    bar.duration = std::chrono::seconds(4);
    ui::showSnackBar(context, std::move(bar));
}

} // namespace

QCoro::Task<> PdfViewerFaxScreen::_downloadToDownloads()
{
    QPointer<PdfViewerFaxScreen> self(this);
    const QUrl address(documentUrl_, QUrl::StrictMode);
    bool opened = false;
    if (platform::isWebAddress(address))
        opened = co_await platform::openWebAddress(address);
    if (!opened && self)
        showCouldNotOpen(this);
}
