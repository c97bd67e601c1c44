#pragma once
// The root of the interface: the navigator with its screens, the message bar and toasts over them,
// the application's look and its language.

#include <QString>
#include <QWidget>

namespace ui {

class Navigator;
class MessageBar;
class Toast;

class Root final : public QWidget {
    Q_OBJECT
public:
    // Loads the fonts and applies the style sheet to the application on first use.
    explicit Root(QWidget* parent = nullptr);
    ~Root() override;

    // The root created last and still alive; nullptr when there is none.
    static Root* instance();
    // The root that holds the widget, else instance().
    static Root* of(const QWidget* context);

    Navigator* navigator() const { return navigator_; }
    MessageBar* messageBar() const { return messageBar_; }
    Toast* toast() const { return toast_; }

    // The language of the interface ("en", "ar", "ar_EG" …): loads its message table, sets the
    // locale and the text direction (right to left for Arabic) of the whole application.
    void setLocale(const QString& localeName);
    QString localeName() const { return localeName_; }

    // Sets the first screen, replacing every route.
    void setHome(QWidget* screen, const QString& name = {});

signals:
    void localeChanged(const QString& localeName);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Navigator* navigator_ = nullptr;
    MessageBar* messageBar_ = nullptr;
    Toast* toast_ = nullptr;
    QString localeName_;
    bool placingConnected_ = false;
};

} // namespace ui
