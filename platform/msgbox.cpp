#include "platform/msgbox.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& lock() {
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

// Buttons of a box type in their order; the default-button flag picks one of them.
int buttonAt(UINT type, int index) {
    static const int table[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    const UINT kind = type & MB_TYPEMASK;
    if (kind > 5) return IDOK;
    return table[kind][index < 0 || index > 2 ? 0 : index];
}

} // namespace

int defaultMessageBoxAnswer(const MessageBoxRequest& request) {
    const int answer = buttonAt(request.type, int((request.type & MB_DEFMASK) >> 8));
    std::fprintf(stderr, "[message %u] %s\n", request.messageId, qUtf8Printable(request.text));
    return answer;
}

int messageBox(const MessageBoxRequest& request) {
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> g(lock());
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
    std::lock_guard<std::mutex> g(lock());
    MessageBoxHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

void setApplicationName(const QString& name) {
    std::lock_guard<std::mutex> g(lock());
    appName() = name;
}

QString applicationName() {
    std::lock_guard<std::mutex> g(lock());
    return appName();
}

} // namespace plat
