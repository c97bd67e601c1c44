#pragma once
// Values the module screens read from records and replies: flags, base64 text bodies and the stored
// path of an uploaded file.

#include <boost/json/fwd.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

// ---- Flags ------------------------------------------------------------------------------------------

// A record's flag is set when it holds 1 (integer or real), "1", "true" or true; anything else (0, "0",
// "false", false, null, absent, other texts) is not set. Every form and card reads stored flags here.
bool isFlagSet(const boost::json::value* value);
bool isFlagSet(const boost::json::object& record, const char* key);

// A flag as a form sends it back: the value it read when the user left the flag as it was, else the
// user's choice in the form's wire form.
class FlagField {
public:
    enum class Wire { Number, Boolean }; // 1/0 or true/false

    FlagField() = default;
    FlagField(const boost::json::object& record, const char* key, Wire wire = Wire::Number);

    bool checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }
    bool changed() const { return checked_ != initial_; }
    // The value to send.
    boost::json::value value() const;

private:
    bool initial_ = false;
    bool checked_ = false;
    Wire wire_ = Wire::Number;
    QByteArray read_; // the value read, as JSON text; empty when the key was absent
};

// ---- Base64 text bodies ----------------------------------------------------------------------------

// The text of a base64 body: strict base64 of either alphabet ("+/" or "-_"), padded with "=" to a
// multiple of four, nothing else (no blanks, no line breaks), then strict UTF-8. None for anything else.
std::optional<QString> decodeBase64Text(const QString& encoded);

// ---- Stored file of an upload -------------------------------------------------------------------------

// Reads an "upload-file" reply: a JSON object whose "file" is a non-empty text (kept whole), a JSON text
// holding the path (read as {"file": path}), or a JSON text that itself holds such an object. Anything
// else, or no path, gives none.
std::optional<boost::json::object> readStoredFile(const QByteArray& body);
// The path alone.
std::optional<QString> readStoredPath(const QByteArray& body);
