#pragma once
// The confirmation of an account deletion.

class QWidget;

namespace constants {

// Opens the confirmation dialog over the window of the context and returns at once. Its confirm
// button starts the deletion and closes the dialog; the deletion goes on without it.
void showDeleteConfirmationDialog(const QWidget* context);

} // namespace constants
