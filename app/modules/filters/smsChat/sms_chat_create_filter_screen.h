#pragma once
// The SMS filter editor: a named saved filter of the SMS conversations ("Chatgroup") with its statuses,
// search text and sort order, stored through the shared filter-editor base.

#include "widgets/filters/filter_editor_base.h"

class SmsChatCreateFilterScreen final : public FilterEditorBase {
    Q_OBJECT
public:
    explicit SmsChatCreateFilterScreen(QWidget* parent = nullptr);
};
