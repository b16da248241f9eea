/*
 * Converts the remembered command parameters between text lines and records, and moves them
 * between the file and the application's list. Loading does a size-limited read, parses the bytes
 * and appends the records; saving formats the list, replaces the file and then empties the list.
 * Both directions need the same id table, because the file holds names while the records hold ids.
 * Without a style folder neither does anything, and saving reports FALSE.
 */
#include "cmd/app/cmd_param_file.h"

#include "cmd/app/app.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "platform/regular_file.h"
#include "ui/settings/profile_id_info.h"
#include "ui/settings/ui_paths.h"

#include <algorithm>

namespace {

// A leading decimal integer as atoi reads it (blanks, sign, digits); 0 without digits.
int leadingInt(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace()) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    long long v = 0;
    // The cap at 2^40 keeps a long run of digits from overflowing v, and the clamp below brings
    // the result into int range: 99999999999 gives 2147483647.
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        v = std::min<long long>(v * 10 + (s[i].unicode() - u'0'), 1LL << 40);
    return int(std::clamp<long long>(negative ? -v : v, -0x7fffffffLL, 0x7fffffffLL));
}

QString cmdParamPath() {
    // The folder must already end in a separator, as none is added here.
    const QString folder = Zilui_GetStylePath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Command.Val");
}

} // namespace

std::vector<CKCmdPrmValue> ckParseCmdParamText(const QByteArray& bytes, const CkProfileIdInfo& table) {
    std::vector<CKCmdPrmValue> list;
    const QString text = plat::toUnicode(bytes);
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // The piece after the last line end is a line only when it holds something.
        if (n + 1 == lines.size() && line.isEmpty()) break;
        if (line.endsWith(u'\r')) line.chop(1);
        CKCmdPrmValue record;
        const qsizetype eq = line.indexOf(u'=');
        // Without '=' the whole line is taken as the name. A blank line inside the file still
        // yields a record.
        record.m_nCmdID = table.GetId(eq < 0 ? QStringView(line) : QStringView(line).left(eq));
        const QStringView rest = eq < 0 ? QStringView() : QStringView(line).mid(eq + 1);
        const qsizetype comma = rest.indexOf(u',');
        // A count above the 24 slots is clamped to them.
        const int count = comma < 0 ? 0 : std::min(leadingInt(rest.left(comma)), int(CKCmdPrmValue::kSlots));
        if (count > 0) {
            qsizetype at = comma + 1;
            // For "3,1.5,2" the pieces start at 2 and 6; at then becomes 8, past the length of 7,
            // and the loop ends. The count is still stored as 3, with the third value left at its
            // default.
            for (int i = 0; i < count && at <= rest.size(); ++i) {
                qsizetype end = rest.indexOf(u',', at);
                if (end < 0) end = rest.size();
                ckReadValueText(rest.mid(at, end - at), &record.m_dValues[size_t(i)]);
                at = end + 1;
            }
            record.m_nCount = count;
        }
        list.push_back(record);
    }
    return list;
}

QByteArray ckFormatCmdParamText(const std::vector<CKCmdPrmValue>& list, const CkProfileIdInfo& table) {
    QString text;
    for (const CKCmdPrmValue& record : list) {
        const char16_t* name = table.GetString(UINT(record.m_nCmdID));
        if (!name || !*name) continue;
        // Keeps the loop inside the value slots; a negative count is written as 0, with no values
        // after it.
        const int count = std::clamp(record.m_nCount, 0, int(CKCmdPrmValue::kSlots));
        text += QString::fromUtf16(name) + u'=' + QString::number(count);
        for (int i = 0; i < count; ++i) text += u',' + plat::formatG(record.m_dValues[size_t(i)]);
        text += QStringLiteral("\r\n");
    }
    return plat::fromUnicode(text);
}

void CZilApp::ckLoadCmdParamValue() {
    const QString path = cmdParamPath();
    if (path.isEmpty()) return;
    QByteArray bytes;
    if (plat::readRegularFile(path, kCmdParamFileMax, &bytes) != plat::ReadStatus::Ok) return;
    std::vector<CKCmdPrmValue> read = ckParseCmdParamText(bytes, m_idInfo);
    // Appended, not replaced: loading the same file twice leaves its records in the list twice.
    m_cmdPrmList.insert(m_cmdPrmList.end(), read.begin(), read.end());
}

BOOL CZilApp::ckSaveCmdParamValue() {
    const QString path = cmdParamPath();
    if (path.isEmpty()) return FALSE;
    // A file that cannot be written keeps the list.
    if (!plat::writeFileAtomic(path, ckFormatCmdParamText(m_cmdPrmList, m_idInfo))) return FALSE;
    // After this, another save writes an empty file unless records have been added in between.
    m_cmdPrmList.clear();
    return TRUE;
}
