#include "platform/msgbox.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& lockMsgbox() {
    static std::mutex m;
    return m;
}
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
QString& appName() {
    static QString n;
    return n;
}

} // namespace

std::vector<int> messageBoxButtons(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

int messageBoxDefaultButton(UINT type) {
    const std::vector<int> buttons = messageBoxButtons(type);
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int messageBoxEscapeAnswer(UINT type) {
    const std::vector<int> buttons = messageBoxButtons(type);
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) return IDCANCEL;
    return buttons.size() == 1 ? buttons.front() : 0;
}

int defaultMessageBoxAnswer(const MessageBoxRequest& request) {
    const int answer = messageBoxDefaultButton(request.type);
    std::fprintf(stderr, "[message %u] %s\n", request.messageId, qUtf8Printable(request.text));
    return answer;
}

int messageBox(const MessageBoxRequest& request) {
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> g(lockMsgbox());
        h = handler();
    }
    MessageBoxRequest r = request;
    if (r.caption.isEmpty()) r.caption = applicationName();
    return h ? h(r) : defaultMessageBoxAnswer(r);
}

int messageBox(const QString& text, UINT type, UINT messageId) {
    return messageBox(MessageBoxRequest{text, QString(), type, messageId});
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler h) {
    std::lock_guard<std::mutex> g(lockMsgbox());
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

bool hasMessageBoxHandler() {
    std::lock_guard<std::mutex> g(lockMsgbox());
    return bool(handler());
}

void setApplicationName(const QString& name) {
    std::lock_guard<std::mutex> g(lockMsgbox());
    appName() = name;
}

QString applicationName() {
    std::lock_guard<std::mutex> g(lockMsgbox());
    return appName();
}

} // namespace plat
