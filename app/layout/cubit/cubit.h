#pragma once
// The small state holder that module list screens provide around the screens they open; it loads the
// first page of the notes of a task.

#include "core/bloc.h"
#include "layout/cubit/states.h"

#include <boost/json/array.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

class CubitApp final : public bloc::StateHolder<CubitApp, layout::AppInitialState, layout::AppNotesLoadingState,
                                                layout::AppNotesLoadedState, layout::AppNotesErrorState> {
    Q_OBJECT
public:
    explicit CubitApp(QObject* parent = nullptr);

    // Loads the first page of the task's notes and appends them to notes(). Returns at once while a
    // load runs or when the server reported no pages. The result is the error text, none on success;
    // the state says the same to the screens.
    QCoro::Task<std::optional<QString>> fetchNotes(std::int64_t taskId, int page);

    const QString& notesBaseUrl() const { return notesBaseUrl_; }
    const boost::json::array& notes() const { return notes_; }
    bool isLoading() const { return isLoading_; }
    std::int64_t lastPage() const { return lastPage_; }

private:
    QString notesBaseUrl_;
    boost::json::array notes_;
    bool isLoading_ = false;
    std::int64_t lastPage_ = 1;
};
