#pragma once
// Notes and other server HTML shown as rich text. Pictures load only from the tenant's own address (the
// same scheme, host and port as the base address); nothing else is fetched, local files included. Links
// are never followed by the view: a click opens an http or https address in the system browser. A click
// on a picture is reported.

#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class NoteHtmlView final : public QTextBrowser {
    Q_OBJECT
public:
    // The base address is the preference "link" unless one is given.
    explicit NoteHtmlView(QWidget* parent = nullptr);
    explicit NoteHtmlView(const QString& html, QWidget* parent = nullptr);

    void setTenantBase(const QUrl& base);
    QUrl tenantBase() const { return base_; }
    void setNoteHtml(const QString& html);

    // Whether a picture at the address may be fetched: the tenant's scheme, host and port.
    bool isTenantAddress(const QUrl& address) const;
    // The same rule for any base address.
    static bool isTenantPicture(const QUrl& base, const QUrl& address);
    // The name of the picture at a position of a laid-out document; empty when none is there.
    static QString pictureNameAt(const QTextDocument& document, int position);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pictureClicked(const QUrl& address);
    void linkOpened(const QUrl& address); // handed to the system browser

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fetchPicture(QUrl address);
    void followLink(const QUrl& address);

    QUrl base_;
    QSet<QUrl> requested_;
};
