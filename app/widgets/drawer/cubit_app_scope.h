#pragma once
// A page that provides one CubitApp to the screen it holds and to the screens that look it up from
// inside. The holder is created when it is first asked for and lives as long as the page.

#include "ui/navigator.h"

#include <QPointer>
#include <QWidget>

class CubitApp;

// The back request goes to the content when the content answers it itself.
class CubitAppScope final : public QWidget, public ui::BackRequestHandler {
    Q_OBJECT
public:
    // Takes ownership of the content.
    explicit CubitAppScope(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    CubitApp* cubit();

    // The holder of the nearest scope above the widget; nullptr when there is none.
    static CubitApp* of(const QWidget* context);

    Answer backRequested() override;

private:
    QPointer<QWidget> content_;
    CubitApp* cubit_ = nullptr;
};
