/*
 * Converts drawing coordinates, colours and texts into rows of seven 32-bit words and spools them,
 * one work file per column, until closing joins them behind the head. An object is filled through
 * SetParam, which converts with the rate and origin held in the COvpEnv, and then writes itself
 * back through that same environment. So rate and origin must be set before objects are filled,
 * and the file opened and the head written before it is closed. A value that does not fit refuses
 * only its object, while a failed write spoils the whole output.
 */
#include "db/draw/ovp.h"

#include "db/draw/mcolor.h"
#include "db/geom/vec_angle.h"
#include "platform/atomic_file.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <cstring>

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// trunc(v) as a 32-bit word; false for NaN or a value outside the range.
bool toWord(double v, int& out) {
    // Written as a negated test because every comparison with NaN is false. The lower bound is one
    // past the smallest int since truncation goes towards zero: -2147483648.5 still gives
    // -2147483648.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    out = int(std::trunc(v));
    return true;
}

const int kColorCode[16] = {7, 2, 4, 6, 1, 3, 5, 8, 10, 12, 14, 9, 11, 13, 7, 8};
// Indexed by line type 0 to 14; GetOvpLType gives 0 for a number outside the table.
const int kLTypeCode[15] = {0, 3, 3, 4, 5, 2, 4, 5, 0, 0, 0, 0, 0, 0, 0};
const int kOrgCode[11] = {0, 0, 4, 8, 1, 5, 9, 2, 6, 10, 0};

int colorCodeOfBasic(int basic) {
    // Indices 16 to 23 fold onto 8 to 15, so 20 becomes 12 and yields code 11; whatever is still
    // out of range takes entry 0, code 7.
    if (basic > 15) basic -= 8;
    if (basic < 0 || basic > 15) basic = 0;
    return kColorCode[basic];
}

// A pitch read from the option file: 0.1 for an empty, unreadable or non-positive value.
double readPitch(const QString& file, const char16_t* key) {
    const QString text = plat::iniReadString(file, QStringLiteral("OVPCNV"), QString::fromUtf16(key),
                                             QStringLiteral("0.1"))
                             .left(80)
                             .trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    return (ok && v > 0.0 && std::isfinite(v)) ? v : 0.1;
}

} // namespace

// Two lead bytes' worth of trail positions share one formula: 0x8140 gives 0x2121, and 0x889F
// gives 0x3021 because its trail byte lies in the upper half.
unsigned _kSjisToJis(unsigned sjis) {
    unsigned c1 = (sjis >> 8) & 0xFF;
    unsigned c2 = sjis & 0xFF;
    if (!_kIsSjisLead(BYTE(c1)) || c2 < 0x40 || c2 == 0x7F || c2 > 0xFC) return 0;
    c1 = (c1 - (c1 < 0xA0 ? 0x71u : 0xB1u)) * 2 + 1;
    // 0x7F is not a valid trail byte, so the values above it close up by one to make the range
    // continuous before it is split at 0x9E.
    if (c2 > 0x7F) --c2;
    if (c2 >= 0x9E) {
        c2 -= 0x7D;
        // The upper half of the trail range belongs to the next, even row.
        ++c1;
    } else {
        c2 -= 0x1F;
    }
    return (c1 << 8) | c2;
}

// ---------------------------------------------------------------- the writer

COvpEnv::COvpEnv() = default;

COvpEnv::~COvpEnv() { closeWork(); }

void COvpEnv::log(const char* text) const {
    if (m_pLog) std::fputs(text, m_pLog);
}

int COvpEnv::ReadOptFile(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isFile()) return 0;
    log("Option File Analize Start\n");
    // The pen table is built only for PRINTMODE 1; any other value leaves a table from an earlier
    // call in place.
    if (int(plat::iniReadInt(path, QStringLiteral("OVPENV"), QStringLiteral("PRINTMODE"), 0)) == 1) {
        auto table = std::make_unique<std::array<int, 7>>();
        for (int n = 1; n <= 7; ++n) {
            // -1 stands for a missing key and becomes code 7; pen n is stored at index n - 1.
            const int v = int(plat::iniReadInt(path, QStringLiteral("OVPCNV"), QStringLiteral("PENCOLOR%1").arg(n), -1));
            (*table)[size_t(n - 1)] = v == -1 ? 7 : v;
        }
        m_pnPenColor = std::move(table);
    }
    m_dRasterPitch = readPitch(path, u"RASTERPITCH");
    m_dPaintPitch = readPitch(path, u"PAINTPITCH");
    log("Option File Analize End\n");
    return 1;
}

int COvpEnv::OpenOvpFile(const QString& path) {
    log("Open OVP File Start\n");
    if (path.isEmpty()) {
        log("Output File Path is NULL\n");
        return 0;
    }
    // A file still open from an earlier call is discarded, not committed, and the failure flag and
    // refusal count start afresh.
    closeWork();
    m_bFailed = false;
    m_nRefused = 0;
    auto out = std::make_unique<plat::AtomicFile>(path);
    if (!out->open(QIODevice::WriteOnly)) {
        log("Open OVP File Error\n");
        return 0;
    }
    const QString dir = plat::privateTempDir();
    for (size_t i = 0; i < m_work.size(); ++i) {
        auto f = std::make_unique<QTemporaryFile>(dir.isEmpty() ? QString() : dir + QStringLiteral("/ovpwk%1_XXXXXX").arg(i + 1));
        if (dir.isEmpty() || !f->open()) {
            log("Work File Open Error\n");
            // Removes the work files already stored by earlier turns of the loop. The output is
            // still a local here, so it needs its own cancel.
            closeWork();
            out->cancelWriting();
            return 0;
        }
        m_work[i] = std::move(f);
    }
    // Set last, so a non-null m_pcOut implies that all seven work files exist; WriteWord relies on
    // this when it dereferences them.
    m_pcOut = std::move(out);
    log("Open OVP File End\n");
    return 1;
}

void COvpEnv::closeWork() {
    for (auto& f : m_work) f.reset(); // a QTemporaryFile removes its file
    if (m_pcOut) {
        m_pcOut->cancelWriting();
        m_pcOut.reset();
    }
}

// Copies the columns in order 0 to 6 behind whatever WriteOut has put in the output. Any earlier
// failed write, or a failure while copying, cancels the output instead of committing it; the work
// files go either way.
int COvpEnv::CloseOvpFile() {
    if (!m_pcOut) return 0;
    log("OVP File Close Start\n");
    bool ok = !m_bFailed;
    std::vector<char> buf(4096);
    for (auto& f : m_work) {
        if (!ok) break;
        if (!f->flush() || !f->seek(0)) {
            ok = false;
            break;
        }
        for (;;) {
            const qint64 n = f->read(buf.data(), qint64(buf.size()));
            if (n < 0) {
                ok = false;
                break;
            }
            if (n > 0 && m_pcOut->write(buf.data(), n) != n) {
                ok = false;
                break;
            }
            // A short read, including one of zero bytes, means the end of this column.
            if (n < qint64(buf.size())) break;
        }
    }
    if (ok) ok = m_pcOut->commit();
    else m_pcOut->cancelWriting();
    m_pcOut.reset();
    for (auto& f : m_work) f.reset();
    log("OVP File Close End\n");
    return ok ? 1 : 0;
}

// The failure flag is sticky: after one failed write all further writes return 0 and CloseOvpFile
// cancels the output.
int COvpEnv::WriteOut(const void* data, int size) {
    if (!m_pcOut || m_bFailed) return 0;
    if (m_pcOut->write(static_cast<const char*>(data), size) != size) m_bFailed = true;
    return m_bFailed ? 0 : 1;
}

int COvpEnv::WriteWord(int column, int32_t word) {
    if (!m_pcOut || m_bFailed || column < 0 || column > 6) return 0;
    // Split by shifts so the word is stored low byte first whatever the byte order of the machine.
    unsigned char b[4] = {BYTE(word), BYTE(word >> 8), BYTE(word >> 16), BYTE(word >> 24)};
    if (m_work[size_t(column)]->write(reinterpret_cast<const char*>(b), 4) != 4) m_bFailed = true;
    return m_bFailed ? 0 : 1;
}

// The origin is added before scaling, and y changes sign. With rate 1000000 and origin 0, the
// point (1.5, 2) becomes (1500000, -2000000). When x does not fit, y is left untouched, so callers
// preset both to 0.
int COvpEnv::CvCoodPiw2Ovp(const tagDVT2D& p, int& x, int& y) const {
    return (toWord((m_dOrgX + p.x) * m_dRate, x) && toWord((p.y + m_dOrgY) * -1.0 * m_dRate, y)) ? 1 : 0;
}

int COvpEnv::CvLenPiw2Ovp(double len, int& out) const { return toWord(m_dRate * len, out) ? 1 : 0; }

int COvpEnv::GetOvpColor(COLORREF colour, int pen) const {
    // The pen table, when loaded, overrides the colour for pens 1 to 7; other pens fall through to
    // the colour itself.
    if (m_pnPenColor && pen >= 1 && pen <= 7) return (*m_pnPenColor)[size_t(pen - 1)];
    MCOLOR c;
    c.m_wIndex = 1;
    c.m_dwRgb = (colour & 0xFFFFFF) | 0x1000000;
    return colorCodeOfBasic(c.Index(1));
}

int COvpEnv::GetOvpColorIndex(int index, int pen) const {
    if (m_pnPenColor && pen >= 1 && pen <= 7) return (*m_pnPenColor)[size_t(pen - 1)];
    return colorCodeOfBasic(MCOLOR(index).Index(1));
}

int COvpEnv::GetOvpLType(int ltype) { return (ltype >= 0 && ltype <= 14) ? kLTypeCode[ltype] : 0; }

// ---------------------------------------------------------------- head and records

COvpHead::COvpHead() {
    const double five = 5.0, scale = 1e-6, two = 200.0;
    std::memcpy(&m_by[0], &five, 8);
    std::memcpy(&m_by[8], &scale, 8);
    for (int i = 0; i < 8; ++i) {
        const int32_t m = -1;
        std::memcpy(&m_by[size_t(400 + 4 * i)], &m, 4);
    }
    std::memcpy(&m_by[472], &two, 8);
}

void COvpHead::SetScale(double scale) { std::memcpy(&m_by[8], &scale, 8); }

int COvpHead::OvpWrite(COvpEnv* env) const { return env ? env->WriteOut(m_by.data(), int(m_by.size())) : 0; }

// Stops at the first failed word, which can leave the columns of unequal length; the sticky
// failure flag then keeps such a file from being committed.
int COvpObject::writeRow(COvpEnv* env, const int32_t* row) {
    for (int i = 0; i < 7; ++i)
        if (!env->WriteWord(i, row[i])) return 0;
    return 1;
}

int COvpObject::OvpWrite(COvpEnv* env) {
    if (!env) return 0;
    // A refused object is counted and writes no row at all, so the columns stay aligned and later
    // objects can still be written.
    if (m_bRefused) {
        env->AddRefused();
        return 0;
    }
    return writeRow(env, m_w);
}

int COvpLine::SetParam(COvpEnv* env, const tagDVT2D& p1, const tagDVT2D& p2) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The conversions stop at the first that fails; coordinates not reached stay 0, and the flag
    // keeps the row from being written.
    m_bRefused = !(env && env->CvCoodPiw2Ovp(p1, x1, y1) && env->CvCoodPiw2Ovp(p2, x2, y2));
    m_w[3] = x1;
    m_w[4] = y1;
    m_w[5] = x2;
    m_w[6] = y2;
    return m_bRefused ? 0 : 1;
}

COvpArcCirc::COvpArcCirc() {
    SetObjectType(3);
    m_w2[0] = 0xFE00;
}

int COvpArcCirc::SetParam(COvpEnv* env, const tagDVT2D& c, double r, int isArc, const tagDVT2D* p1,
                          const tagDVT2D* p2) {
    int x = 0, y = 0, rr = 0;
    m_bRefused = !(env && env->CvCoodPiw2Ovp(c, x, y) && env->CvLenPiw2Ovp(r, rr));
    m_w[3] = x;
    m_w[4] = y;
    m_w[5] = rr;
    m_w[6] = 0;
    if (isArc && p1 && p2) {
        // Angles are stored in millionths of a degree, so a quarter turn is 90000000. Without both
        // end points the object is a full circle, 0 to 360000000, even if isArc is set.
        m_w2[5] = int32_t(std::trunc(_kGetAngleLine2P(c, *p1) * kRadToDeg * 1000000.0));
        m_w2[6] = int32_t(std::trunc(_kGetAngleLine2P(c, *p2) * kRadToDeg * 1000000.0));
    } else {
        m_w2[5] = 0;
        m_w2[6] = 360000000;
    }
    return m_bRefused ? 0 : 1;
}

int COvpArcCirc::OvpWrite(COvpEnv* env) {
    if (!COvpObject::OvpWrite(env)) return 0;
    return writeRow(env, m_w2);
}

COvpText::COvpText() { m_w2[0] = 0xFE00; }

int COvpText::SetParam(COvpEnv* env, const tagDVT2D& pos) {
    int x = 0, y = 0;
    m_bRefused = !(env && env->CvCoodPiw2Ovp(pos, x, y));
    m_w[3] = x;
    m_w[4] = y;
    return m_bRefused ? 0 : 1;
}

// Must follow SetParam, which assigns the refusal flag anew; this method only ever sets it. Angles
// are in millionths of a degree and the slant is stored as its complement to 90, so 15 degrees
// gives 75000000.
int COvpText::SetParamText(COvpEnv* env, double width, double height, double spacing, double angleDeg,
                           double slantDeg) {
    int w = 0, h = 0, s = 0, a = 0, sl = 0;
    const bool ok = env && env->CvLenPiw2Ovp(width, w) && env->CvLenPiw2Ovp(height, h) &&
                    env->CvLenPiw2Ovp(spacing, s) && toWord(angleDeg * 1000000.0, a) &&
                    toWord((90.0 - slantDeg) * 1000000.0, sl);
    if (!ok) m_bRefused = true;
    m_w2[1] = w;
    m_w2[2] = h;
    m_w2[3] = s;
    m_w2[4] = a;
    m_w2[5] = sl;
    return ok ? 1 : 0;
}

void COvpText::SetOrgFlg(int placement) { m_w2[6] = (placement >= 0 && placement <= 10) ? kOrgCode[placement] : 0; }

// A section row holds the marker 0xFE00 in word 0 and up to six character codes in words 1 to 6;
// unused words stay 0.
void COvpText::AddNewSection() {
    std::array<int32_t, 7> row{};
    row[0] = 0xFE00;
    m_rows.push_back(row);
    m_nLast = 0;
}

void COvpText::SetChar(int code) {
    if (m_rows.empty() || m_nLast == 6) AddNewSection();
    m_rows.back()[size_t(1 + m_nLast++)] = code;
}

int COvpText::SetTotalLength() {
    if (m_rows.empty()) return 0;
    // Every section but the last is full: eight characters make two rows with m_nLast at 2, so 2 +
    // 6 * 1 = 8. It must run after the last SetChar, as finish does.
    m_w[5] = int32_t(m_nLast + 6 * (int(m_rows.size()) - 1));
    return 1;
}

// Copies both fixed rows and the refusal flag but not the character sections, so a copy made from
// the template starts without text.
void COvpText::Dup(COvpText& other) const {
    std::memcpy(other.m_w, m_w, sizeof m_w);
    std::memcpy(other.m_w2, m_w2, sizeof m_w2);
    other.m_bRefused = m_bRefused;
}

void COvpText::SetHalfWidth() {
    // Works on the already converted width, so it must follow SetParamText, and each call halves
    // again.
    if (GetObjectType() == 5) m_w2[1] /= 2;
}

int COvpText::OvpWrite(COvpEnv* env) {
    if (!COvpObject::OvpWrite(env)) return 0;
    if (!writeRow(env, m_w2)) return 0;
    for (const auto& row : m_rows)
        if (!writeRow(env, row.data())) return 0;
    return 1;
}

// ---------------------------------------------------------------- texts

COvpTextArray::COvpTextArray() : m_pcTemplate(std::make_unique<COvpText>()) { m_font.m_dClipRatio = 1.0; }

COvpTextArray::~COvpTextArray() { ClearText(); }

void COvpTextArray::ClearText() {
    m_pcCur.reset();
    m_done.clear();
}

// Fixes the length of the current run and moves it to the finished list; the moved pointer is null
// afterwards, which tells SetText to start a new object.
void COvpTextArray::finish() {
    if (!m_pcCur) return;
    m_pcCur->SetTotalLength();
    m_done.push_back(std::move(m_pcCur));
}

void COvpTextArray::CreateNewObject(COvpEnv* env, int kind, double a, double v) {
    auto t = std::make_unique<COvpText>();
    m_pcTemplate->Dup(*t);
    t->SetObjectType(kind);
    const tagDVT2D d = m_font.m_vtDir;
    // The offset a runs along the text direction and v at right angles, clockwise from it. For
    // direction (1, 0), a = 10 and v = 5 give (x + 10, y - 5), the next lines lying below in the
    // y-up drawing.
    const tagDVT2D pos{m_vtPos.x + a * d.x + v * d.y, m_vtPos.y + a * d.y - v * d.x};
    t->SetParam(env, pos);
    double angle = std::atan2(d.y, d.x);
    // atan2 returns negative angles for directions pointing down; they are turned into 0 to 360
    // degrees, so (0, -1) gives 270.
    if (angle < 0.0) angle += 2.0 * M_PI;
    t->SetParamText(env, kind == 5 ? m_font.m_dWidth * 0.5 : m_font.m_dWidth, m_font.m_dHeight, m_font.m_dCharPitch,
                    angle * kRadToDeg, m_font.m_dSlant * kRadToDeg);
    t->SetOrgFlg(3);
    m_pcCur = std::move(t);
}

// Appends to the finished list, so several calls may precede one OvpWrite. A run ends where the
// character kind changes or a line breaks, since each object has one kind, one width and one start
// position.
void COvpTextArray::SetText(COvpEnv* env, const QByteArray& sjis) {
    const int n = int(sjis.size());
    if (n == 0) return;
    const auto* b = reinterpret_cast<const BYTE*>(sjis.constData());
    double a = 0.0, v = 0.0;
    for (int i = 0; i < n;) {
        const BYTE c = b[i];
        // Byte 28 opens a two-byte control: with 'n' it starts a new line, with anything else both
        // bytes are skipped. A break with no run open stores an object of kind 6 without
        // characters.
        if (c == 28) {
            if (i + 1 < n && b[i + 1] == 'n') {
                v += m_font.m_dHeight + m_font.m_dLinePitch;
                a = 0.0;
                if (!m_pcCur) CreateNewObject(env, 6, a, v);
                finish();
            }
            i += 2;
            continue;
        }
        // A lead byte at the very end has no partner and is taken as a one-byte character.
        if (_kIsSjisLead(c) && i + 1 < n) {
            if (m_pcCur && m_pcCur->GetObjectType() == 5) finish();
            if (!m_pcCur) CreateNewObject(env, 6, a, v);
            m_pcCur->SetChar(int(_kSjisToJis((unsigned(c) << 8) | b[i + 1])));
            a += m_font.m_dWidth;
            i += 2;
        } else {
            if (m_pcCur && m_pcCur->GetObjectType() == 6) finish();
            if (!m_pcCur) CreateNewObject(env, 5, a, v);
            m_pcCur->SetChar(c);
            a += m_font.m_dWidth * 0.5;
            ++i;
        }
        // The pitch follows every character, whatever its kind: with width 4 and pitch 1, a
        // one-byte character advances by 3 and a double-byte one by 5.
        a += m_font.m_dCharPitch;
    }
    finish();
}

int COvpTextArray::OvpWrite(COvpEnv* env) {
    int ok = 1;
    for (auto& t : m_done)
        if (!t->OvpWrite(env)) ok = 0;
    m_done.clear();
    return ok;
}
