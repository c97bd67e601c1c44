#include "ui/text.h"

#include "core/server_text.h"
#include "shared/network/styles/style_sheet.h"
#include "ui/bubble_text.h"
#include "ui/style_roles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The words a label shows through setServerText(), fitted to its width again as that changes.
class ServerTextFit final : public QObject {
public:
    ServerTextFit(QLabel* label, QString words, int lines)
        : QObject(label)
        , label_(label)
        , words_(std::move(words))
        , lines_(std::max(lines, 1))
    {
        setObjectName(QStringLiteral("serverTextFit"));
        label->installEventFilter(this);
    }

    static ServerTextFit* of(const QLabel* label)
    {
        return label ? label->findChild<ServerTextFit*>(QStringLiteral("serverTextFit"), Qt::FindDirectChildrenOnly) : nullptr;
    }

    void set(QString words, int lines)
    {
        words_ = std::move(words);
        lines_ = std::max(lines, 1);
        fit();
    }
    const QString& words() const { return words_; }

    void fit()
    {
        const QMargins margins = label_->contentsMargins();
        const int room = label_->width() - margins.left() - margins.right() - 2 * std::max(label_->margin(), 0) -
            std::max(label_->indent(), 0) - 2; // a little to spare, so the label wraps no further
        const QString shown = room > 0 ? fitText(words_, label_->font(), room, lines_) : words_;
        if (label_->text() != shown) {
            label_->setTextFormat(Qt::PlainText);
            label_->setText(shown);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* label_;
    QString words_;
    int lines_;
};

} // namespace

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setPlainText(label, text);
    return label;
}

void setPlainText(QLabel* label, const QString& text)
{
    if (!label)
        return;
    delete ServerTextFit::of(label);
    label->setTextFormat(Qt::PlainText);
    label->setText(text.size() > plainTextLimit ? servertext::cut(text, plainTextLimit) : text);
}

void setServerText(QLabel* label, QStringView text, int lines, const QString& fallback)
{
    if (!label)
        return;
    QString words = servertext::words(text);
    if (words.isEmpty())
        words = fallback;
    if (ServerTextFit* fit = ServerTextFit::of(label))
        fit->set(std::move(words), lines);
    else
        (new ServerTextFit(label, std::move(words), lines))->fit();
}

QString serverTextOf(const QLabel* label)
{
    const ServerTextFit* fit = ServerTextFit::of(label);
    return fit ? fit->words() : QString();
}

namespace {

// `text` laid out in `lines` lines of `width` pixels: the lines, and whether the text goes on past them.
// Only as much of the text is laid out as those lines can hold.
struct Fitted {
    QStringList lines;
    bool cut = false;
};

Fitted layOutLines(QStringView text, const QFont& font, int width, int lines)
{
    width = std::max(width, 1);
    lines = std::max(lines, 1);
    // A character is never narrower than 2 pixels (combining marks excepted): more cannot fit.
    const qsizetype most = qsizetype(lines) * (width / 2 + 1);
    QString head = servertext::head(text, most).toString();
    Fitted fitted;
    fitted.cut = head.size() < text.size();
    // Its line breaks end lines as laid out here too.
    head.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::replace_if(head.begin(), head.end(), isLineBreak, QChar(QChar::LineSeparator));
    QTextLayout layout(head, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<qsizetype> starts;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (starts.size() == lines) { // a line more than fit
            fitted.cut = true;
            break;
        }
        starts.append(line.textStart());
    }
    layout.endLayout();
    const auto lineText = [&head](qsizetype from, qsizetype to) {
        QString part = head.mid(from, to - from);
        part.replace(QChar(QChar::LineSeparator), QLatin1Char(' '));
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        return part;
    };
    for (qsizetype i = 0; i + 1 < starts.size(); ++i)
        fitted.lines.append(lineText(starts[i], starts[i + 1]));
    if (starts.isEmpty())
        return fitted;
    if (!fitted.cut) {
        fitted.lines.append(lineText(starts.back(), head.size()));
        return fitted;
    }
    // The last line shown ends in an ellipsis: its words when they leave room for one, else as many as do.
    const QFontMetrics metrics(font);
    const QChar ellipsis(0x2026);
    QString last = metrics.elidedText(lineText(starts.back(), head.size()), Qt::ElideRight,
                                      std::max(width - metrics.horizontalAdvance(ellipsis), 1));
    if (!last.endsWith(ellipsis))
        last += ellipsis;
    fitted.lines.append(last);
    return fitted;
}

} // namespace

QStringList fitLines(QStringView text, const QFont& font, int width, int lines)
{
    return layOutLines(text, font, width, lines).lines;
}

QString fitText(QStringView text, const QFont& font, int width, int lines)
{
    Fitted fitted = layOutLines(text, font, width, lines);
    if (!fitted.cut) // whole, its own line breaks kept: a label wraps it as laid out here
        return text.toString();
    return fitted.lines.join(QLatin1Char('\n'));
}

QString toolTipText(const QString& text)
{
    // A tooltip guesses rich text on its own; the escaped form is rich text that shows the literal text.
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString firstLine(const QString& text)
{
    // No one-line place shows more than a long line's worth: only that much is read.
    const QStringView head = servertext::head(text, oneLineLimit);
    const auto end = std::find_if(head.cbegin(), head.cend(), isLineBreak);
    if (end != head.cend())
        return head.first(end - head.cbegin()).toString() + QChar(0x2026);
    return servertext::cut(text, oneLineLimit);
}

void setPlainToolTip(QWidget* widget, const QString& text)
{
    if (widget)
        widget->setToolTip(toolTipText(text));
}

namespace {

// A plain label in DM Sans, named and styled by `role`.
QLabel* roleLabel(const QString& text, QWidget* parent, const char* role, int pixelSize, int weight)
{
    auto* label = plainLabel(text, parent);
    label->setObjectName(QLatin1String(role));
    label->setFont(styles::dmSansFont(pixelSize, weight));
    ui::setRole(label, role);
    return label;
}

} // namespace

QLabel* heading(const QString& text, QWidget* parent, int pixelSize)
{
    return roleLabel(text, parent, "heading", pixelSize, 700);
}

QLabel* caption(const QString& text, QWidget* parent, int pixelSize)
{
    return roleLabel(text, parent, "caption", pixelSize, 500);
}

void clearLayout(QLayout* layout)
{
    if (!layout)
        return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace ui
