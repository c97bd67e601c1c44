#pragma once
// Texts from a server or a file as the screens show them. A place on screen shows a few lines of what a
// server said, whatever the server sent: a user's or a room's name, a refusal, a chat "error", a log
// line. Each function here reads only as much of its input as the place can show, so a text of any size
// costs the same, and a place never lays out more than these give it.

#include <boost/json/value.hpp>

#include <QString>
#include <QStringView>

namespace servertext {

// The most characters of a server's words a place tells, the ellipsis included (a few lines).
constexpr qsizetype wordsLimit = 300;

// The beginning of `text`: at most `most` characters, never ending inside a surrogate pair.
QStringView head(QStringView text, qsizetype most);

// `line` cut to `limit` characters: whole when it is no longer, else its beginning and "…" (at the end
// of a character). Nothing else of it changes.
QString cut(QStringView line, qsizetype limit);

// A server's text as a place tells it: its line breaks and runs of white space made one space, and when
// it is longer than `limit`, cut at the end of a word (else of a character) with "…". Empty when it says
// nothing in words: empty, "null", markup (a tag with its ">"), or a structure ("{…}", "[…]", as a JSON
// object or list reads as text). Only its beginning and its last character are read.
QString words(QStringView text, qsizetype limit = wordsLimit);

// The words of a JSON value as a place tells them: a text's words; for an object, the first text among
// its values (a value, or one in a list: {"field": ["text", …]} as field errors come); for a list, its
// first text; empty for anything else or when none says something in words.
QString wordsOf(const boost::json::value& value, qsizetype limit = wordsLimit);

} // namespace servertext
