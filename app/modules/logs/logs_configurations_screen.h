#pragma once
// "Logs Configurations": the logger's three settings, each written to the local document store as
// soon as it is changed. The logger reads them when the program starts.

#include "ui/screen_frame.h"

#include <QList>

#include <qcoro/qcorotask.h>

class QAbstractButton;
class QComboBox;
class QWidget;

class LogsConfigurationsScreen final : public ui::ScreenFrame {
    Q_OBJECT
public:
    explicit LogsConfigurationsScreen(QWidget* parent = nullptr);
    ~LogsConfigurationsScreen() override;

    static const QList<int>& retentionChoices(); // 1, 3, 7, 30 days
    static const QList<int>& sizeChoices();      // 1, 2, 5, 10 MB

    // Reads "autoClean" (on when missing), "retentionDays" (3) and "maxFileSizeMB" (5).
    QCoro::Task<> _loadSettings();
    // Writes one setting to the local document store.
    void _saveSetting(const QString& key, bool value);
    void _saveSetting(const QString& key, int value);

    bool autoClean() const { return autoClean_; }
    int retentionDays() const { return retentionDays_; }
    int maxFileSizeMB() const { return maxFileSizeMB_; }

private:
    void rebuild();

    bool autoClean_ = true;
    int retentionDays_ = 3;
    int maxFileSizeMB_ = 5;

    QAbstractButton* autoCleanSwitch_ = nullptr;
    QWidget* retentionCard_ = nullptr;
    QComboBox* retentionBox_ = nullptr;
    QComboBox* sizeBox_ = nullptr;
};
