#pragma once
// The "Loading..." panel that a form shows in place of its fields while it sends.

#include <QWidget>

class UploadingMessage final : public QWidget {
    Q_OBJECT
public:
    explicit UploadingMessage(QWidget* parent = nullptr);
};
