#pragma once
// Plain text of the HTML texts the server stores (notes, descriptions): one small HTML tokenizer with
// the parts of the standard parsing rules these texts need (tags, comments, raw text elements, the head
// and the body, character references).

#include <QString>

namespace html {

// The text content of the document's body: every text node under the body in document order, nothing
// added between elements, tags and comments dropped, character references decoded. A text without tags
// is a body holding that text.
QString bodyText(const QString& html);
// The text content of the whole document (head and body).
QString documentText(const QString& html);

} // namespace html

// The plain text of a stored HTML text in a form field: html::bodyText.
QString htmlToText(const QString& html);
// The plain text of a quote's service-line description: the body text, parsed again as HTML and the
// text of that whole document taken, so that markup written with character references goes as well.
QString htmlDescriptionText(const QString& html);
