#pragma once
// Field-by-field reading and writing of the head section's records: a checked reader whose
// failure sticks, a sub-section builder that writes id, length and data in one piece, and
// the code page 932 text fields of fixed size.

#include "db/draw/mcolor.h"
#include "platform/file.h"
#include "platform/win_types.h"

#include <QString>

#include <cstdint>
#include <numbers>

// Reads little-endian fields from a file. The first short read makes every later read
// return 0 without touching the file; ok() tells whether all reads so far arrived whole.
class CZlHeadIn {
public:
    explicit CZlHeadIn(plat::CFile* file) : m_file(file) {}

    BYTE u8();
    WORD u16();
    SHORT i16() { return SHORT(u16()); }
    DWORD u32();
    int32_t i32() { return int32_t(u32()); }
    double f64();
    // A double that must be finite: a NaN or infinity read takes def.
    double f64Or(double def);
    // n bytes into out (zero-filled when they do not arrive).
    void raw(void* out, UINT n);
    // n UTF-16 units, little-endian.
    void units(char16_t* out, UINT n);
    // Skips n bytes; fails when fewer are left.
    void skip(uint64_t n);
    // A colour in the file form of the revision.
    void colour(MCOLOR& out, int revision);
    // Marks the read failed (a value read whole but rejected).
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }
    // Bytes between the position and the end of the file.
    uint64_t left() const;
    plat::CFile* file() const { return m_file; }

private:
    bool take(void* out, UINT n);
    plat::CFile* m_file;
    bool m_ok = true;
};

// Builds one record in memory; writeSec() writes it to the file as a sub-section (u16 id,
// u32 length, data), so no length has to be patched afterwards.
class CZlHeadOut {
public:
    CZlHeadOut() : m_mem(4096) {}

    void u8(BYTE v) { m_mem.Write(&v, 1); }
    void u16(WORD v);
    void i16(SHORT v) { u16(WORD(v)); }
    void u32(DWORD v);
    void i32(int32_t v) { u32(DWORD(v)); }
    void f64(double v);
    void raw(const void* data, UINT n) {
        if (n) m_mem.Write(data, n);
    }
    void zeros(UINT n);
    // n UTF-16 units, little-endian.
    void units(const char16_t* data, UINT n);
    void colour(const MCOLOR& c, int revision) { ohWriteColor(&m_mem, c, revision); }
    // The builder as a file, for writers that take one.
    plat::CFile* file() { return &m_mem; }
    UINT size() const { return UINT(m_mem.GetLength()); }
    // Writes the data alone, and empties the builder.
    void put(plat::CFile* file);
    // Writes the sub-section header and the data, and empties the builder.
    void writeSec(plat::CFile* file, WORD id);

private:
    plat::CMemFile m_mem;
};

namespace zlhead {

// The head's sub-section ids.
enum : WORD {
    SEC_FILEATT = 0, SEC_PICINFO = 1, SEC_PROP = 2, SEC_REF = 3, SEC_ENV = 4, SEC_DEF = 5, SEC_PARAM = 6,
    SEC_GRIDREF = 7, SEC_PENPLOT = 8, SEC_ENVEX = 9, SEC_DEFEX = 10, SEC_CVFLAG = 11, SEC_PRNSCALE = 12,
    SEC_PRNSHIFT = 13, SEC_PRNE = 14, SEC_PRNF = 15, SEC_PRNANGLE = 16, SEC_PRNBASE = 17, SEC_DEFFILL = 18,
    SEC_DPENFIT = 19, SEC_SHEET = 20, SEC_DEFPNTR2 = 21, SEC_DEFTOLER = 22, SEC_DEFDIMEX = 23, SEC_LSTYLE = 24,
    SEC_WINFONT = 25, SEC_DEFTEXTEX = 26, SEC_ZILENV = 100
};

// Writes the text as a code page 932 field of n bytes: cut to at most n - 1 bytes, never
// inside a double-byte character, and zero-filled.
void putSjisField(CZlHeadOut& out, QStringView text, UINT n);
// The text of a code page 932 field of n bytes (up to its first zero byte), cut to at most
// max UTF-16 units.
QString sjisFieldText(const char* field, UINT n, int max);
// The number of bytes of s to keep when it must fit in at most n bytes without splitting a
// double-byte character.
int sjisCut(const char* s, int len, int n);
// Copies the text into a zero-terminated UTF-16 buffer of cap units (at most cap - 1 taken)
// and zero-fills the rest.
void putUnits(char16_t* buf, int cap, QStringView text);
// The text of a zero-terminated UTF-16 buffer of cap units (all of it when no zero).
QString unitsText(const char16_t* buf, int cap);
// Radians per degree, for the angles of old-version records.
constexpr double kDeg = std::numbers::pi / 180.0;
// An old colour code of old-version records in the older sixteen-colour numbering: 6 and 7
// are the basic colours 1 and 8, the others move up by 2.
inline int oldColourCode(int c) { return c == 6 ? 1 : c == 7 ? 8 : c + 2; }
// A fraction text of old-version records: a u16-counted numerator and denominator, joined by
// "/" when the denominator is not empty. False (in failed) when the file ends early.
bool readOldFraction(CZlHeadIn& in, QByteArray& out);

// Writes a head text as a Std16 field of at most max characters; below revision 20 the text
// is first cut so that its Shift-JIS form fits max bytes, which is all the readers take.
void putHeadStr16(plat::CFile* file, const char16_t* buf, int max, int revision);

} // namespace zlhead
