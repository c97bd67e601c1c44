#pragma once
// One fax conversation in full: the counterpart, the organisation's side, the contact's side and every
// message of the conversation as a card that opens the message or its document.

#include "core/json.h"

#include <QWidget>

class FaxDetailsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit FaxDetailsScreen(RecordMap faxGroup, QWidget* parent = nullptr);

    const RecordMap& faxGroup() const { return faxGroup_; }

    // The card of one message: icon, "Incoming/Outgoing Sent at <date>", the latest note, eye button.
    QWidget* getFaxMessage(const boost::json::object& message);

private:
    RecordMap faxGroup_;
};
