#pragma once
// The teams of the signed-in employee, read straight from the server ("getAuthEmployeeTeams", one
// request per screen): a card per team with its manager's picture and name, the team's name and its
// members with their pictures; initials stand in for a missing picture. Any failure shows "Server is
// busy" without a bar, with "Go To Home".

#include <boost/json/array.hpp>

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QStackedLayout;
class QVBoxLayout;

class TeamsInformationScreen final : public QWidget {
    Q_OBJECT
public:
    // Time-out of the request (a silent server shows the error view); tests shorten it.
    static inline std::chrono::milliseconds timeout{60'000};

    explicit TeamsInformationScreen(QWidget* parent = nullptr);

    QCoro::Task<> getData();
    // The first letters of the first two words, upper-cased; "?" for no name or a blank one.
    static QString getInitials(const std::optional<QString>& name);

    bool isLoading() const { return loading_; }
    bool hasError() const { return error_; }
    const boost::json::array& teams() const { return teams_; }

signals:
    void shown();

private:
    void rebuild();
    QWidget* teamCard(const boost::json::object& team) const;

    QString apiUrl_;
    QString storageUrl_;
    QString token_;
    bool loading_ = false;
    bool error_ = false;
    boost::json::array teams_;
    QStackedLayout* pages_ = nullptr;
    QVBoxLayout* content_ = nullptr;
};
