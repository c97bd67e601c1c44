#pragma once
// The one shape of a form that writes a record:
// - a page (bar over a scrolling column) and its fields;
// - one save path: submit() checks, holds the progress state, awaits write() (a WriteOutcome from
//   CrudApi) and only then lets the user act again; a refusal or failure keeps every input and shows why;
// - a form that closes once its save is stored takes no input while the save is on its way, nor after a
//   stored reply until it has closed (forms::InputLock: nothing typed or picked then is dropped unseen);
//   a form that stays open (closesWhenStored() false) takes it, and its next save sends it;
// - Save pressable only when the form holds everything it will send: anything still loading (stored rows,
//   a lookup the fields are built from) is held with hold() and released with release();
// - one typed result: stored(record) is emitted and the form's route is popped with the record as its
//   value (forms::storedRecord reads it), so the opener re-reads or reloads.
// - the outcome is told however the form was left: on the form while it is open, else on the screen below
//   while the session that saved lasts (outcomeTeller()).
// A closed drop-down never takes the mouse wheel, a spin box only when focused (ui::WheelGuard).

#include "Api/write_outcome.h"
#include "shared/forms/send_rules.h"
#include "ui/outcome_messages.h"

#include <boost/json/object.hpp>

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace entity {
class SendButton;
}
namespace forms {
class InputLock;
// What a form tells of a save's outcome, and where: made as the save starts, it holds its words and
// nothing of the form (see FormScreen::outcomeTeller).
using OutcomeTeller = std::function<void(const ui::NoticeOwner& where, const WriteOutcome& outcome)>;
} // namespace forms

class FormScreen : public QWidget {
    Q_OBJECT
public:
    ~FormScreen() override;

    bool isSaving() const { return saving_; }
    // Whether the form closes once a save is stored (by default it does). One that stays open takes input
    // while it saves: what is typed then is a change its next save sends.
    virtual bool closesWhenStored() const { return true; }
    // Whether the form takes input now: not while a save of a closing form is on its way or stored.
    bool takesInput() const;
    // Nothing the form will send is still loading.
    bool isReady() const { return pending_.isEmpty(); }
    // What is still loading (for tests and logs).
    QStringList pending() const;

    // Checks the input and, when it passes and the form is ready, writes; the progress state lasts until
    // the outcome. A stored write ends in finish().
    QCoro::Task<> submit();
    // The server model the form writes, where neither the form nor what it sends names it (an edit form
    // made by forms::openEdit has it set): the saved record is read back only from that model's pages.
    void setWrittenModel(QString model) { writtenModel_ = std::move(model); }

signals:
    // The record as stored, in the shapes the screens read it in (forms::shownAfterWrite): what a
    // details screen shows after the edit.
    void stored(const boost::json::object& record);
    void readyChanged(bool ready);

protected:
    explicit FormScreen(QWidget* parent = nullptr);

    // A bar over a scrolling column; answers the column. `objectName` names the screen.
    QVBoxLayout* page(QWidget* bar, const QString& objectName, int margin = 16);
    // The control that saves: a SendButton (its ring stands in while saving) or any button (disabled
    // while saving). It is disabled while the form is not ready.
    void setSaveControl(entity::SendButton* button);
    void setSaveControl(QAbstractButton* button);

    // Something the form will send is loading: Save waits for release().
    void hold(const QString& what);
    void release(const QString& what);

    // A form that stores one record of the server model `model`: a new one, or the edit of `edited` (a
    // stored record, by its "id"). write() then sends body() as that create or edit, and notice() names
    // the model.
    void setRecordModel(QString model, std::optional<boost::json::object> edited = std::nullopt);
    // The form edits `record`, a stored record (a form that writes it in its own way: see write()).
    void setEdited(boost::json::object record);
    // The record the form edits as the server holds it, the one record the form compares what it sends
    // with: the record it opened with, and after each accepted save each key the save sent as the reply's
    // record names it, else as sent; its "id" stays the one it opened with (a reply never moves the form
    // to another record, and a reply whose record names another id counts as one without a record:
    // nothing of it is taken). A refused or failed save moves nothing. None for a new record.
    const std::optional<boost::json::object>& edited() const { return edited_; }
    // edited(), or an empty record for a new one.
    const boost::json::object& storedRecord() const;
    // The fields the record model's write sends.
    virtual boost::json::object body() const { return {}; }
    // How the form sends each key of the record it edits (its registration names the same rules).
    void setSendRules(const forms::SendRules& rules) { rules_ = rules; }
    const forms::SendRules& sendRules() const { return rules_; }
    // The fields of an edit are filled from edited(): what the form sends now (`read`; by default
    // body()) is kept as untouched. Each save reads it again as it starts, and once that save is stored
    // what it read is untouched, so a form that stays open counts what it sent as untouched and anything
    // typed while the save was on its way as a change; a refused or failed save moves nothing. Called
    // right after the fields are filled, before anything is awaited.
    void filled();
    void filled(std::function<boost::json::object()> read);
    // `fields` with each key the form still sends as when last counted untouched, sent by its rule: in
    // the form's own form where that keeps all the edited record stores (edited()), else as stored
    // (forms::keepUntouched). Nothing changes for a new record.
    void keepUntouched(boost::json::object& fields) const;
    // The input check; shows its messages. True when all pass.
    virtual bool validate() { return true; }
    // The one write; the record it sends is kept in sent_ by the form (see sending()). By default the
    // create or edit of the record model. Whatever it throws ends the save as not sent, with a message.
    virtual QCoro::Task<WriteOutcome> write();
    // The words of the default outcome's messages: "created" or "updated" the record model.
    virtual ui::WriteNotice notice() const;
    // What the form tells of a save's outcome. Made as the save starts, it keeps nothing of the form, so the
    // outcome is told however the form was left: on the form while it is open (through showOutcome, once),
    // else on the screen below while the session that saved lasts, never to the next user. A form that
    // says nothing of a stored save stays silent then; a refusal is always told. Default:
    // ui::showWriteOutcome with notice().
    virtual forms::OutcomeTeller outcomeTeller() const;
    // What a form that is still open makes of the outcome: by default, tells it (outcomeTeller()).
    virtual void showOutcome(const WriteOutcome& outcome);
    // Stored: emits stored(record) and closes the form's route with the record as its value. A form that
    // stays open after a stored save says so with closesWhenStored(); one whose route cannot be closed
    // (nowhere to close from, or the close is refused) takes input again.
    virtual void finish(const boost::json::object& record);
    // Progress on or off: the save control and the form's input (locked while a closing form saves, and
    // from a stored reply on until it closes).
    virtual void setSaving(bool saving);
    // Records the form knows (a lookup's entries, {"id", "name", …}): a member it sends by id that the
    // record it opened with does not hold is shown as the one known with that id
    // (forms::shownAfterWrite). None by default.
    virtual boost::json::array known() const { return {}; }

    // The record write() sends; write() calls it to remember what it sent. An edit may send only some
    // fields of its record: the record shown after the save is the edited one with the fields as stored
    // laid over it (forms::shownAfterWrite).
    const boost::json::object& sending(boost::json::object record);

private:
    void updateSaveControl();
    // A stored save whose form did not close after all: the form takes input and saves again.
    void stayedOpen();
    // What the form sends now as its fields hold it (read_), no key gone back as stored.
    boost::json::object shownNow();

    QSet<QString> pending_;
    bool saving_ = false;
    // A closing form's save was stored: it takes no input and saves no more until it has closed.
    bool closing_ = false;
    std::unique_ptr<forms::InputLock> lock_;
    // Where the outcome of the save on its way is told: the form, its screen and its session as it started.
    std::optional<ui::NoticeOwner> saveOwner_;
    QString model_;
    QString writtenModel_;
    // What the server holds (see edited()).
    std::optional<boost::json::object> edited_;
    // The edited record in the shapes the screens read it: as opened, then as shown after each save.
    boost::json::object shown_;
    forms::SendRules rules_;
    std::function<boost::json::object()> read_;
    boost::json::object filled_;
    boost::json::object sent_;
    entity::SendButton* sendButton_ = nullptr;
    QAbstractButton* button_ = nullptr;
};

namespace forms {

// The stored record a form's route was popped with; none when it closed without storing.
std::optional<boost::json::object> storedRecord(const QVariant& popValue);
QVariant popValueOf(const boost::json::object& record);
// A details screen shows an edited record again: `fresh` (built from the stored record) takes the place
// of the route that holds `current`, in the same scope. Later, from the event loop.
void showFresh(QWidget* current, QWidget* fresh);
// The stored record: `sent` with the reply's "data" object (or the reply) laid over it.
boost::json::object storedFrom(const boost::json::object& sent, const WriteOutcome& outcome);
// The fields of the record in a stored write's reply: its "data" object, or the reply itself when it is
// a record; none for a bare acknowledgement ({"status", "message"} without "data").
const boost::json::object* replyRecord(const WriteOutcome& outcome);
// Whether a value sent can stand where `read` is read: the same kind (a text and a number count as one,
// as the screens read both as text), and for lists, entries of the same kind. Null or an empty list
// read says nothing against it.
bool sameShape(const boost::json::value& sent, const boost::json::value& read);
// The row of the record of `model` with `id` among the cached pages under `keys` that hold that model's
// records, as the store holds them now; of several such rows, the one that holds most keys of `sent`.
// None when no such page holds it (a row of another model with that id is never taken).
std::optional<boost::json::object> cachedRow(const QStringList& keys, const QString& model, const QString& id,
                                             const boost::json::object& sent);
// The record a stored write leaves shown, in the shapes the screens read: `opened` (the record the form
// opened with, empty for a new one), the row re-read from the cache the write refreshed (`reread`) laid
// over it, then each sent field neither the reply nor that row carries, in the shape read where the two
// differ (a flag read as 1 or 0; members sent as ids and read as {"id", "name"}: the members read with
// those ids, else the `known` record with the id, {"id"} alone for one of neither; any other: the value
// read stays), then the reply's record. So a field never stays in the shape it was sent in where the
// screens read another.
boost::json::object shownAfterWrite(const boost::json::object& opened, const boost::json::object& sent, const WriteOutcome& outcome,
                                    const std::optional<boost::json::object>& reread, const boost::json::array& known = {});

} // namespace forms

namespace ui {

// A closed drop-down (QComboBox) never takes the mouse wheel, and a spin box (QAbstractSpinBox) takes it
// only when focused; they hand it on, so the page scrolls. An open drop-down's list scrolls as ever.
// install() puts the filter on the application once.
class WheelGuard final : public QObject {
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// A date picker dialog over the context: opens on `shown` (as a local date), or on today's local date
// when none; limits first..last. Answers the picked day, none when dismissed.
struct DatePick {
    std::optional<QDateTime> shown;
    QDate first{2000, 1, 1};
    QDate last{2100, 1, 1};
    QString objectName = QStringLiteral("datePicker");
};
QCoro::Task<std::optional<QDate>> pickDate(const QWidget* context, DatePick pick);
// The day a picker opens on.
QDate pickerStartDate(const DatePick& pick);

} // namespace ui
