#pragma once
// The frame of a screen: a top bar, a body, a bottom bar and two drawers that slide in over it, one
// from the start edge and one from the end edge (left and right, mirrored in right-to-left layouts).

#include <QWidget>

#include <functional>
#include <memory>

namespace ui {

// Makes a new screen element each time it is called.
using WidgetBuilder = std::function<QWidget*()>;

class ScreenFrame : public QWidget {
    Q_OBJECT
public:
    explicit ScreenFrame(QWidget* parent = nullptr);
    ~ScreenFrame() override;

    // The nearest frame that holds the widget; nullptr when there is none.
    static ScreenFrame* of(const QWidget* context);

    // Each setter takes ownership and replaces (and deletes) the previous part.
    void setTopBar(QWidget* bar);
    void setBody(QWidget* body);
    void setBottomBar(QWidget* bar);
    QWidget* topBar() const;
    QWidget* body() const;
    QWidget* bottomBar() const;
    void setBackgroundColor(const QColor& color);

    // A drawer is built anew each time it opens and deleted when it closes.
    void setStartDrawer(WidgetBuilder builder);
    void setEndDrawer(WidgetBuilder builder);
    bool hasStartDrawer() const;
    bool hasEndDrawer() const;

    void openStartDrawer();
    void openEndDrawer();
    // Closes the open drawer; false when none was open.
    bool closeDrawer();
    bool isStartDrawerOpen() const;
    bool isEndDrawerOpen() const;
    bool isDrawerOpen() const { return isStartDrawerOpen() || isEndDrawerOpen(); }
    QWidget* openDrawerWidget() const;

signals:
    void drawerChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui
