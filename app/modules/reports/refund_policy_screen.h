#pragma once
// The terms page: the built-in terms and conditions, filled with the organisation's name and contact
// data from the preferences. It reads them anew each time the account state holder changes.

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <optional>

class QScrollArea;

class RefundPolicyScreen final : public QWidget {
    Q_OBJECT
public:
    explicit RefundPolicyScreen(QWidget* parent = nullptr);
    ~RefundPolicyScreen() override;

    // The introduction, naming the organisation ("TOLVANE" when none is stored).
    static QString getParagraphHeader(const std::optional<QString>& organizationName);
    // The contact section's text; each missing value reads "N/A".
    static QString getSection21(const std::optional<QString>& organizationName, const std::optional<QString>& email,
                                const std::optional<QString>& businessAddress);
    // One section as a row: the heading above its body.
    static QWidget* getSection(const QString& header, const QString& body);

    // The built-in sections 1 to 20, each {"header", "body"}.
    const QList<QMap<QString, QString>>& sections() const { return sections_; }

private:
    void rebuild();

    QList<QMap<QString, QString>> sections_;
    QScrollArea* scroll_ = nullptr;
};
