// Messages and filters by number, shown or returned as texts.

#include "res/message_table.h"
#include "res/zil_res.h"

#include "platform/msgbox.h"
#include "platform/numfmt.h"

#include <algorithm>
#include <cstdarg>

namespace zilres {
namespace {

const char16_t* findIn(std::span<const TextRow> rows, UINT number) {
    const auto it = std::ranges::lower_bound(rows, number, {}, &TextRow::number);
    return (it != rows.end() && it->number == number) ? it->text : nullptr;
}

std::span<const TextRow> g_applicationTexts;

} // namespace

void setApplicationTexts(std::span<const TextRow> rows) { g_applicationTexts = rows; }

const char16_t* findText(UINT resourceId) {
    if (const char16_t* text = findIn(resourceTexts, resourceId)) return text;
    if (const char16_t* text = findIn(g_applicationTexts, resourceId)) return text;
    if (resourceId <= kMessageResourceBase) return nullptr;
    return findIn(messageTexts, resourceId - kMessageResourceBase);
}

} // namespace zilres

namespace {

constexpr UINT kLastRefused = 1000; // message numbers up to this name no message

// The text of message n; null when there is none (also when n + 30000 wraps around).
const char16_t* messageText(UINT nMsg) {
    const UINT resourceId = nMsg + zilres::kMessageResourceBase;
    if (resourceId < nMsg) return nullptr;
    return zilres::findText(resourceId);
}

// The text itself, or two blanks for a missing or empty text.
QString textOrBlanks(const char16_t* text) {
    return (text && *text) ? QString::fromUtf16(text) : QStringLiteral("  ");
}

// The text formatted with the arguments; empty for a missing or empty text.
QString formatText(const char16_t* format, va_list args) {
    return (format && *format) ? plat::vformatW(format, args) : QString();
}

// Filter resource of each file-dialog kind.
constexpr UINT kFilterOfKind[] = {34009, 34010, 34003, 34004, 34005, 34006, 34007, 34008};

} // namespace

int _ZilMessageBox(UINT nMsg, UINT nType) {
    if (nMsg <= kLastRefused) return IDCANCEL;
    return plat::messageBox(textOrBlanks(messageText(nMsg)), nType, nMsg);
}

int _ZilMessageBoxEx(UINT nMsg, UINT nType, ...) {
    if (nMsg <= kLastRefused) return IDCANCEL;
    va_list args;
    va_start(args, nType);
    const QString text = formatText(messageText(nMsg), args);
    va_end(args);
    return plat::messageBox(text, nType, nMsg);
}

QString _ZilGetMessage(UINT nMsg) {
    if (nMsg <= kLastRefused) return QStringLiteral(" ");
    return textOrBlanks(messageText(nMsg));
}

QString _ZilGetMessageEx(UINT nMsg, ...) {
    if (nMsg <= kLastRefused) return QStringLiteral(" ");
    va_list args;
    va_start(args, nMsg);
    QString text = formatText(messageText(nMsg), args);
    va_end(args);
    return text;
}

QString _ZilGetFileType(UINT nKind) {
    const UINT resourceId = nKind < std::size(kFilterOfKind) ? kFilterOfKind[nKind] : nKind;
    return textOrBlanks(zilres::findText(resourceId));
}
