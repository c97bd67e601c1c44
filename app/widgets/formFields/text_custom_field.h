#pragma once
// A small label over a bold value; each ends in an ellipsis where it does not fit.

#include <QString>
#include <QWidget>

class TextCustomfield final : public QWidget {
    Q_OBJECT
public:
    TextCustomfield(QString label, QString value, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    const QString& value() const { return value_; }
    void setValue(const QString& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QString value_;
};
