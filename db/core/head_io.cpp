#include "db/core/head_io.h"

#include "db/core/str_field.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

bool CZlHeadIn::take(void* out, UINT n) {
    if (!m_ok) {
        std::memset(out, 0, n);
        return false;
    }
    if (m_file->Read(out, n) != n) {
        std::memset(out, 0, n);
        m_ok = false;
    }
    return m_ok;
}

BYTE CZlHeadIn::u8() {
    BYTE b = 0;
    take(&b, 1);
    return b;
}

WORD CZlHeadIn::u16() {
    BYTE b[2];
    take(b, 2);
    return plat::getLE16(b);
}

DWORD CZlHeadIn::u32() {
    BYTE b[4];
    take(b, 4);
    return plat::getLE32(b);
}

double CZlHeadIn::f64() {
    BYTE b[8];
    take(b, 8);
    return plat::getLEDouble(b);
}

double CZlHeadIn::f64Or(double def) {
    const double v = f64();
    return std::isfinite(v) ? v : def;
}

void CZlHeadIn::raw(void* out, UINT n) {
    if (n) take(out, n);
}

void CZlHeadIn::units(char16_t* out, UINT n) {
    if (!n) return;
    std::vector<BYTE> b(size_t(n) * 2);
    take(b.data(), UINT(b.size()));
    for (UINT i = 0; i < n; ++i) out[i] = char16_t(plat::getLE16(&b[size_t(i) * 2]));
}

uint64_t CZlHeadIn::left() const {
    const uint64_t len = m_file->GetLength();
    const uint64_t pos = m_file->GetPosition();
    return len > pos ? len - pos : 0;
}

void CZlHeadIn::skip(uint64_t n) {
    if (!m_ok) return;
    if (n > left()) {
        m_ok = false;
        return;
    }
    if (n) m_file->Seek(int64_t(n), plat::CFile::current);
}

void CZlHeadIn::colour(MCOLOR& out, int revision) {
    if (m_ok && !ohReadColor(m_file, out, revision)) m_ok = false;
}

void CZlHeadOut::u16(WORD v) {
    BYTE b[2];
    plat::putLE16(b, v);
    m_mem.Write(b, 2);
}

void CZlHeadOut::u32(DWORD v) {
    BYTE b[4];
    plat::putLE32(b, v);
    m_mem.Write(b, 4);
}

void CZlHeadOut::f64(double v) {
    BYTE b[8];
    plat::putLEDouble(b, v);
    m_mem.Write(b, 8);
}

void CZlHeadOut::zeros(UINT n) {
    if (!n) return;
    const std::vector<BYTE> z(n, 0);
    m_mem.Write(z.data(), n);
}

void CZlHeadOut::units(const char16_t* data, UINT n) {
    if (!n) return;
    std::vector<BYTE> b(size_t(n) * 2);
    for (UINT i = 0; i < n; ++i) plat::putLE16(&b[size_t(i) * 2], data[i]);
    m_mem.Write(b.data(), UINT(b.size()));
}

void CZlHeadOut::put(plat::CFile* file) {
    const UINT n = size();
    if (n) file->Write(m_mem.data(), n);
    m_mem.SetLength(0);
    m_mem.SeekToBegin();
}

void CZlHeadOut::writeSec(plat::CFile* file, WORD id) {
    BYTE head[6];
    plat::putLE16(head, id);
    plat::putLE32(head + 2, size());
    file->Write(head, 6);
    put(file);
}

namespace zlhead {

int sjisCut(const char* s, int len, int n) {
    if (len <= n) return std::max(len, 0);
    int k = 0;
    while (k < n) {
        const int step = plat::isDbcsLeadByte(uint8_t(s[k])) ? 2 : 1;
        if (k + step > n) break;
        k += step;
    }
    return k;
}

void putSjisField(CZlHeadOut& out, QStringView text, UINT n) {
    if (!n) return;
    const QByteArray b = plat::fromUnicode(text);
    const int keep = sjisCut(b.constData(), int(b.size()), int(n) - 1);
    out.raw(b.constData(), UINT(keep));
    out.zeros(n - UINT(keep));
}

QString sjisFieldText(const char* field, UINT n, int max) {
    const QString t = plat::toUnicode(QByteArrayView(field, qstrnlen(field, n)));
    return t.left(max);
}

void putUnits(char16_t* buf, int cap, QStringView text) {
    if (cap <= 0) return;
    const int n = int(std::min<qsizetype>(text.size(), cap - 1));
    if (n > 0) std::memcpy(buf, text.utf16(), sizeof(char16_t) * size_t(n));
    std::fill(buf + n, buf + cap, u'\0');
}

QString unitsText(const char16_t* buf, int cap) {
    return QString::fromUtf16(buf, std::find(buf, buf + cap, u'\0') - buf);
}

bool readOldFraction(CZlHeadIn& in, QByteArray& out) {
    QByteArray parts[2];
    for (QByteArray& part : parts) {
        const WORD len = in.u16();
        if (!in.ok() || len > in.left()) {
            in.fail();
            return false;
        }
        part.resize(len);
        in.raw(part.data(), len);
    }
    out = parts[0];
    if (!parts[1].isEmpty()) out += '/' + parts[1];
    return in.ok();
}

void putHeadStr16(plat::CFile* file, const char16_t* buf, int max, int revision) {
    QString t = unitsText(buf, max);
    if (revision < 20)
        while (!t.isEmpty() && plat::fromUnicode(t).size() > max) t.chop(t.size() >= 2 && t.back().isLowSurrogate() ? 2 : 1);
    _muWriteStrStd16(file, reinterpret_cast<const char16_t*>(t.utf16()), max, revision);
}

} // namespace zlhead
