#pragma once
// The FAQ page: the organisation's frequently asked questions, read once per opening from the first
// page of the server's list and shown with every answer expanded. Customers see only the questions
// meant for them.

#include <boost/json/object.hpp>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QStackedWidget;
class QToolButton;

// One question as the server sends it.
struct FAQ {
    std::int64_t toWhom = 0; // 2: meant for customers
    QString question;        // HTML
    QString answer;          // HTML
    QStringList files;       // stored paths of pictures shown under the answer

    // None when a key holds a value of the wrong kind or a required key is missing or null.
    static std::optional<FAQ> fromJson(const boost::json::object& json);
    // Shown in place of the whole list when it cannot be read.
    static FAQ placeholder();
};

// The questions, each with a header that folds its answer away and back.
class FAQList final : public QWidget {
    Q_OBJECT
public:
    explicit FAQList(QList<FAQ> faqs, QWidget* parent = nullptr);

    const QList<bool>& expanded() const { return _expanded; }
    void toggle(int index);
    QToolButton* toggleButton(int index) const;

private:
    void rebuild(int index);

    QList<FAQ> faqs_;
    QList<bool> _expanded;
    QString storageUrl;
    QList<QWidget*> answers_;
    QList<QToolButton*> toggles_;
};

class FAQScreen final : public QWidget {
    Q_OBJECT
public:
    explicit FAQScreen(QWidget* parent = nullptr);
    ~FAQScreen() override;

    // The questions to show; never fails (a failure gives the placeholder alone).
    QCoro::Task<QList<FAQ>> fetchAllFAQDetails();

    bool isLoading() const;
    // The list shown once loading has ended; nullptr while loading or when it is empty.
    FAQList* list() const { return list_; }

signals:
    void loaded();

private:
    QCoro::Task<> load();

    QString baseUrl;
    QStackedWidget* body_ = nullptr;
    FAQList* list_ = nullptr;
};
