#pragma once
// Message boxes through one replaceable hook. The application installs a GUI handler
// (a QMessageBox on the UI thread); headless programs keep the default, which logs the
// text and answers with the box's default button; tests install a responder.

#include "platform/win_types.h"

#include <QString>
#include <functional>

namespace plat {

struct MessageBoxRequest {
    QString text;
    QString caption;   // empty: the application name
    UINT type = MB_OK; // MB_ button, icon and default-button flags
    UINT messageId = 0; // message number when the text came from the message table, else 0
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Shows a message box (AfxMessageBox) and returns the button pressed (IDOK, IDYES, ...).
int messageBox(const MessageBoxRequest& request);
int messageBox(const QString& text, UINT type = MB_OK, UINT messageId = 0);

// Installs a handler and returns the one it replaces; an empty handler restores the default.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// The headless default: logs to stderr and returns the default button of the type flags.
int defaultMessageBoxAnswer(const MessageBoxRequest& request);

// The name shown as the title of message boxes without a caption.
void setApplicationName(const QString& name);
QString applicationName();

} // namespace plat
