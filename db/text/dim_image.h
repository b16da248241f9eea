/*
 * Copies dimension values to and from a byte buffer through a pointer that moves on with each
 * call. The image holds no tags or lengths, so a Reader must take the values in the order in which
 * the Writer put them. The caller owns the buffer and must make it large enough: two points and a
 * word take 36 bytes.
 */
#pragma once
// Little-endian images of the dimension records: doubles, points and 32-bit words in turn.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <cstdint>
#include <cstring>

namespace dimimage {

class Writer {
public:
    explicit Writer(BYTE* out) : m_p(out) {}
    Writer& d(double v) {
        // memcpy allows an unaligned address, as a double has after a single i32.
        std::memcpy(m_p, &v, 8);
        m_p += 8;
        return *this;
    }
    Writer& pt(const tagDVT2D& v) { return d(v.x).d(v.y); }
    Writer& pts(const tagDVT2D* v, int n) {
        for (int i = 0; i < n; ++i)
            pt(v[i]);
        return *this;
    }
    Writer& i32(int32_t v) {
        std::memcpy(m_p, &v, 4);
        m_p += 4;
        return *this;
    }

private:
    BYTE* m_p;
};

class Reader {
public:
    explicit Reader(const BYTE* in) : m_p(in) {}
    Reader& d(double& v) {
        std::memcpy(&v, m_p, 8);
        m_p += 8;
        return *this;
    }
    Reader& pt(tagDVT2D& v) { return d(v.x).d(v.y); }
    Reader& pts(tagDVT2D* v, int n) {
        for (int i = 0; i < n; ++i)
            pt(v[i]);
        return *this;
    }
    Reader& i32(int32_t& v) {
        std::memcpy(&v, m_p, 4);
        m_p += 4;
        return *this;
    }

private:
    const BYTE* m_p;
};

} // namespace dimimage
