/*
 * Reads and writes single settings in one of two stores: the application profile when
 * onAppProfile() says so, else an ini file. Most typed calls turn their value into text and pass
 * through ReadText and WriteText, below which fileValue and fileWrite reach the file; the plain
 * ReadInt and the binary calls choose the store themselves. The constructor calls SetProfilePath,
 * which places the name and creates a missing file. Null and empty differ: a null section stands
 * for the current one in the Read and Write calls, while a null key or value asks fileWrite to
 * delete.
 */
#include "ui/settings/profile.h"

#include "platform/atomic_file.h"
#include "platform/ini.h"
#include "platform/numfmt.h"
#include "platform/paths.h"
#include "ui/settings/app_profile.h"
#include "ui/settings/free_space.h"
#include "ui/settings/ui_paths.h"
#include "ui/settings/wide_conv.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

// Characters read for one chunk of a binary value: six digits and 2,000 byte pairs, plus
// one so that an over-long chunk is seen as such.
constexpr int kChunkReadLength = 4007;

// Key of chunk k: the key itself, then "%s-BS%d" of the key and k.
QString chunkKey(QStringView key, UINT k) {
    // For the key "Pen" the chunks lie under "Pen", "Pen-BS1", "Pen-BS2" and so on, so a value of
    // one chunk uses the plain key alone.
    return k == 0 ? key.toString() : key.toString() + QStringLiteral("-BS") + QString::number(k);
}

// The count in the first six characters of a chunk ("%06d"): blanks, a sign and digits; 0
// when they hold no number.
int chunkCount(QStringView text) {
    return tvui::wtoi(text.left(6));
}

} // namespace

CkProfile::CkProfile(CkAppProfile* app, QStringView fileName)
    : m_pApp(app ? app : CkAppProfile::current()) {
    SetProfilePath(fileName);
}

CkProfile::~CkProfile() = default;

QString CkProfile::PlaceFileName(QStringView fileName) {
    QString name = fileName.toString();
    QString placed;
    if (name.startsWith(QLatin1Char('/'))) {
        placed = name;
    } else if (name.startsWith(QLatin1Char('\\')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':'))) {
        placed = plat::fromWindowsPath(name);
    } else {
        // "sub\a.ini" becomes "sub/a.ini" behind the style path; no separator is put between the
        // two.
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        placed = Zilui_GetStylePath() + name;
    }
    // Never the current folder: without a style folder (or for "C:x.ini") there is no place.
    if (!placed.startsWith(QLatin1Char('/'))) return QString();
    // A file of that name in another case (copied from another system) is the one meant.
    return plat::resolveCaseInsensitive(placed);
}

void CkProfile::SetProfilePath(QStringView fileName) {
    m_strProfileName.clear();
    m_bUnplaced = false;
    if (fileName.isEmpty()) return;
    m_strProfileName = PlaceFileName(fileName);
    // Tells a name that found no place from no name at all; both leave the path empty.
    m_bUnplaced = m_strProfileName.isEmpty();
    _MakeNewFileAsUnicode();
}

void CkProfile::SetCurSection(QStringView section) {
    if (!section.isNull()) m_strCurSection = section.toString();
}

void CkProfile::_MakeNewFileAsUnicode() {
    if (m_strProfileName.isEmpty() || QFile::exists(m_strProfileName)) return;
    // The mark appears whole or not at all, and a file made meanwhile by someone else is
    // left alone.
    plat::AtomicFile file(m_strProfileName);
    file.setNoReplace(true);
    if (file.open() && file.write("\xFF\xFE", 2) == 2) file.commit();
}

QString CkProfile::sectionOf(QStringView section) const {
    return section.isNull() ? m_strCurSection : section.toString();
}

QString CkProfile::fileValue(const QString& section, QStringView key, int maxLength, bool* found) const {
    if (m_strProfileName.isEmpty()) {
        if (found) *found = false;
        return QString();
    }
    const auto v = plat::iniReadString(m_strProfileName, section, key.toString());
    // Lets the caller tell a missing key from one with an empty value, as both return empty text.
    if (found) *found = v.has_value();
    return v ? v->left(maxLength) : QString();
}

BOOL CkProfile::fileWrite(QStringView section, QStringView key, QStringView value) {
    if (section.isNull()) return (key.isNull() && value.isNull()) ? TRUE : FALSE;
    if (m_strProfileName.isEmpty()) return FALSE;
    const QString sec = section.toString();
    if (key.isNull()) return plat::iniDeleteSection(m_strProfileName, sec) ? TRUE : FALSE;
    if (value.isNull()) return plat::iniDeleteKey(m_strProfileName, sec, key.toString()) ? TRUE : FALSE;
    return plat::iniWriteString(m_strProfileName, sec, key.toString(), value.toString()) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- reading

UINT CkProfile::ReadInt(QStringView section, QStringView key, int defaultValue) {
    const QString sec = sectionOf(section);
    if (onAppProfile()) return m_pApp->GetProfileInt(sec, key, defaultValue);
    if (m_strProfileName.isEmpty()) return UINT(defaultValue);
    return plat::iniReadInt(m_strProfileName, sec, key.toString(), defaultValue);
}

int CkProfile::ReadInt(QStringView section, QStringView key, int defaultValue, int& out) {
    QString text;
    // Going through text makes an empty value count as missing: out gets the default and the
    // result is 0. Text without a number still counts as found and puts 0 in out.
    if (!ReadString(section, key, {}, text)) {
        out = defaultValue;
        return 0;
    }
    out = tvui::wtoi(text);
    return 1;
}

double CkProfile::ReadFloat(QStringView section, QStringView key, double defaultValue) {
    const QString text = ReadText(section, key);
    return text.isEmpty() ? defaultValue : tvui::wtof(text);
}

int CkProfile::ReadFloat(QStringView section, QStringView key, double defaultValue, double& out) {
    QString text;
    if (!ReadString(section, key, {}, text)) {
        out = defaultValue;
        return 0;
    }
    out = tvui::wtof(text);
    return 1;
}

int CkProfile::ReadAngle(QStringView section, QStringView key, double defaultValue, double& out) {
    return ReadFloat(section, key, defaultValue, out);
}

QString CkProfile::ReadText(QStringView section, QStringView key, QStringView defaultValue) {
    const QString sec = sectionOf(section);
    if (onAppProfile()) return m_pApp->GetProfileString(sec, key, defaultValue);
    bool found = false;
    const QString v = fileValue(sec, key, kMaxTextLength, &found);
    if (found) return v;
    // The private-profile read drops trailing blanks of the default.
    QString def = defaultValue.toString().left(kMaxTextLength);
    while (def.endsWith(QLatin1Char(' ')))
        def.chop(1);
    return def;
}

int CkProfile::ReadString(QStringView section, QStringView key, QStringView defaultValue, QString& out) {
    // Asked with an empty default so that a missing or empty value shows as empty text; the
    // caller's default goes in below, whole and untrimmed.
    const QString v = ReadText(section, key, u"");
    if (!v.isEmpty()) {
        out = v;
        return 1;
    }
    out = defaultValue.toString();
    return 0;
}

int CkProfile::ReadStringList(QStringView section, QStringView key, QStringList& list, int& index) {
    const QString text = ReadText(section, key);
    if (text.isEmpty()) return 0;
    // The text is the index, then the items: "2,red,green,blue" gives index 2 and appends three
    // items. Empty pieces between commas are kept as items.
    index = tvui::wtoi(text);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString rest = text.mid(comma + 1);
        if (!rest.isEmpty()) {
            QStringList pieces = rest.split(QLatin1Char(','));
            if (pieces.last().isEmpty()) pieces.removeLast(); // a trailing comma adds nothing
            list += pieces;
        }
    }
    // The test counts items the list held before the call too, because the new ones were appended
    // to them.
    if (index >= list.size()) index = 0;
    return 1;
}

// Rebuilds a value from its chunks in the file. Each holds a six-digit count and two letters per
// byte; the first count is the whole length, later ones are the chunk's own. So 4,500 bytes lie as
// 004500 with 2,000 bytes, 002000 with 2,000 and 000500 with 500. A failure part way leaves the
// bytes decoded so far in buffer.
int CkProfile::ReadBinary(QStringView section, QStringView key, BYTE* buffer, UINT& length, UINT bufferSize) {
    if (!buffer || bufferSize == 0) return 0;
    const QString sec = sectionOf(section);
    if (onAppProfile()) {
        const auto bytes = m_pApp->GetProfileBinary(sec, key);
        if (!bytes) return 0;
        length = UINT(bytes->size());
        // The buffer needs one byte beyond the data for the closing zero. length is already set,
        // so the caller learns the size when the buffer is too small.
        if (length >= bufferSize) return 0;
        std::copy(bytes->cbegin(), bytes->cend(), buffer);
        buffer[length] = 0;
        return 1;
    }
    length = 0;
    UINT total = 0;
    UINT p = 0;
    for (UINT k = 0;; ++k) {
        bool found = false;
        const QString text = fileValue(sec, chunkKey(key, k), kChunkReadLength, &found);
        if (text.size() < 6) return 0;
        const int count = chunkCount(text);
        if (count < 0) return 0;
        UINT chunk;
        if (k == 0) {
            total = UINT(count);
            length = total;
            if (total >= bufferSize) return 0;
            chunk = std::min(total, kBinaryChunk);
        } else {
            // p is below total here, or the loop would have returned, so total - p cannot wrap.
            chunk = UINT(count);
            // A continuation chunk must be a real, full-or-last chunk inside the total.
            if (chunk == 0 || chunk > kBinaryChunk || chunk > total - p) return 0;
        }
        // The exact length keeps the pair loop inside the text. With total 0 the text is the six
        // digits alone, and the call returns 1 with just the closing zero.
        if (text.size() != 6 + 2 * qsizetype(chunk)) return 0;
        const char16_t* c = reinterpret_cast<const char16_t*>(text.utf16()) + 6;
        // The low half of a byte comes first: "KD" is 10 and 3, so 3 * 16 + 10 = 58 (0x3A).
        for (UINT i = 0; i < chunk; ++i, c += 2)
            buffer[p + i] = BYTE(((c[1] - u'A') * 16 + (c[0] - u'A')) & 0xFF);
        p += chunk;
        buffer[p] = 0;
        if (p >= total) return 1;
    }
}

// ---------------------------------------------------------------- writing

BOOL CkProfile::WriteInt(QStringView section, QStringView key, int value) {
    return WriteText(section, key, QString::number(value));
}

BOOL CkProfile::WriteFloat(QStringView section, QStringView key, double value) {
    return WriteText(section, key, plat::formatG(value));
}

BOOL CkProfile::WriteAngle(QStringView section, QStringView key, double value) {
    return WriteText(section, key, plat::formatW(u"%.10f", value));
}

BOOL CkProfile::WriteText(QStringView section, QStringView key, QStringView text) {
    const QString sec = sectionOf(section);
    if (onAppProfile()) return m_pApp->WriteProfileString(sec, key, text);
    // fileWrite would take null text as a request to delete the key, so it becomes an empty value.
    return fileWrite(sec, key, text.isNull() ? QStringView(u"") : text);
}

// Writes the form ReadStringList takes apart. Items are joined unquoted, so they must hold no
// comma: "a,b" would come back as two items.
BOOL CkProfile::WriteStringList(QStringView section, QStringView key, const QStringList& list, int index) {
    QString text = QString::number(index);
    for (const QString& item : list) {
        text += QLatin1Char(',');
        text += item;
    }
    return WriteText(section, key, text);
}

BOOL CkProfile::WriteBinary(QStringView section, QStringView key, const BYTE* data, UINT length) {
    if (!data || length == 0) return 1;
    const QString sec = sectionOf(section);
    if (onAppProfile()) return m_pApp->WriteProfileBinary(sec, key, data, length);
    if (length > kMaxBinaryLength) return 0; // the six-digit count could not tell it back
    BOOL result = 0;
    for (UINT k = 0;; ++k) {
        const UINT start = k * kBinaryChunk;
        const UINT chunk = std::min(kBinaryChunk, length - start);
        // Only the first chunk carries the whole length, from which ReadBinary knows when to stop;
        // keys left by an earlier, longer value are thus not reached.
        QString text = plat::formatW(u"%06d", int(k == 0 ? length : chunk));
        text.reserve(6 + 2 * qsizetype(chunk));
        // Inverse of the loop in ReadBinary: 0x3A gives K (A + 10), then D (A + 3).
        for (UINT i = 0; i < chunk; ++i) {
            const BYTE b = data[start + i];
            text += QChar(char16_t(u'A' + (b & 15)));
            text += QChar(char16_t(u'A' + (b >> 4)));
        }
        result = fileWrite(sec, chunkKey(key, k), text);
        if (!result) return 0;
        if (start + chunk >= length) return result;
    }
}

// Writes to the file whichever store is selected, and a null section is not replaced by the
// current one.
DWORD CkProfile::MtProfileWrite(QStringView section, QStringView key, QStringView text) {
    if (m_strProfileName.isEmpty()) return 0;
    return DWORD(fileWrite(section, key, text));
}

// ---------------------------------------------------------------- removing

int CkProfile::RemoveSection(QStringView section) {
    if (section.isNull()) return 0;
    if (onAppProfile()) return m_pApp->WriteProfileString(section, {}, {});
    return fileWrite(section, {}, {});
}

int CkProfile::RemoveEntry(QStringView section, QStringView key) {
    // A null key must stop here, because in fileWrite it would remove the whole section.
    if (section.isNull() || key.isNull()) return 0;
    if (onAppProfile()) return m_pApp->WriteProfileString(section, key, {});
    return fileWrite(section, key, {});
}

// ---------------------------------------------------------------- protected

int CkProfile::CheckFileSize(int64_t bytes) {
    // Only a path on a volume of this machine can be asked (the Windows test skipped paths
    // without a drive or share); a relative or empty name needs no test.
    if (!m_strProfileName.startsWith(QLatin1Char('/'))) return 1;
    const auto freeBytes = tvui::volumeFreeBytes(m_strProfileName);
    // Unknown free space counts as too little.
    if (!freeBytes) return 0;
    // bytes <= 0 is tested first, since a negative size would turn into a huge unsigned number in
    // the comparison.
    return (bytes <= 0 || *freeBytes >= uint64_t(bytes)) ? 1 : 0;
}

int CkProfile::CreateTmpFile() {
    return 0;
}

int CkProfile::DeleteTmpFile() {
    if (m_strTmpFile.isEmpty()) return 1;
    return QFile::remove(m_strTmpFile) ? 1 : 0;
}

int CkProfile::RestoreTmpFile() {
    // Without a temporary copy, restoring means removing the settings file, and the result is 1
    // only if that worked.
    if (m_strTmpFile.isEmpty()) return (!m_strProfileName.isEmpty() && QFile::remove(m_strProfileName)) ? 1 : 0;
    if (std::rename(QFile::encodeName(m_strTmpFile).constData(), QFile::encodeName(m_strProfileName).constData()) != 0)
        return 0;
    // Cleared only after the rename, so a failed restore keeps the name for another try.
    m_strTmpFile.clear();
    return 1;
}
