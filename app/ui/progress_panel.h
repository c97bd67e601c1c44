#pragma once
// A spinner beside a text, for a modal progress dialog ("Creating Task..." and the like).

#include <QString>

class QWidget;

namespace ui {

QWidget* progressPanel(const QString& text);

} // namespace ui
