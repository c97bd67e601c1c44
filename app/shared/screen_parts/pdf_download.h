#pragma once
// A downloaded PDF file (an invoice, a quote) as a screen shows it: the file in the PDF viewer, or the
// screen's own words for what went wrong.

#include "shared/screen_parts/invoice_file.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace invoicefiles {

struct Messages {
    QString noFile = QStringLiteral("File not found in response");
    std::function<QString(const Download&)> refused;
    std::function<QString(const Download&)> failed; // writes the cause to the console where the screen does
    std::function<void(const QString&)> show;       // how the screen shows a failure
};

// Awaits `download` and opens the file in the PDF viewer over `screen` while that is shown (a file that
// arrives after the screen was left is written and not shown), or shows the failure in the words of
// `messages`; nothing once `screen` is gone.
QCoro::Task<> view(QWidget* screen, QCoro::Task<Download> download, Messages messages);

} // namespace invoicefiles
