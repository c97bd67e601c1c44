/*
 * Puts a bar with a close button above a zoomable picture and decides once, in the constructor,
 * whether that picture is fetched. The address is held against the "link" preference by the note
 * view's own rule: it is either loaded by the viewer or replaced by a null image, which puts the
 * viewer in its failed state.
 */
#include "widgets/media/image_detail_page.h"

#include "shared/local/cache_helper.h"
#include "shared/network/styles/colors.h"
#include "ui/icons.h"
#include "ui/style_roles.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "widgets/html/note_html_view.h"
#include "widgets/media/zoomable_image_view.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// src is moved into the imageSrc member, so the body must read the member and not the parameter.
ImageDetailPage::ImageDetailPage(QString src, QColor closeColor, QWidget* parent)
    : QWidget(parent)
    , imageSrc(std::move(src))
    , viewer_(new ZoomableImageView(this))
    , close_(new QToolButton(this))
{
    QVBoxLayout* page = ui::plainPage(this, QStringLiteral("ImageDetailScreen"));
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("imageBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    close_->setObjectName(QStringLiteral("closeImage"));
    close_->setAccessibleName(tr("Close"));
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(24, 24));
    close_->setIcon(ui::materialIcon(ui::MaterialIcon::Close, closeColor.isValid() ? closeColor : ColorManager::mainColorDark));
    close_->setCursor(Qt::PointingHandCursor);
    row->addWidget(close_);
    row->addStretch(1);
    page->addWidget(bar);
    page->addWidget(viewer_, 1);
    connect(close_, &QToolButton::clicked, this, [this] {
        // Looked up at the click, not at construction; without a surrounding navigator the click
        // does nothing.
        if (auto* navigator = ui::Navigator::of(this))
            navigator->pop();
    });
    // A note's picture comes from the tenant's own address only, as the note view shows it; any other
    // address shows the error display and is never requested.
    const QUrl address(imageSrc);
    // With no preference stored this URL is invalid, which the check refuses, so nothing is
    // requested.
    const QUrl tenant(CacheHelper::getString(QStringLiteral("link")).value_or(QString()));
    if (NoteHtmlView::isTenantPicture(tenant, address))
        viewer_->load(address);
    else
        viewer_->setImage(QImage());
}
