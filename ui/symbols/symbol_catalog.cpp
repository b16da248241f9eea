/*
 * Keeps the symbol catalogue in memory as an array of groups and an array of items, and converts
 * both to and from text files. LoadMaster parses and sorts the groups, then LoadAllParts fills the
 * items from each group's content file; SaveMaster and SaveAllParts go the other way. An item
 * refers to its group by array index, so the groups must be in their final order before items are
 * read. RecordReader splits the text on the way in, field and writeUtf16 build it on the way out.
 * Loaded and newly added items alike pass through addPart, which settles whether each is a
 * command, a program or a file.
 */
#include "ui/symbols/symbol_catalog.h"

#include "db/core/str_field.h"
#include "platform/atomic_file.h"
#include "ui/settings/profile_customize.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar kSep = QLatin1Char('/');

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }
bool isFieldSep(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('\t'); }

// Reads the records of a catalogue text one field at a time.
class RecordReader {
public:
    explicit RecordReader(const QString& text) : m_t(text) {}

    bool atEnd() const { return m_p >= m_t.size(); }
    // Skips line breaks, then blanks and tabs at the start of the next line.
    void startLine() {
        while (!atEnd() && (isLineEnd(cur()) || cur() == QLatin1Char(' ') || cur() == QLatin1Char('\t')))
            ++m_p;
    }
    // Skips the rest of the line (not its break).
    void skipLine() {
        while (!atEnd() && !isLineEnd(cur())) ++m_p;
    }
    // Needs a character at m_p: test atEnd or lineEndHere first, as at() does not accept the
    // position after the last character.
    QChar cur() const { return m_t.at(m_p); }
    bool lineEndHere() const { return atEnd() || isLineEnd(cur()); }

    // The rest of the current line, without consuming it.
    QStringView restOfLine() const {
        qsizetype e = m_p;
        while (e < m_t.size() && !isLineEnd(m_t.at(e))) ++e;
        return QStringView(m_t).mid(m_p, e - m_p);
    }

    // A number field: false when empty or without a number. It ends at "," or a tab
    // (consumed) or at ".", ":" or the line end (not consumed).
    bool number(int& out, bool hex) {
        while (!lineEndHere() && cur() == QLatin1Char(' ')) ++m_p;
        bool neg = false;
        if (!lineEndHere() && (cur() == QLatin1Char('-') || cur() == QLatin1Char('+'))) {
            neg = cur() == QLatin1Char('-');
            ++m_p;
        }
        // With hex set the digits are hexadecimal with or without the prefix: "0xff" and "ff" both
        // give 255.
        int base = 10;
        if (hex && m_p + 1 < m_t.size() && cur() == QLatin1Char('0')
            && (m_t.at(m_p + 1) == QLatin1Char('x') || m_t.at(m_p + 1) == QLatin1Char('X'))) {
            base = 16;
            m_p += 2;
        } else if (hex) {
            base = 16;
        }
        int digits = 0;
        uint64_t v = 0;
        while (!lineEndHere()) {
            const int d = digitValue(cur(), base);
            if (d < 0) break;
            // Capping after each digit keeps the 64-bit product from overflowing however many
            // digits follow; a decimal result is cut further to 0x7fffffff below.
            v = std::min<uint64_t>(v * base + d, 0xffffffffull);
            ++digits;
            ++m_p;
        }
        // Anything else up to the field's end is passed over.
        while (!lineEndHere() && !isFieldSep(cur()) && cur() != QLatin1Char('.')
               && cur() != QLatin1Char(':'))
            ++m_p;
        // A separator is consumed, but "." and ":" stay: for "1:50" the first call returns 1 and
        // stops at the colon, which LoadParts takes before it reads 50.
        if (!lineEndHere() && isFieldSep(cur())) ++m_p;
        if (digits == 0) return false;
        // A hexadecimal value keeps all its 32 bits, even with the top one set; a sign has no
        // effect on it.
        if (base == 16) out = int(uint32_t(v));
        else out = neg ? -int(std::min<uint64_t>(v, 0x7fffffffull)) : int(std::min<uint64_t>(v, 0x7fffffffull));
        return true;
    }

    // A text field up to "," or a tab (consumed) or the line end. A field that starts with a
    // quote and whose quote closes before a separator or the line end is read quoted ("" is a
    // quote, separators and line breaks inside belong to the text).
    QString text() {
        if (!lineEndHere() && cur() == QLatin1Char('"')) {
            QString out;
            // q scans ahead while m_p stays on the opening quote, so when the field turns out not
            // to be quoted the plain reading below starts again from that quote. "A""B" gives A"B,
            // while "ab"c is returned as it stands, quotes included.
            qsizetype q = m_p + 1;
            while (q < m_t.size()) {
                const QChar c = m_t.at(q);
                if (c == QLatin1Char('"')) {
                    if (q + 1 < m_t.size() && m_t.at(q + 1) == QLatin1Char('"')) {
                        out += c;
                        q += 2;
                        continue;
                    }
                    const qsizetype after = q + 1;
                    if (after >= m_t.size() || isLineEnd(m_t.at(after)) || isFieldSep(m_t.at(after))) {
                        m_p = after;
                        if (!atEnd() && isFieldSep(cur())) ++m_p;
                        return out;
                    }
                    break; // not a quoted field: read as it stands
                }
                out += c;
                ++q;
            }
        }
        const qsizetype s = m_p;
        while (!lineEndHere() && !isFieldSep(cur())) ++m_p;
        QString out = m_t.mid(s, m_p - s);
        if (!lineEndHere()) ++m_p;
        return out;
    }

    // Takes the character when it is next.
    bool take(QChar c) {
        if (lineEndHere() || cur() != c) return false;
        ++m_p;
        return true;
    }

private:
    // -1 for a character that is no digit of the base, which ends the digit run in number: 'a'
    // counts in base 16 but not in base 10.
    static int digitValue(QChar c, int base) {
        const ushort u = c.unicode();
        int d = -1;
        if (u >= '0' && u <= '9') d = u - '0';
        else if (u >= 'a' && u <= 'f') d = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F') d = u - 'A' + 10;
        return d < base ? d : -1;
    }

    // A reference, not a copy: the string must outlive the reader.
    const QString& m_t;
    qsizetype m_p = 0;
};

// A comment line ("*..."): sets version when it reads "Ver major.minor".
void readComment(QStringView line, int& version) {
    // Without a match the caller's version stays as it was, so the line of column titles after
    // "**Ver1.0" does not reset it. \d matches ASCII digits alone here, which the subtraction of
    // '0' below depends on.
    static const QRegularExpression re(QStringLiteral("^[*\\t ]*[Vv][Ee][Rr][\\t ]*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch m = re.match(line.toString());
    if (!m.hasMatch()) return;
    // Each number is reduced to a byte digit by digit, so a long run cannot overflow: "1.2"
    // becomes 1 * 256 + 2 = 258, and a 300 would count as 44.
    const auto mod256 = [](QStringView digits) {
        int v = 0;
        for (QChar c : digits) v = (v * 10 + (c.unicode() - '0')) % 256;
        return v;
    };
    version = mod256(m.capturedView(1)) * 256 + mod256(m.capturedView(2));
}

// A text field as written: quoted only when it holds a separator or a line break (or starts
// with a quote, which would otherwise read as an opening one).
QString field(const QString& s) {
    // A quote further inside needs no quoting, because RecordReader::text looks for an opening
    // quote just at the start of a field: a"b is written and read back unchanged.
    bool quote = s.startsWith(QLatin1Char('"'));
    for (QChar c : s)
        if (isFieldSep(c) || isLineEnd(c)) {
            quote = true;
            break;
        }
    if (!quote) return s;
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Writes the mark FF FE and then each code unit with its low byte first, so the file does not
// depend on the host's byte order.
bool writeUtf16(const QString& path, const QString& text) {
    QByteArray bytes;
    bytes.reserve(2 + text.size() * 2);
    bytes.append(char(0xFF)).append(char(0xFE));
    for (QChar c : text) {
        const ushort u = c.unicode();
        bytes.append(char(u & 0xFF)).append(char(u >> 8));
    }
    return plat::writeFileAtomic(path, bytes);
}

// An empty folder stays empty; adding the separator would turn it into the root folder.
QString withSep(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(kSep)) return folder;
    return folder + kSep;
}

// What FindPart compares: file, folder and group.
QString partKey(const CkExPartsItem& it) {
    // The NUL characters keep the parts apart: file "ab" in folder "c" must not give the key of
    // "a" in "bc". The folder goes in as written, so an empty one is not replaced by the group's.
    // Keep the three fields in step with FindPart.
    return it.m_strFile + QChar(0) + it.m_strFolder + QChar(0) + QString::number(it.m_nGroup);
}

const char* const kAccepted[] = {"tvg", "piw", "pi3", "syd", "syw", "sy3", "pr3", "dwg", "dwx",
                                 "dxf", "sfc", "p21", "tif", "jpg", "jpeg", "bmp", "doc", "docx",
                                 "xls", "xlsx", "csv", "ppt", "pptx", "txt", "pdf", "exe"};

} // namespace

bool CkExSymbolCatalog::IsAcceptedFile(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A separator after the last dot means that the dot belongs to a folder name: "a.b/file" has
    // no extension.
    if (dot < 0 || name.indexOf(kSep, dot) >= 0) return false;
    const QStringView ext = QStringView(name).mid(dot + 1);
    for (const char* e : kAccepted)
        if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
    return false;
}

int CkExSymbolCatalog::CommandId(const QString& text) const {
    if (text.isEmpty()) return 0;
    int id = 0;
    if (m_cmdLookup) {
        id = m_cmdLookup(text);
    } else {
        const qsizetype open = text.indexOf(QLatin1Char('('));
        if (open < 0) return 0;
        // Nine digits at most, so toInt cannot overflow. The match starts at the first "(" of the
        // text: "Line(CMD120)" gives 120, "A(1)(CMD5)" gives 0.
        static const QRegularExpression re(QStringLiteral("^\\(CMD(\\d{1,9})\\)"));
        const QRegularExpressionMatch m = re.match(text.mid(open));
        if (m.hasMatch()) id = m.capturedView(1).toInt();
    }
    if (id <= 0) return 0;
    // An existing file of that name is no command.
    const QFileInfo fi(text);
    return fi.exists() && fi.isFile() ? 0 : id;
}

QString CkExSymbolCatalog::GetMasterPath() {
    QString folder, name;
    CkProfileCustomize().ReadSymbMasterFN(folder, name);
    m_strMasterDir = withSep(folder);
    return m_strMasterDir + name;
}

QString CkExSymbolCatalog::GetGroupPath(int group, bool folderOnly) {
    // Fetches the folder on first use. LoadMaster does not set it from its path argument, so
    // groups without a folder of their own resolve against the customisation settings.
    if (m_strMasterDir.isEmpty()) GetMasterPath();
    // The length test keeps the root "/" from being cut to an empty string.
    const auto noTrail = [](QString f) {
        while (f.size() > 1 && f.endsWith(kSep)) f.chop(1);
        return f;
    };
    if (group < 0 || group >= m_arrGroups.size()) return noTrail(m_strMasterDir);
    const CkExGroupItem& g = m_arrGroups.at(group);
    const QString folder = g.m_strFolder.isEmpty() ? m_strMasterDir : g.m_strFolder;
    if (folderOnly) return noTrail(folder);
    return withSep(folder) + g.m_strCatalog;
}

void CkExSymbolCatalog::Clear() {
    m_arrGroups.clear();
    m_arrParts.clear();
}

// Appends to m_arrGroups without emptying it, so a fresh load needs Clear first. A record that
// lacks one of its numbers is dropped and reading goes on with the next line.
bool CkExSymbolCatalog::LoadMaster(const QString& path) {
    QString text;
    if (!muLoadTxtFile(path, text)) return false;
    int version = 0;
    RecordReader r(text);
    for (r.startLine(); !r.atEnd(); r.startLine()) {
        if (r.cur() == QLatin1Char('*')) {
            readComment(r.restOfLine(), version);
            r.skipLine();
            continue;
        }
        CkExGroupItem g;
        int colour = 0;
        bool ok = r.number(g.m_nOrder, false);
        if (ok) {
            g.m_strTitle = r.text();
            g.m_strCatalog = r.text();
            g.m_strFolder = r.text();
            ok = r.number(g.m_bShow, false) && r.number(colour, true);
        }
        r.skipLine();
        if (!ok) continue;
        g.m_clrTab = uint32_t(colour);
        m_arrGroups.append(g);
    }
    // Items store the index of their group, so the sort must come before a content file is read.
    SortGroups();
    LoadAllParts();
    return true;
}

// A content file that cannot be read leaves its group without items and is not reported; the
// result is true regardless.
bool CkExSymbolCatalog::LoadAllParts() {
    m_arrParts.clear();
    for (int i = 0; i < m_arrGroups.size(); ++i) {
        const QString path = GetGroupPath(i, false);
        if (!path.isEmpty()) LoadParts(path, i);
    }
    SortParts();
    return true;
}

bool CkExSymbolCatalog::LoadParts(const QString& path, int group) {
    QString text;
    if (!muLoadTxtFile(path, text)) return false;
    // This group's keys are enough, because partKey contains the group and an item of another
    // group could not match.
    QSet<QString> known;
    for (const CkExPartsItem& e : std::as_const(m_arrParts))
        if (e.m_nGroup == group) known.insert(partKey(e));
    int version = 0;
    RecordReader r(text);
    for (r.startLine(); !r.atEnd(); r.startLine()) {
        if (r.cur() == QLatin1Char('*')) {
            readComment(r.restOfLine(), version);
            r.skipLine();
            continue;
        }
        CkExPartsItem it;
        bool ok = r.number(it.m_nOrder, false) && r.number(it.m_nView, false);
        if (ok) {
            it.m_strFile = r.text();
            // The display-name column exists from version 1.0 (256) on. Without a "Ver" line the
            // version stays 0 and the field after the file name is read as the scale.
            if (version >= 256) it.m_strName = r.text();
            ok = r.number(it.m_nScaleNum, false) && r.take(QLatin1Char(':'))
                 && r.number(it.m_nScaleDen, false);
        }
        if (ok) {
            it.m_strFolder = r.text();
            it.m_strParam = r.text();
            for (QString& l : it.m_strLink) l = r.text();
            ok = r.number(it.m_bShow, false);
            if (ok) it.m_strImage = r.text();
        }
        r.skipLine();
        if (!ok) continue;
        if (!IsAcceptedFile(it.m_strFile) && CommandId(it.m_strFile) <= 0) continue;
        it.m_nGroup = group;
        addPart(it, true, &known);
    }
    return true;
}

bool CkExSymbolCatalog::SaveMaster(const QString& path) {
    QString t = QStringLiteral("**Ver1.0\n**表示順番,タイトル,カタログファイル名,登録ディレクトリ,表示,カラー\n");
    for (int i = 0; i < m_arrGroups.size(); ++i) {
        const CkExGroupItem& g = m_arrGroups.at(i);
        // The order written is the array position counted from 1, whatever m_nOrder holds.
        t += QStringLiteral("%1,%2,%3,%4,%5,0x%6\n")
                 .arg(i + 1)
                 .arg(field(g.m_strTitle), field(g.m_strCatalog), field(g.m_strFolder))
                 .arg(g.m_bShow)
                 .arg(g.m_clrTab, 0, 16);
    }
    // Without the master file the content files are left as they are.
    if (!writeUtf16(path, t)) return false;
    return SaveAllParts();
}

bool CkExSymbolCatalog::SaveAllParts() {
    SortParts();
    bool ok = true;
    for (int i = 0; i < m_arrGroups.size(); ++i) {
        const QString path = GetGroupPath(i, false);
        // One failed file does not stop the others; it just turns the result to false.
        if (!path.isEmpty() && !SaveParts(path, i)) ok = false;
    }
    return ok;
}

bool CkExSymbolCatalog::SaveParts(const QString& path, int group) {
    // The version line and the display-name column belong together: LoadParts reads that column
    // when the version is at least 256.
    QString t = QStringLiteral(
        "**Ver1.0\n**表示順番1,表示順番2,ファイル名,表示名,仮想尺度,登録ディレクトリ,DXFパラメータ,"
        "リンク先1,リンク先2,リンク先3,リンク先4,リンク先5,表示,画像ファイル名\n");
    for (const CkExPartsItem& it : std::as_const(m_arrParts)) {
        // Items marked m_bUnreached are written like the others, so a save while their folder is
        // away does not lose them.
        if (group != -1 && it.m_nGroup != group) continue;
        QString line = QStringLiteral("%1,%2,%3,%4,%5:%6,%7,%8")
                           .arg(it.m_nOrder)
                           .arg(it.m_nView)
                           .arg(field(it.m_strFile), field(it.m_strName))
                           .arg(it.m_nScaleNum)
                           .arg(it.m_nScaleDen)
                           .arg(field(it.m_strFolder), field(it.m_strParam));
        for (const QString& l : it.m_strLink) line += QLatin1Char(',') + field(l);
        line += QStringLiteral(",%1,%2\n").arg(it.m_bShow).arg(field(it.m_strImage));
        t += line;
    }
    return writeUtf16(path, t);
}

int CkExSymbolCatalog::AddPart(const CkExPartsItem& item) { return addPart(item, false); }

int CkExSymbolCatalog::addPart(CkExPartsItem it, bool loading, QSet<QString>* known) {
    // The array position replaces the order number read from the file, so records of one content
    // file keep their line order in the next SortParts.
    it.m_nOrder = int(m_arrParts.size());
    it.m_nCmdID = 0;
    it.m_bUnreached = false;
    // The folder to search is kept apart from it.m_strFolder: an empty one stays empty in the
    // record, and the item goes on following its group's folder. A command name is looked up just
    // for items without a folder.
    QString folder = it.m_strFolder;
    if (folder.isEmpty()) {
        const int id = CommandId(it.m_strFile);
        if (id > 0) {
            it.m_nCmdID = id;
            it.m_dwTimeHigh = it.m_dwTimeLow = it.m_dwSizeHigh = it.m_dwSizeLow = 0;
        } else {
            folder = GetGroupPath(it.m_nGroup, true);
        }
    }
    const QString key = known ? partKey(it) : QString();
    // Commands may be registered repeatedly, files and programs may not. A program still has
    // m_nCmdID 0 at this point and takes the same test as a file.
    if (known ? it.m_nCmdID <= 0 && known->contains(key) : FindPart(it)) return -1;
    if (it.m_nCmdID == 0) {
        const QString full = withSep(folder) + it.m_strFile;
        const QFileInfo fi(full);
        if (!fi.isFile()) {
            // An item whose folder cannot be reached is kept (unlisted) while reading; only a
            // file missing from a folder that is there drops it.
            if (!loading || QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).isDir())
                return -1;
            it.m_bUnreached = true;
        } else {
            if (it.m_strFile.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) it.m_nCmdID = -1;
            const uint64_t t = uint64_t(fi.lastModified().toMSecsSinceEpoch());
            const uint64_t s = uint64_t(fi.size());
            it.m_dwTimeHigh = uint32_t(t >> 32);
            it.m_dwTimeLow = uint32_t(t);
            it.m_dwSizeHigh = uint32_t(s >> 32);
            it.m_dwSizeLow = uint32_t(s);
        }
    }
    if (known) known->insert(key);
    m_arrParts.append(it);
    return int(m_arrParts.size()) - 1;
}

// Expects both positions in one group with orders as SortParts leaves them, since m_nGroup is not
// touched. Moving 1 to 3 over orders 1, 2, 3 takes o = 1 and numbers the range 1, 2, 3 again;
// moving 3 to 1 starts from the order found at position 1.
bool CkExSymbolCatalog::MovePart(int from, int to, int* first, int* last) {
    const int n = int(m_arrParts.size());
    if (from < 0 || from >= n) return false;
    to = std::clamp(to, 0, n - 1);
    if (from == to) return false;
    const int o = from < to ? m_arrParts.at(from).m_nOrder : m_arrParts.at(to).m_nOrder;
    m_arrParts.move(from, to);
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = lo; i <= hi; ++i) m_arrParts[i].m_nOrder = o + (i - lo);
    if (first) *first = lo;
    if (last) *last = hi;
    return true;
}

bool CkExSymbolCatalog::RemoveGroup(int group, bool deleteFile) {
    if (group < 0 || group >= m_arrGroups.size()) return false;
    // Indexes above the removed group drop by one to follow the shifted array: when group 1 goes,
    // items of group 2 become items of group 1.
    for (CkExPartsItem& it : m_arrParts)
        if (it.m_nGroup > group) --it.m_nGroup;
    // The path must be built before removeAt, while the index still names this group.
    if (deleteFile) QFile::remove(GetGroupPath(group, false));
    m_arrGroups.removeAt(group);
    return true;
}

bool CkExSymbolCatalog::FindGroup(const CkExGroupItem& g) const {
    return std::any_of(m_arrGroups.cbegin(), m_arrGroups.cend(), [&](const CkExGroupItem& e) {
        return e.m_strTitle == g.m_strTitle
               || (e.m_strCatalog == g.m_strCatalog && e.m_strFolder == g.m_strFolder);
    });
}

bool CkExSymbolCatalog::FindPart(const CkExPartsItem& it) const {
    if (it.m_nCmdID > 0) return false;
    return std::any_of(m_arrParts.cbegin(), m_arrParts.cend(), [&](const CkExPartsItem& e) {
        return e.m_strFile == it.m_strFile && e.m_strFolder == it.m_strFolder && e.m_nGroup == it.m_nGroup;
    });
}

void CkExSymbolCatalog::SortGroups() {
    // Stable, so groups with equal numbers keep their file order. The numbers are then closed up:
    // 1, 2, 5 become 0, 1, 2.
    std::stable_sort(m_arrGroups.begin(), m_arrGroups.end(),
                     [](const CkExGroupItem& a, const CkExGroupItem& b) { return a.m_nOrder < b.m_nOrder; });
    for (int i = 0; i < m_arrGroups.size(); ++i) m_arrGroups[i].m_nOrder = i;
}

void CkExSymbolCatalog::SortParts() {
    // Items change position here, so indexes into m_arrParts taken earlier no longer hold.
    std::stable_sort(m_arrParts.begin(), m_arrParts.end(), [](const CkExPartsItem& a, const CkExPartsItem& b) {
        return a.m_nGroup != b.m_nGroup ? a.m_nGroup < b.m_nGroup : a.m_nOrder < b.m_nOrder;
    });
    // Orders restart at 0 in each group: items of groups 0, 0, 1 get the orders 0, 1, 0.
    int group = 0, next = 0;
    for (int i = 0; i < m_arrParts.size(); ++i) {
        CkExPartsItem& it = m_arrParts[i];
        if (i == 0 || it.m_nGroup != group) {
            group = it.m_nGroup;
            next = 0;
        }
        it.m_nOrder = next++;
    }
}
