#pragma once
// The lead filter editor: a named filter of lead states and a sort choice, saved on the server for the
// lead list's chips. The states come from "getLeadsStatus"; the sort choice travels as two criterion
// entries ("sort_type", "sort_by"), never as "sorting".

#include "widgets/filters/filter_editor_base.h"

class LeadsCreateFilterScreen final : public FilterEditorBase {
    Q_OBJECT
public:
    explicit LeadsCreateFilterScreen(QWidget* parent = nullptr);

    // {"name", "filter_model": "App\Models\Leads", "user_id", "filter": {"period": null, "search": null,
    // "filters": [status, sort_type, sort_by], "sorting": null}}.
    SavedFilter filterBody() const override;

private:
    QCoro::Task<> fetchStatus();
};
