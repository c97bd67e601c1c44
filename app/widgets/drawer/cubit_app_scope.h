#pragma once
// A page that provides one CubitApp to the screen it holds and to the screens that look it up from
// inside. The holder is created when it is first asked for and lives as long as the page.

#include <QPointer>
#include <QWidget>

class CubitApp;

class CubitAppScope : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the content.
    explicit CubitAppScope(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    CubitApp* cubit();

    // The holder of the nearest scope above the widget; nullptr when there is none.
    static CubitApp* of(const QWidget* context);

private:
    QPointer<QWidget> content_;
    CubitApp* cubit_ = nullptr;
};
