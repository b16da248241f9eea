/*
 * Tests files against search conditions: a file name pattern, header texts, date ranges,
 * properties and words in entities. The Set methods store the conditions and mark them in m_bits;
 * Search converts names and words for width and case and passes each candidate to ZilMatchFileName
 * and HitTestSearchFile. The latter checks the header first, then walks the entity records with
 * testRecord, which gets texts from ReadEntStr and enters blocks through blockAt. A WalkState
 * collects the finds, so different records may meet different conditions. FindWord and FindWordM
 * convert only the searched text; their patterns must come converted.
 */
#include "ui/files/file_search.h"

#include "db/core/ent_attr.h"
#include "db/core/head.h"
#include "db/core/prop.h"
#include "db/core/str_field.h"
#include "db/core/str_util.h"
#include "db/file/native/bytes_file.h"
#include "db/file/native/record_walk.h"
#include "db/file/records/rec_io.h"
#include "platform/file.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using zlnative::BytesFile;
using zlnative::EntRecordWalk;
using zlnative::skipBytes;

// Blocks nest no deeper than this in the search (the database reader refuses deeper ones).
constexpr int kBlockDepthMax = 64;
// Entity kinds.
constexpr int kTypeSymbol = 27, kTypePartsList = 46, kTypeCoordDim = 71, kTypeBlock = 99;

QString halfWidth(const QString& s) {
    QString out;
    muStr2HalfWidth(s, out);
    return out;
}

// Runs of U+0020 and U+3000 become one blank; none at either end.
QString foldBlanks(const QString& s) {
    QString out;
    out.reserve(s.size());
    // A blank is only remembered here and written when another character follows, so a run at the
    // end disappears: " A  B " becomes "A B".
    bool blank = false;
    for (QChar c : s) {
        if (c == u' ' || c == QChar(0x3000)) {
            blank = true;
            continue;
        }
        if (blank && !out.isEmpty()) out += u' ';
        blank = false;
        out += c;
    }
    return out;
}

bool isStar(QChar c) { return c == u'*' || c == QChar(0xFF0A); }
bool isAnyOne(QChar c) { return c == u'?' || c == QChar(0xFF1F); }
// The kinds whose text testRecord turns to half width whatever kOptWidth says.
bool isDimType(int t) { return (t >= 12 && t <= 20) || t == kTypeCoordDim; }

// Column of the text-offset table for a revision.
int revColumn(int r) {
    // Revisions in one column share a layout in the tables of ReadEntStr, and anything above 17
    // takes the last one. A type that differs inside a column is corrected at its own case there.
    if (r <= 3) return 0;
    if (r == 4) return 1;
    if (r <= 8) return 2;
    if (r <= 10) return 3;
    if (r <= 13) return 4;
    if (r == 14) return 5;
    if (r <= 16) return 6;
    if (r == 17) return 7;
    return 8;
}

} // namespace

// Matches the part of the name behind the last slash. The pattern is cut at its stars into pieces;
// each piece is looked for from where the one before ended, and the last must reach the end of the
// name. For "A*.DAT" and "AB12.DAT", A matches first, then ".DAT" can only lie at position 4 of 8.
int ZilMatchFileName(const QString& name, const QString& pattern, int ignoreCase, int ignoreWidth) {
    if (pattern == QStringLiteral("*") || pattern == QStringLiteral("＊")) return 1;
    if (name.isEmpty()) return 0;
    if (pattern.isEmpty()) return 1;
    QString n = name, p = pattern;
    if (ignoreWidth) {
        n = halfWidth(n);
        p = halfWidth(p);
    }
    if (ignoreCase) {
        muStrMakeUpper(n);
        muStrMakeUpper(p);
    }
    n = n.mid(n.lastIndexOf(u'/') + 1);
    const qsizetype P = p.size(), N = n.size();
    qsizetype i = 0, j = 0;
    auto same = [&](qsizetype pi, qsizetype nj) { return isAnyOne(p[pi]) || p[pi] == n[nj]; };
    auto rest = [&]() {
        while (i < P && (isStar(p[i]) || isAnyOne(p[i]))) ++i;
        return i == P ? 1 : 0;
    };
    // In front of the first star.
    for (; i < P && !isStar(p[i]); ++i, ++j) {
        if (j >= N) return rest();
        if (!same(i, j)) return 0;
    }
    while (i < P) {
        while (i < P && isStar(p[i])) ++i;
        if (i == P) return 1; // a final star takes the rest
        qsizetype k = i;
        while (k < P && !isStar(p[k])) ++k;
        const qsizetype len = k - i;
        const bool last = k == P;
        bool found = false;
        for (qsizetype pos = j; pos < N && !found; ++pos) {
            // The last piece has a single possible place, flush with the end of the name; a piece
            // with a star behind it takes the first place that fits, which leaves the most room
            // for the pieces after it.
            if (last ? N - pos != len : pos + len > N) continue;
            bool ok = true;
            for (qsizetype m = 0; m < len && ok; ++m) ok = same(i + m, pos + m);
            if (ok) {
                j = pos + len;
                i = k;
                found = true;
            }
        }
        if (!found) return rest(); // the name is used up with the pattern behind the star
    }
    // Reached when no star ends the pattern: characters left over in the name make it no match.
    return j == N ? 1 : 0;
}

int CorFileSearch::IsValid() {
    // SetDate marks its condition even for empty input, so a range with both ends zero is dropped
    // here. This changes m_bits; Search calls the method for that effect.
    if (m_dates[0] == 0 && m_dates[1] == 0) m_bits &= ~kCreated;
    if (m_dates[2] == 0 && m_dates[3] == 0) m_bits &= ~kUpdated;
    return (m_bits & 0xFFFF) ? 1 : 0;
}

// Kinds 0 and 1 are the start and end of the creation range, 2 and 3 those of the update range.
// Empty fields, or a null pointer, store zero, which means no limit at that end.
int CorFileSearch::SetDate(int kind, const QString* year, const QString* month, const QString* day) {
    if (kind < 0 || kind > 3) return 0;
    int value = 0;
    if (year && month && day && (!year->isEmpty() || !month->isEmpty() || !day->isEmpty())) {
        int y = year->trimmed().toInt(), m = month->trimmed().toInt(), d = day->trimmed().toInt();
        // A start without a year begins in 1900. An end without one stays at year 0 and gives a
        // negative value, which the range test takes as no limit.
        if ((kind == 0 || kind == 2) && y <= 0) y = 1900;
        // A missing month or day reads as 0 and becomes 1. Days go up to 31 in any month, which
        // does no harm since the values are only compared as numbers.
        m = std::clamp(m, 1, 12);
        d = std::clamp(d, 1, 31);
        // Years beyond what the stored form holds are kept within it.
        y = std::clamp(y, -100000, 200000);
        // The stored form counts years from 1900: 5 March 2024 is 20240305 - 19000000 = 1240305.
        // With the clamped years the product stays within a 32-bit int.
        value = y * 10000 + m * 100 + d - 19000000;
    }
    m_dates[kind] = value;
    setBit(kind < 2 ? kCreated : kUpdated, 1);
    return 1;
}

int CorFileSearch::SetNameString(int kind, const QString* text) {
    static constexpr uint32_t kBits[4] = {kFileName, kProject, kDrawName, kComment};
    if (kind < 0 || kind > 3) return 1;
    m_names[kind] = text ? *text : QString();
    // An empty or null text takes the condition away again.
    setBit(kBits[kind], !m_names[kind].isEmpty());
    return 1;
}

// Splits the input at half-width and full-width commas and adds the pieces to the words already
// there; a null pointer clears them. "bolt, hex nut,,M8" adds "bolt", "hex nut" and "M8". With no
// targets nothing is changed.
int CorFileSearch::SetEntString(uint32_t targets, const QString* words) {
    if (targets == 0) return 0;
    if (!words) {
        m_words.clear();
        m_bits &= ~uint32_t(kWordTargets);
        return 1;
    }
    qsizetype from = 0;
    // Runs one step past the end so that the last piece, which has no comma behind it, is taken
    // too.
    for (qsizetype i = 0; i <= words->size(); ++i) {
        if (i < words->size() && words->at(i) != u',' && words->at(i) != QChar(0xFF0C)) continue;
        const QString piece = foldBlanks(words->mid(from, i - from));
        if (!piece.isEmpty()) m_words << piece;
        from = i + 1;
    }
    if (!m_words.isEmpty()) m_bits |= targets & kWordTargets;
    return 1;
}

int CorFileSearch::SetPropList(const QStringList& names, const QStringList& values) {
    // Names and values are paired by position, so lists of different length are refused and the
    // old ones kept.
    if (names.size() != values.size()) return 0;
    m_propNames = names;
    m_propValues = values;
    if (!names.isEmpty()) m_bits |= kProps;
    return 1;
}

void CorFileSearch::ClearAll() { *this = CorFileSearch(); }

// The form in which texts are compared: half width and upper case as the options ask, and blanks
// always folded as in SetEntString's words.
QString CorFileSearch::prepared(const QString& text) const {
    QString t = (m_bits & kOptWidth) ? halfWidth(text) : text;
    if (m_bits & kOptCase) muStrMakeUpper(t);
    return foldBlanks(t);
}

// The pattern is taken as it is, so it must already have the width and case that prepared gives
// the text.
int CorFileSearch::FindWord(const QString& pattern, const QString& text) const {
    return prepared(text).contains(pattern) ? 1 : 0;
}

int CorFileSearch::FindWordM(const QStringList& words, const QString& text, std::vector<unsigned>& found) const {
    const QString t = prepared(text);
    // Earlier marks are kept and new places start at 0; a word found in one record thus still
    // counts when the next is tested.
    found.resize(size_t(words.size()), 0);
    int any = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The return value tells only whether this text added a word, not whether all have been
        // found; the caller checks the marks for that.
        if (found[size_t(i)] || !t.contains(words[i])) continue;
        found[size_t(i)] = 1;
        any = 1;
    }
    return any;
}

// One condition met by one property is enough. An empty name or value in a condition fits
// anything, so a condition with only a value finds it under any property name.
int CorFileSearch::CompareProp(const QStringList& names, const QStringList& values) const {
    if (names.isEmpty()) return 0;
    for (qsizetype c = 0; c < m_propNames.size(); ++c) {
        QString cn = m_propNames[c], cv = m_propValues[c];
        // The conditions are converted on each call because Search converts the names and words
        // but leaves the property lists as they were set.
        if (m_bits & kOptWidth) {
            cn = halfWidth(cn);
            cv = halfWidth(cv);
        }
        if (m_bits & kOptCase) {
            muStrMakeUpper(cn);
            muStrMakeUpper(cv);
        }
        for (qsizetype k = 0; k < names.size(); ++k) {
            if ((cn.isEmpty() || FindWord(cn, names[k])) &&
                (cv.isEmpty() || FindWord(cv, k < values.size() ? values[k] : QString())))
                return 1;
        }
    }
    return 0;
}

// Skips from the end of the common record part to the text and reads it. A type without text, or
// one whose target is not asked for, returns 1 with an empty text and an unmoved file; 0 means the
// record could not be read.
int CorFileSearch::ReadEntStr(plat::CFile* file, BYTE type, QString& text, int revision) const {
    text.clear();
    const int r = revision < 1 ? 1 : revision;
    const int col = revColumn(r);
    uint32_t bit = 0;
    int before = -1;      // bytes before the string
    int countBase = -1;   // below revision 4: u16 count n, then countBase + 16n bytes
    switch (type) {
    case 10: {
        // The offset is picked by revColumn: for revision 12 it gives column 4, so 92 bytes are
        // skipped here. In these tables -1 marks a column that is not used because the counted
        // form, countBase, replaces it.
        static constexpr int k[9] = {98, 92, 92, 92, 92, 92, 100, 104, 104};
        bit = kTexts, before = k[col];
        break;
    }
    case 12: {
        static constexpr int k[9] = {-1, 374, 390, 390, 412, 412, 420, 424, 424};
        bit = kDimensions, before = k[col], countBase = 156;
        break;
    }
    case 13:
    case 19: {
        static constexpr int k[9] = {334, 326, 342, 342, 348, 348, 356, 360, 360};
        bit = kDimensions, before = k[col];
        break;
    }
    case 14: {
        static constexpr int k[9] = {286, 278, 278, 278, 284, 284, 292, 304, 304};
        bit = kDimensions, before = k[col];
        // Column 6 serves revisions 15 and 16, but this type differs between them: 292 bytes for
        // 15 and 300 for 16.
        if (r == 16) before = 300;
        break;
    }
    case 15: {
        static constexpr int k[9] = {-1, 166, 182, 182, 228, 228, 236, 240, 240};
        bit = kDimensions, before = k[col], countBase = 92;
        break;
    }
    case 16: {
        static constexpr int k[9] = {-1, 182, 182, 182, 188, 188, 196, 200, 200};
        bit = kDimensions, before = k[col], countBase = 92;
        break;
    }
    case 17: {
        static constexpr int k[9] = {-1, 166, 182, 182, 228, 244, 252, 256, 256};
        bit = kDimensions, before = k[col], countBase = 92;
        // Column 4 spans revisions 11 to 13, and the text of this type lies 16 bytes further on
        // from 12.
        if (r == 11) before = 228;
        else if (r == 12 || r == 13) before = 244;
        break;
    }
    case 18: {
        static constexpr int k[9] = {-1, 174, 190, 190, 228, 228, 236, 240, 240};
        bit = kDimensions, before = k[col], countBase = 84;
        break;
    }
    case 20: {
        static constexpr int k[9] = {-1, 278, 278, 278, 284, 284, 292, 296, 296};
        bit = kDimensions, before = k[col], countBase = 124;
        break;
    }
    case 22: {
        static constexpr int k[9] = {139, 136, 136, 136, 136, 136, 144, 148, 148};
        bit = kPointerTexts, before = k[col];
        break;
    }
    case 23:
    case 56: {
        static constexpr int k[9] = {134, 128, 128, 137, 137, 137, 145, 149, 150};
        bit = kPointerTexts, before = k[col];
        break;
    }
    case 24:
    case 57: {
        static constexpr int k[9] = {106, 100, 100, 109, 109, 109, 117, 121, 122};
        bit = kPointerTexts, before = k[col];
        break;
    }
    case kTypeSymbol: bit = kSymbolNames, before = r <= 3 ? 42 : 36; break;
    case kTypeBlock: bit = kBlockNames, before = 36; break;
    case kTypePartsList: bit = kPartsLists; break;
    case kTypeCoordDim: bit = kDimensions; break;
    default: return 1;
    }
    // Returns before anything is read; for a block, testRecord relies on this and passes over the
    // name itself.
    if (!(m_bits & bit)) return 1;
    if (type == kTypePartsList) {
        uint16_t a = 0;
        if (!skipBytes(file, 34) || !zlrec::readU16(file, a)) return 0;
        if (r >= 4) {
            const int K = r <= 13 ? 172 : r == 14 ? 180 : r <= 16 ? 200 : 204;
            if (!skipBytes(file, 10ull * a + K)) return 0;
        } else {
            uint16_t c = 0;
            if (!skipBytes(file, 8ull * a + 4) || !zlrec::readU16(file, c)) return 0;
            // The text lies 8a + 4c - 40 bytes behind the count a, and 8a + 6 of them are already
            // read, which leaves 4c - 46. With c = 20 that is 34 bytes forward, with c = 5 it is
            // 26 bytes back, hence the signed arithmetic and the seek.
            const int64_t more = 8ll * a + 4ll * c - 40 - (8ll * a + 4 + 2);
            if (more < 0) file->Seek(more, plat::CFile::current);
            else if (!skipBytes(file, uint64_t(more))) return 0;
        }
        return muReadStr(file, text, r, 0) ? 1 : 0;
    }
    if (type == kTypeCoordDim) {
        if (r < 17) return 1;
        BYTE attr[16];
        if (!skipBytes(file, 104) || !zlrec::readExact(file, attr, sizeof attr)) return 0;
        if (attr[1] == 24 && (attr[0] & 0x6) != 0x6) return 1;
        QString a, b;
        if (!skipBytes(file, 88) || !muReadStr(file, a, r, 0) || !muReadStr(file, b, r, 0)) return 0;
        // Both strings are joined with the fixed characters that attr[7] selects, so one word can
        // be looked for in all of them.
        text = a + b;
        switch (attr[7]) {
        case 0:
        case 2: text += QStringLiteral("X=Y="); break;
        case 1:
        case 3: text += QStringLiteral("X Y "); break;
        case 4: text += QStringLiteral("()"); break;
        default: break;
        }
        return 1;
    }
    // Up to revision 3 these types have a counted list in front of the text: with n = 2 and
    // countBase 92, 92 + 32 = 124 bytes follow the count.
    if (r <= 3 && countBase >= 0) {
        uint16_t n = 0;
        if (!zlrec::readU16(file, n)) return 0;
        if (!skipBytes(file, uint64_t(countBase) + 16ull * n)) return 0;
    } else if (!skipBytes(file, uint64_t(before))) {
        return 0;
    }
    if (!muReadStr(file, text, r, 0)) return 0;
    // These revisions store a path. The backslashes are turned because QFileInfo does not split at
    // them on every platform: "C:\SYM\BOLT.SYD" becomes "BOLT".
    if (type == kTypeSymbol && r <= 3) text = QFileInfo(QString(text).replace(u'\\', u'/')).completeBaseName();
    return 1;
}

// The state of one walk: the conditions and what was found of them.
struct CorFileSearch::WalkState {
    bool propCond = false;
    bool propHit = false;
    bool wordCond = false;
    bool allFound = false;
    // One mark for each word of m_words, in the same order.
    std::vector<unsigned> found;
    bool symbolFile = false;
    uint64_t index = 0;
    int depth = 0;
};

// Tests one record and adds its finds to st. Returns 1 once all conditions of the walk are met, 0
// while something is still open, and -1 when the record cannot be read. The parts must be passed
// in their stored order, since the text offsets count from the end of the property and the list.
int CorFileSearch::testRecord(WalkState& st, int type, const BYTE* body, uint32_t len, int revision, bool skipText) {
    BytesFile mem(body, len);
    BYTE flag = 0;
    if (!skipBytes(&mem, uint64_t(_CZlEntAttr::coSize(revision)) + 1) || !zlrec::readU8(&mem, flag)) return -1;
    if (flag & 0x1) {
        if (st.propCond && !st.propHit) {
            CZlProp prop;
            if (!prop.ckRead(&mem, revision)) return -1;
            if (prop.ckGetCn() > 0) {
                QStringList names, values;
                for (int i = 0; i < prop.ckGetCn(); ++i) {
                    QString n, v;
                    prop.ckGetItem(i, n, v);
                    names << n;
                    values << v;
                }
                if (CompareProp(names, values)) {
                    st.propHit = true;
                    // With no words asked for the hit is complete, and the rest of the record need
                    // not be read.
                    if (!st.wordCond) return 1;
                }
            }
        } else {
            // Nothing to compare, but the property still has to be passed to reach what lies
            // behind it.
            CZlProp::ckSeek(&mem, revision);
        }
    }
    if (flag & 0x2) {
        uint16_t n = 0;
        if (!zlrec::readU16(&mem, n) || !skipBytes(&mem, 8ull * n)) return -1;
    }
    if (st.wordCond && !st.allFound && !skipText) {
        QString text;
        if (!ReadEntStr(&mem, BYTE(type), text, revision)) return -1;
        if (!text.isEmpty()) {
            if (isDimType(type)) text = halfWidth(text);
            // The marks are kept in st, so the words may be spread over several records.
            FindWordM(m_words, text, st.found);
            st.allFound = std::all_of(st.found.begin(), st.found.end(), [](unsigned f) { return f != 0; });
        }
        if (type == kTypeBlock && !st.allFound && (m_bits & kOptIntoBlk)) {
            // The block's content begins behind its name. ReadEntStr has read the name when block
            // names are searched; otherwise it left the file untouched and the name is passed
            // here.
            if (!(m_bits & kBlockNames)) {
                QString name;
                if (!skipBytes(&mem, 36) || !muReadStr(&mem, name, revision, 0)) return -1;
            }
            // The same flag byte also tells blockAt which optional parts stand in front of the
            // block's records.
            const int r = blockAt(&mem, flag, revision, st.depth + 1);
            if (r & 1) st.propHit = true;
            if (r & 2) st.allFound = true;
        }
    }
    return (!st.propCond || st.propHit) && (!st.wordCond || st.allFound) ? 1 : 0;
}

// A condition counts for the walk only when its bit is set and its list has entries.
void CorFileSearch::startState(WalkState& st) const {
    st.propCond = (m_bits & kProps) && !m_propNames.isEmpty();
    st.wordCond = !m_words.isEmpty() && (m_bits & kWordTargets);
    st.found.assign(size_t(m_words.size()), 0);
}

// Begins at nesting depth 1. The file must stand directly behind the block's name and be a
// BytesFile.
int CorFileSearch::HitTestSearchBlock(plat::CFile* file, BYTE flag, int revision) {
    return blockAt(file, flag, revision, 1);
}

// Walks the records inside a block with a state of its own and returns what was met as bits: 1 for
// the properties, 2 for the words. Unreadable data gives 0, so the outer walk simply goes on.
int CorFileSearch::blockAt(plat::CFile* file, BYTE flag, int revision, int depth) {
    if (!IsValid()) return 1;
    // Bounds the recursion between testRecord and this method, so deeply nested data cannot use up
    // the stack.
    if (depth > kBlockDepthMax) return 0;
    // The outline of the block.
    if (flag & 0x40) {
        uint16_t n = 0;
        if (!zlrec::readU16(file, n)) return 0;
        for (int i = 0; i < n; ++i) {
            BYTE kind = 0;
            if (!zlrec::readU8(file, kind)) return 0;
            uint64_t size = 0;
            switch (kind) {
            case 1: size = 32; break;
            case 3: size = 24; break;
            case 4: size = 60; break;
            case 5: size = 40; break;
            case 6: size = 76; break;
            case 58: {
                uint16_t word = 0;
                uint32_t a = 0, b = 0, c = 0;
                if (!skipBytes(file, 4) || !zlrec::readU16(file, word) || !skipBytes(file, 2) || !zlrec::readU32(file, a) ||
                    !zlrec::readU32(file, b) || !zlrec::readU32(file, c) || !skipBytes(file, 60))
                    return 0;
                // The counts are taken as signed, so a negative one adds nothing instead of
                // turning into a huge length. With counts 2, 3 and 0 and an odd word, 16 + 72 = 88
                // bytes follow the fixed part.
                const int64_t sa = int32_t(a), sb = int32_t(b), sc = int32_t(c);
                if (sa > 0) size += 8ull * uint64_t(sa);
                if (sb > 0) size += ((word & 1) ? 24ull : 16ull) * uint64_t(sb);
                if (sc > 0) size += 16ull * uint64_t(sc);
                break;
            }
            default: break;
            }
            if (!skipBytes(file, size)) return 0;
        }
    }
    if ((flag & 0x80) && revision >= 11) {
        uint32_t n = 0;
        if (!zlrec::readU32(file, n)) return 0;
        const int32_t sn = int32_t(n);
        if (sn > 0 && !skipBytes(file, 4ull * uint64_t(sn))) return 0;
    }
    if (!skipBytes(file, 8)) return 0;
    WalkState st;
    startState(st);
    st.depth = depth;
    // With nothing to look for the records need not be walked.
    if (!st.propCond && !st.wordCond) return 0;
    uint32_t count = 0;
    if (!zlrec::readU32(file, count) || !skipBytes(file, 8)) return 0;
    // The record bodies are read straight from the buffer, which only a file held in memory can
    // offer.
    auto* view = dynamic_cast<BytesFile*>(file);
    if (!view) return 0;
    EntRecordWalk walk(file, file->GetLength(), revision, false);
    // The stored count ends the walk as well, so bytes behind the block's last record are not
    // taken for records.
    for (uint32_t k = 0; k < count && walk.next(); ++k) {
        const int r = testRecord(st, walk.type(), view->data() + walk.bodyPos(), walk.length(), revision, false);
        if (r < 0) return 0;
        if (r > 0) return (st.wordCond && st.allFound ? 2 : 0) + (st.propHit ? 1 : 0);
    }
    return 0;
}

// Conditions are checked from the cheapest to the dearest, and the first one that fails ends the
// test. All header conditions must hold; the entities are read only when words or properties are
// asked for.
int CorFileSearch::HitTestSearchFile(plat::CFile* file, int symbolFile) {
    if (!IsValid()) return 1;
    try {
        file->SeekToBegin();
        CZlHead head;
        // The revision must be known before the attributes are read, since their reader needs it.
        if (!head.m_tag.ckRead(file) || !head.ckRead_Revision(file)) return 0;
        const int rev = head.m_iRevFile;
        CZlFileAtt att;
        if (!att.ckRead(file, rev, &head)) return 0;
        const QString* attText[3] = {nullptr, nullptr, nullptr};
        const QString project = QString::fromUtf16(att.m_szProject), name = QString::fromUtf16(att.m_szName),
                      comment = QString::fromUtf16(att.m_szComment);
        attText[0] = &project, attText[1] = &name, attText[2] = &comment;
        static constexpr uint32_t kAttBits[3] = {kProject, kDrawName, kComment};
        for (int i = 0; i < 3; ++i) {
            // m_names[0] is the file name pattern, so the three header texts begin at index 1.
            if ((m_bits & kAttBits[i]) && !m_names[i + 1].isEmpty() && !FindWord(m_names[i + 1], *attText[i])) return 0;
        }
        auto inRange = [](int32_t date, int from, int to) {
            // Brings the stored date to the form SetDate builds: 240305 becomes 1240305, while
            // 991231 stays. Both limits are included in the range, and a limit of zero or below is
            // none.
            if (date / 10000 < 50) date += 1000000;
            return !(from > 0 && from > date) && !(to > 0 && to < date);
        };
        if ((m_bits & kCreated) && !inRange(att.m_iCreated, m_dates[0], m_dates[1])) return 0;
        if ((m_bits & kUpdated) && !inRange(att.m_iUpdated, m_dates[2], m_dates[3])) return 0;
        // The header has met all that was asked, so the entities need not be read.
        if (!(m_bits & (kWordTargets | kProps))) return 1;

        CZlProp drawProps;
        if (!drawProps.ckReadH(file, rev, &head)) return 0;
        ZlFileTag item;
        if (!head.m_tag.ckGetTagItem(CZlTag::TAG_ENTITY, &item) || !head.m_tag.ckSeekTag(file, CZlTag::TAG_ENTITY))
            return 0;
        uint32_t count = 0;
        // Read to step over it; the walk is bounded by the end of the section instead.
        if (!zlrec::readU32(file, count)) return 0;
        // Added in 64 bits and cut to the file's length, so a section length that is too large
        // does not lead the walk past the end.
        const uint64_t end = std::min<uint64_t>(uint64_t(item.m_dwOffset) + item.m_dwLength, file->GetLength());

        WalkState st;
        startState(st);
        st.symbolFile = symbolFile != 0;
        if (st.propCond) {
            QStringList names, values;
            for (int i = 0; i < drawProps.ckGetCn(); ++i) {
                QString n, v;
                drawProps.ckGetItem(i, n, v);
                names << n;
                values << v;
            }
            // The drawing's own properties count the same as those of an entity.
            if (CompareProp(names, values)) st.propHit = true;
        }
        if (!st.propCond && !st.wordCond) return 0;
        EntRecordWalk walk(file, end, rev);
        for (; walk.next(); ++st.index) {
            const BYTE* body = walk.body();
            if (!body) return 0;
            // In a symbol file, a symbol standing first is not searched for words; its properties
            // still count.
            const bool firstSymbol = st.symbolFile && st.index == 0 && walk.type() == kTypeSymbol;
            const int r = testRecord(st, walk.type(), body, walk.length(), rev, firstSymbol);
            // An unreadable record (-1) ends the test as no hit, just as running out of records
            // does.
            if (r != 0) return r > 0 ? 1 : 0;
        }
        // A chunk that cannot be had or does not unpack: this file is no hit.
        return 0;
    } catch (const plat::CException&) {
        // A damaged file is only no hit, so the search goes on with the next candidate.
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Adds the matching candidates to results, spelled as they were given, and does not empty the list
// first. The conditions are converted for the run and put back at the end, so the object can be
// searched with again.
void CorFileSearch::Search(const QStringList& candidates, QStringList& results) {
    // A program without a GUI application has no cursor to change. The override is a stack in Qt,
    // so it must be restored once for each time it was set.
    const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Called for its effect on m_bits: an empty date range must be gone before readFiles is worked
    // out, or files would be opened for nothing.
    IsValid();
    // The original name pattern is also what ZilMatchFileName gets below, since it does its own
    // conversion.
    const QString keptNames[4] = {m_names[0], m_names[1], m_names[2], m_names[3]};
    const QStringList keptWords = m_words;
    auto prep = [this](QString& s) {
        if (m_bits & kOptWidth) s = halfWidth(s);
        if (m_bits & kOptCase) muStrMakeUpper(s);
    };
    for (QString& s : m_names) prep(s);
    for (QString& s : m_words) prep(s);
    // With the file name as the only condition no file is opened.
    const bool readFiles = (m_bits & 0xFFFF & ~uint32_t(kFileName)) != 0;
    for (const QString& c : candidates) {
        const QFileInfo info(QDir::current(), c);
        // Folders and names that no longer exist are passed over without a message.
        if (!info.isFile()) continue;
        if ((m_bits & kFileName) &&
            !ZilMatchFileName(c, keptNames[0], (m_bits & kOptCase) ? 1 : 0, (m_bits & kOptWidth) ? 1 : 0))
            continue;
        if (readFiles) {
            plat::CFile file;
            if (!file.Open(info.absoluteFilePath(), plat::CFile::modeRead | plat::CFile::shareDenyNone)) continue;
            // The length test asks for at least one character in front of the extension.
            const bool symbol = c.size() > 4 && (c.endsWith(QStringLiteral(".syd"), Qt::CaseInsensitive) ||
                                                 c.endsWith(QStringLiteral(".syw"), Qt::CaseInsensitive));
            if (!HitTestSearchFile(&file, symbol ? 1 : 0)) continue;
        }
        results << c;
    }
    for (int i = 0; i < 4; ++i) m_names[i] = keptNames[i];
    m_words = keptWords;
    if (cursor) QGuiApplication::restoreOverrideCursor();
}
