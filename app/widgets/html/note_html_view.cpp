/*
 * Renders note HTML in a frameless browser without scroll bars, whose size hint follows the
 * laid-out document. When the document asks for a picture, loadResource() answers at once with a
 * transparent pixel and, for a tenant address, starts a fetch that later puts the real picture
 * into the document and has it laid out again. The base address both completes relative addresses
 * and decides which pictures qualify, so it should be set before the HTML. Clicks end either in
 * the picture signal or in followLink().
 */
#include "widgets/html/note_html_view.h"

#include "core/http.h"
#include "shared/local/cache_helper.h"
#include "shared/screen_parts/platform_parts.h"
#include "ui/style_roles.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>

NoteHtmlView::NoteHtmlView(QWidget* parent)
    : QTextBrowser(parent)
{
    // Keeps the browser from navigating to a clicked link itself; anchorClicked is still emitted
    // and leads to followLink().
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    viewport()->setAutoFillBackground(false);
    ui::setRole(this, "note-html");
    if (const auto link = CacheHelper::getString(QStringLiteral("link")))
        setTenantBase(QUrl(*link));
    connect(this, &QTextBrowser::anchorClicked, this, &NoteHtmlView::followLink);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { updateGeometry(); });
}

NoteHtmlView::NoteHtmlView(const QString& html, QWidget* parent)
    : NoteHtmlView(parent)
{
    // The delegated constructor has already set the base address that the pictures in this HTML
    // are checked against.
    setNoteHtml(html);
}

void NoteHtmlView::setTenantBase(const QUrl& base)
{
    base_ = base;
    document()->setBaseUrl(base);
}

void NoteHtmlView::setNoteHtml(const QString& html)
{
    // Lets the new content fetch pictures the former one had asked for. It comes before setHtml()
    // so that addresses requested during the layout stay recorded.
    requested_.clear();
    setHtml(html);
}

bool NoteHtmlView::isTenantAddress(const QUrl& address) const
{
    return isTenantPicture(base_, address);
}

bool NoteHtmlView::isTenantPicture(const QUrl& base, const QUrl& address)
{
    return base.isValid() && platform::isWebAddress(address) && address.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
        address.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
        address.port(address.scheme() == u"https" ? 443 : 80) == base.port(base.scheme() == u"https" ? 443 : 80);
}

QVariant NoteHtmlView::loadResource(int type, const QUrl& name)
{
    // Nothing is read from the disk or any other host: only tenant pictures, fetched without blocking.
    // A picture stands in until then (and for good for any other address): an empty answer would make
    // the document's image handler open the picture's name as a file by itself.
    if (type == QTextDocument::ImageResource) {
        const QUrl address = base_.resolved(name);
        if (isTenantAddress(address) && !requested_.contains(address)) {
            // Recorded before the fetch starts, because the document may ask again while it is
            // under way. A failed address stays recorded too and is not retried until
            // setNoteHtml() runs again.
            requested_.insert(address);
            fetchPicture(address);
        }
        QImage placeholder(1, 1, QImage::Format_ARGB32);
        placeholder.fill(Qt::transparent);
        return placeholder;
    }
    return QByteArray();
}

void NoteHtmlView::fetchPicture(QUrl address)
{
    // The lambda captures nothing: its parameters are copied into the coroutine and outlive the
    // suspension, whereas captures would vanish with the temporary lambda. The QPointer turns null
    // if the view is destroyed during the request.
    [](QPointer<NoteHtmlView> self, QUrl address, QUrl name) -> QCoro::Task<> {
        const auto response = co_await net::send(net::HttpRequest("GET", address));
        if (!self || !response.isStatus(200))
            co_return;
        QImage image;
        if (!image.loadFromData(response.body))
            co_return;
        // Stored under the resolved address, the key the document uses once it has applied its
        // base address.
        self->document()->addResource(QTextDocument::ImageResource, name, image);
        // The real picture's size differs from the single pixel laid out so far, so the whole
        // document is laid out again.
        self->document()->markContentsDirty(0, self->document()->characterCount());
        self->viewport()->update();
        self->updateGeometry();
    }(this, address, address);
}

void NoteHtmlView::followLink(const QUrl& address)
{
    // Completed first, so that the check below judges the very address that would be opened.
    const QUrl target = base_.isValid() ? base_.resolved(address) : address;
    if (!platform::isWebAddress(target))
        return; // javascript:, file: and the like are never opened
    emit linkOpened(target);
    platform::openWebAddress(target);
}

QString NoteHtmlView::pictureNameAt(const QTextDocument& document, int position)
{
    // An exact hit test gives -1 where there is no content.
    if (position < 0)
        return {};
    const QTextBlock block = document.findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position) && fragment.charFormat().isImageFormat())
            return fragment.charFormat().toImageFormat().name();
    }
    return {};
}

void NoteHtmlView::mouseReleaseEvent(QMouseEvent* event)
{
    // The layout's hit test wants document coordinates, hence the scroll offset; anchorAt() takes
    // viewport coordinates.
    const QPoint at = event->position().toPoint() + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // A picture inside a link counts as the link and is left to the base class.
    if (anchorAt(event->position().toPoint()).isEmpty()) {
        const QString picture = pictureNameAt(*document(), document()->documentLayout()->hitTest(at, Qt::ExactHit));
        if (!picture.isEmpty()) {
            emit pictureClicked(base_.resolved(QUrl(picture)));
            event->accept();
            return;
        }
    }
    QTextBrowser::mouseReleaseEvent(event);
}

void NoteHtmlView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    updateGeometry();
}

QSize NoteHtmlView::sizeHint() const
{
    QTextDocument* doc = document();
    const qreal width = viewport()->width() > 0 ? viewport()->width() : 300;
    // The height depends on where lines wrap, so the document is laid out at the viewport width
    // first. Skipping an unchanged width keeps the resulting size signal from causing endless
    // geometry updates.
    if (doc->textWidth() != width)
        doc->setTextWidth(width);
    const int margins = 2 * frameWidth() + contentsMargins().top() + contentsMargins().bottom();
    return {int(doc->idealWidth()) + 2 * frameWidth(), int(std::ceil(doc->size().height())) + margins};
}

QSize NoteHtmlView::minimumSizeHint() const
{
    // Any width is accepted, but the full height is demanded because no scroll bar would reveal a
    // cut-off rest.
    return {0, sizeHint().height()};
}
