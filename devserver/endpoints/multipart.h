/*
 * Splits a form upload held in memory into its parts and cleans up the file names clients send.
 * parts() takes the boundary from the Content-Type header and walks the body from one delimiter to
 * the next, reading each part's names through dispositionParameter(). part() runs that whole split
 * on each call and picks one part by name. Nothing is kept between calls.
 */
#pragma once
// The parts of a multipart/form-data request body.

#include "devserver.h"

#include <QRegularExpression>

#include <optional>

namespace devserver::multipart {

struct Part {
    QByteArray name;
    QByteArray fileName;
    QByteArray body;
};

inline QByteArray dispositionParameter(const QByteArray& disposition, const QByteArray& key)
{
    // The key must follow the start or a semicolon, otherwise "name" would also match inside
    // filename="a.txt".
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(key)));
    const auto match = pattern.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

// The parts of a multipart/form-data body; empty when the body is not one.
inline QList<Part> parts(const Request& request)
{
    const QByteArray type = request.header("Content-Type");
    const int at = type.indexOf("boundary=");
    if (!type.startsWith("multipart/form-data") || at < 0)
        return {};
    QByteArray boundary = type.mid(at + 9);
    if (const int end = boundary.indexOf(';'); end >= 0)
        boundary.truncate(end);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() > 1)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    QList<Part> found;
    const QByteArray& body = request.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the end of the form.
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        // A part without a blank line after its headers, or without a following delimiter, ends
        // the walk; the parts found before it are still returned.
        if (headersEnd < 0 || next < 0 || headersEnd > next)
            break;
        Part part;
        for (const QByteArray& line : body.mid(pos, headersEnd - pos).split('\n')) {
            const QByteArray header = line.trimmed();
            if (header.toLower().startsWith("content-disposition:")) {
                part.name = dispositionParameter(header, "name");
                part.fileName = dispositionParameter(header, "filename");
            }
        }
        part.body = body.mid(headersEnd + 4, next - headersEnd - 4);
        found.append(part);
        // Skips only the line break, so that pos is again at a delimiter, as the loop expects.
        pos = next + 2;
    }
    return found;
}

inline std::optional<Part> part(const Request& request, const QByteArray& name)
{
    // The first part wins when several share the name.
    for (Part& candidate : parts(request))
        if (candidate.name == name)
            return candidate;
    return std::nullopt;
}

// The last path element of a client's file name, reduced to safe characters.
inline QString safeFileName(const QByteArray& fileName)
{
    // For example, "C:\docs\my plan.pdf" becomes "my_plan.pdf", and ".." becomes "file".
    QString name = QString::fromUtf8(fileName);
    name = name.mid(std::max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    while (name.startsWith('.'))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("file") : name;
}

} // namespace devserver::multipart
