/*
 * Writes lines, circles and arcs as an IGES file of fixed 80-column records. Each entity yields
 * two directory lines and one or more parameter lines that point at each other by sequence number.
 * The directory has to come first in the file, so ckWrite sends it straight to the output while
 * the parameter lines collect in a work file, which is appended after the last entity. The
 * terminate line then repeats the line count of each section.
 */
#include "cmd/pages/iges_writer.h"

#include "db/core/arc.h"
#include "db/core/circ.h"
#include "db/core/entity.h"
#include "db/core/line.h"
#include "platform/atomic_file.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDataCols = 72;
// Parameter lines give up 8 of the 72 data columns to the number of their directory line.
constexpr int kParamCols = 64;

// Columns 73-80: the section letter and the sequence number in 7 columns.
QByteArray sequence(char letter, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%7d", letter, n);
    return QByteArray(buf);
}

// Right-aligned in 8 columns; nine such fields fill the 72 data columns of a directory line.
QByteArray field(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%8d", n);
    return QByteArray(buf);
}

QByteArray padded(QByteArray text, int cols) {
    if (text.size() < cols) text.append(QByteArray(cols - text.size(), ' '));
    return text;
}

struct Param {
    QByteArray text;
    bool hollerith;
};

} // namespace

// Colours 4 and 5 change places, since IGES numbers blue 4 and yellow 5; a value outside 1 to 8
// becomes 0, no colour given.
int kIgesColor(int basic) {
    switch (basic) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        return basic;
    case 4:
        return 5;
    case 5:
        return 4;
    default:
        return 0;
    }
}

// Several line types share one IGES font, so the mapping can't be reversed; unlisted types become
// 1, solid.
int kIgesLineFont(int ltype) {
    switch (ltype) {
    case 2:
    case 6:
        return 2;
    case 3:
        return 5;
    case 4:
    case 7:
        return 4;
    case 5:
    case 8:
        return 3;
    default:
        return 1;
    }
}

// False means the entity can't be exported, and ckWrite passes over it. The type code and the
// dynamic_cast must agree before the object is read.
bool kIgesGeomOf(CZlEnt* ent, IgesGeom& out) {
    if (!ent) return false;
    out = IgesGeom();
    switch (ent->ckType()) {
    case 1: {
        auto* l = dynamic_cast<CZlLine*>(ent);
        if (!l) return false;
        out.kind = 0;
        out.x1 = l->vs().x, out.y1 = l->vs().y, out.x2 = l->ve().x, out.y2 = l->ve().y;
        break;
    }
    case 3: {
        auto* c = dynamic_cast<CZlCirc*>(ent);
        if (!c) return false;
        out.kind = 1;
        out.cx = c->vc.x, out.cy = c->vc.y;
        // A full circle is an arc whose start and end coincide, here at the leftmost point: centre
        // (10, 5) with radius 3 gives (7, 5) twice.
        out.x1 = out.x2 = c->vc.x - c->r;
        out.y1 = out.y2 = c->vc.y;
        break;
    }
    case 4: {
        auto* a = dynamic_cast<CZlArc*>(ent);
        if (!a) return false;
        out.kind = 2;
        out.cx = a->vc().x, out.cy = a->vc().y;
        // The file's arcs run counter-clockwise from the first point to the second.
        const tagDVT2D& s = a->dir == 1 ? a->vs() : a->ve();
        const tagDVT2D& e = a->dir == 1 ? a->ve() : a->vs();
        out.x1 = s.x, out.y1 = s.y, out.x2 = e.x, out.y2 = e.y;
        break;
    }
    default:
        return false;
    }
    out.color = kIgesColor(ent->iColor1(1));
    out.font = kIgesLineFont(ent->m_byLType);
    return true;
}

// Reals keep their decimal point, which tells them from integers: 12.5 becomes "12.5" and 3
// becomes "3.". Infinity and NaN are written as zero.
QByteArray kIgesNumber(double v) {
    if (!std::isfinite(v)) v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.8f", v + 0.0);
    QByteArray t(buf);
    while (t.endsWith('0'))
        t.chop(1);
    // A tiny negative such as -0.000000001 rounds to "-0.00000000" and is trimmed to "-0.", so the
    // sign is dropped here.
    if (t == "-0.") t = "0.";
    return t;
}

CKIgesWriter::CKIgesWriter(QString out, QString work, QByteArray path, QDateTime time)
    : m_strOut(std::move(out)), m_strWork(std::move(work)), m_path(std::move(path)), m_time(std::move(time)) {
}

QByteArray CKIgesWriter::ckStartSection() {
    return QByteArray(kDataCols, ' ') + sequence('S', 1) + "\r\n";
}

// Strings are in Hollerith form, the byte count, H and then the text, so a path "a.igs" becomes
// "5Ha.igs". The first two parameters declare the comma and the semicolon as delimiters. The line
// count goes back through lines for the terminate record.
QByteArray CKIgesWriter::ckGlobalSection(const QByteArray& path, const QDateTime& time, int* lines) {
    const QByteArray unknown = "7Hunknown";
    // The pattern always gives 13 characters (6 + 1 + 6), which the fixed "13H" prefix below
    // relies on; a changed format needs a new count.
    const QByteArray stamp = time.toString(QStringLiteral("yyMMdd.HHmmss")).toLatin1();
    const std::vector<Param> params = {
        {"1H,", true},      {"1H;", true},
        {unknown, true},    {QByteArray::number(path.size()) + "H" + path, true},
        {unknown, true},    {unknown, true},
        {"32", false},      {"8", false},
        {"24", false},      {"8", false},
        {"56", false},      {unknown, true},
        {"1.0", false},     {"2", false},
        {"2HMM", true},     {"1", false},
        {".01", false},     {"13H" + stamp, true},
        {"1.D-005", false}, {"10000", false},
        {"", true},         {"", true},
        {"8", false},       {"7", false}};
    QByteArray out, cur;
    int n = 0;
    auto flush = [&] {
        out += padded(cur, kDataCols) + sequence('G', ++n) + "\r\n";
        cur.clear();
    };
    auto add = [&](const QByteArray& token, bool breakable) {
        if (breakable) {
            // A string may break at any column.
            for (char c : token) {
                // Flushing only when another character arrives keeps an exactly full line from
                // being followed by a blank one.
                if (cur.size() == kDataCols) flush();
                cur.append(c);
            }
            return;
        }
        // Numbers and delimiters stay whole: with 70 columns used, "1.0," would reach 74 and so
        // moves to the next line.
        if (!cur.isEmpty() && cur.size() + token.size() > kDataCols) flush();
        cur.append(token);
    };
    for (const Param& p : params) {
        // An empty string parameter takes the other branch and leaves just its comma, meaning the
        // default.
        if (p.hollerith && !p.text.isEmpty()) {
            add(p.text, true);
            add(",", false);
        } else {
            add(p.text + ",", false);
        }
    }
    add(";", false);
    if (!cur.isEmpty()) flush();
    if (lines) *lines = n;
    return out;
}

QByteArray CKIgesWriter::ckDirectoryLines(const IgesGeom& g, int k, int first, int count) {
    const int type = g.kind == 0 ? 110 : 100;
    QByteArray a = field(type) + field(first) + field(0) + field(g.font) + field(1) + field(0) + field(0) +
                   field(0) + "00000000" + sequence('D', 2 * k - 1) + "\r\n";
    QByteArray b = field(type) + field(0) + field(g.color) + field(count) + field(0) + QByteArray(24, ' ') +
                   field(0) + sequence('D', 2 * k) + "\r\n";
    return a + b;
}

// de is the entity's first directory line and seq the number of its first parameter line. The
// number of lines used is returned through lines, so that the caller can advance seq.
QByteArray CKIgesWriter::ckParameterLines(const IgesGeom& g, int de, int seq, int* lines) {
    std::vector<QByteArray> tokens;
    if (g.kind == 0) {
        tokens = {"110",          kIgesNumber(g.x1), kIgesNumber(g.y1),
                  kIgesNumber(0), kIgesNumber(g.x2), kIgesNumber(g.y2),
                  kIgesNumber(0)};
    } else {
        // The leading zero is the height of the arc's plane; centre, start and end follow as plain
        // x, y pairs.
        tokens = {"100",
                  kIgesNumber(0),
                  kIgesNumber(g.cx),
                  kIgesNumber(g.cy),
                  kIgesNumber(g.x1),
                  kIgesNumber(g.y1),
                  kIgesNumber(g.x2),
                  kIgesNumber(g.y2)};
    }
    QByteArray out, cur;
    int n = 0;
    auto flush = [&] {
        out += padded(cur, kParamCols) + field(de) + sequence('P', seq + n) + "\r\n";
        ++n;
        cur.clear();
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
        const QByteArray t = tokens[i] + (i + 1 < tokens.size() ? "," : ";");
        if (!cur.isEmpty() && cur.size() + t.size() > kParamCols) flush();
        cur += t;
    }
    // No test for an empty line is needed: a flush in the loop is always followed by a token.
    flush();
    if (lines) *lines = n;
    return out;
}

// Four 8-column counts and 40 blanks make up the 72 data columns.
QByteArray CKIgesWriter::ckTerminateLine(int s, int g, int d, int p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "S%7dG%7dD%7dP%7d", s, g, d, p);
    return QByteArray(buf) + QByteArray(40, ' ') + sequence('T', 1) + "\r\n";
}

// The output is committed only at the very end, so a stop, an error or an empty result returns
// before that. step is asked before each entity, and false from it stops the export.
int CKIgesWriter::ckWrite(int count, const std::function<CZlEnt*(int)>& entityAt,
                          const std::function<bool(int)>& step) {
    m_nEntities = 0;
    plat::AtomicFile out(m_strOut, 0600);
    if (!out.open(QIODevice::WriteOnly)) return kError;
    QFile work(m_strWork);
    if (!work.open(QIODevice::ReadWrite | QIODevice::Truncate)) return kError;
    work.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Closes and removes the work file on every return from here on. Being declared after work, it
    // is destroyed first, while the file object still exists.
    struct RemoveWork {
        QFile& f;
        ~RemoveWork() {
            f.close();
            f.remove();
        }
    } removeWork{work};

    int gLines = 0;
    const QByteArray global = ckGlobalSection(m_path, m_time, &gLines);
    if (out.write(ckStartSection()) < 0 || out.write(global) < 0) return kError;
    // Both hold the next free number, hence the minus one in the terminate line: three entities
    // leave dSeq at 7 and a directory count of 6.
    int dSeq = 1, pSeq = 1;
    int result = kOk;
    for (int i = 0; i < count; ++i) {
        if (step && !step(i)) {
            result = kStopped;
            break;
        }
        IgesGeom g;
        if (!kIgesGeomOf(entityAt ? entityAt(i) : nullptr, g)) continue;
        // Taken from the entities written, not from i, so skipped ones leave no gap in the
        // numbering.
        const int k = m_nEntities + 1;
        int lines = 0;
        // Built before the directory lines because those record how many parameter lines there
        // are.
        const QByteArray params = ckParameterLines(g, 2 * k - 1, pSeq, &lines);
        if (work.write(params) != params.size()) return kError;
        if (out.write(ckDirectoryLines(g, k, pSeq, lines)) < 0) return kError;
        pSeq += lines;
        dSeq += 2;
        ++m_nEntities;
    }
    // Tested ahead of the stop, so a run stopped before anything was written reports kNothing, not
    // kStopped.
    if (m_nEntities == 0) return kNothing;
    if (result != kOk) return result;
    // The parameter lines after the directory.
    if (!work.seek(0)) return kError;
    while (!work.atEnd()) {
        // Copied in 64 KB pieces so that a large drawing need not fit in memory at once; an empty
        // read before the end counts as an error.
        const QByteArray chunk = work.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) return kError;
    }
    if (out.write(ckTerminateLine(1, gLines, dSeq - 1, pSeq - 1)) < 0) return kError;
    return out.commit() ? kOk : kError;
}
