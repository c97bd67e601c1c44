#pragma once
// What the send-fax and send-SMS buttons share: shown only to users who hold the SMS-and-fax permission
// (asked again at every build), a rounded main-colour box with a white icon and label, and a tap that
// opens a form by route name with {"number", "source"}.

#include <QString>
#include <QWidget>

class QPushButton;

class NumberActionButton : public QWidget {
    Q_OBJECT
public:
    QString number() const { return number_; }
    QString source() const { return source_; }
    // The button itself; hidden (and the element of no size) without the permission.
    QPushButton* button() const { return button_; }

    // Asks the permission and shows or hides the button.
    void build();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct Look {
        QString icon; // asset path
        QString label;
        QString route; // the form's route name
        bool fullWidth = false;
    };
    NumberActionButton(QString number, QString source, Look look, QWidget* parent);

    void showEvent(QShowEvent* event) override;

private:
    void open();

    QString number_;
    QString source_;
    Look look_;
    QPushButton* button_ = nullptr;
};
