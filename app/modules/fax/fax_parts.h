#pragma once
// Pieces the fax screens share: plain-text labels, captioned boxes, the sending-status icon, the page
// layout under a bar and the floating notices of the fax forms.

#include <boost/json/fwd.hpp>

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QFrame>
#include <QString>

#include <chrono>
#include <optional>
#include <string_view>

class QAbstractItemModel;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class QVBoxLayout;

namespace ui {
struct NoticeOwner;
}

namespace faxsms::parts {

// Registers the fax icons (and the shell's, which hold the generic fax icon).
void registerAssets();

// A label that shows server text as plain text, never as rich text.
QLabel* plainLabel(const QString& text, int pixelSize = 14, int weight = 400, QWidget* parent = nullptr);

// The bordered box with a small caption above its child.
QFrame* captioned(const QString& caption, QWidget* child);

// The sending-status icon drawn 30 by 30: tinted as the list draws it, or in its own colours.
QLabel* sendingStatusLabel(const boost::json::value* sendingStatus, bool tinted, QWidget* parent = nullptr);

// The box held at 40 % of the screen's width, whatever the window's size.
QWidget* fractionBox(QWidget* screen, QWidget* box);

// The conversation's "Status" and "Owner" boxes, each 40 % of the screen's width, spread across.
QHBoxLayout* statusAndOwner(QWidget* screen, const boost::json::object& faxGroup);

// Lays a screen out as its bar over a vertically scrolling column; answers the column's layout.
QVBoxLayout* scrollingPage(QWidget* screen, QWidget* bar, const QString& objectName);

// The floating notices of the fax forms: green 2 s, orange 3 s, red 3 s.
enum class Notice { Success, Warning, Failure };
void showNotice(const QWidget* context, const QString& text, Notice kind);
// For the owner taken before a wait: nothing once its session has ended.
void showNotice(const ui::NoticeOwner& owner, const QString& text, Notice kind);

// Whether the signed-in user's record ("authUser") has the service flag set (1, "1" or true); no record
// counts as off.
QCoro::Task<bool> serviceSwitchedOn(std::string_view flag);

// The records a view shows, in order, through any chain of proxies over a RecordListModel.
boost::json::array recordsShown(const QAbstractItemModel* model);

// Fills a box with lookup items {"id", "name"}: each shows its name and carries its id as text; the
// current value is shown only when an item carries it, no choice otherwise.
void fillLookupBox(QComboBox* box, const boost::json::array& items, const std::optional<QString>& current);

} // namespace faxsms::parts
