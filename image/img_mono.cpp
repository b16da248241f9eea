// The monochrome image: run-length coded rows, their code, flips, inversion, quarter turns,
// the scaled row fetch, drawing as segments and the spans of plot output.

#include "image/qn_image.h"
#include "image/img_internal.h"
#include "platform/input_pending.h"
#include "res/zil_res.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Keeps a one-bit picture as separately allocated run-length rows and edits, draws and measures it
// on the runs, unpacking to bits just for the quarter turn. Runs alternate set and clear, starting
// with set; size 0 marks a fully set row and kRowClear a fully clear one, neither with a code
// block. Rows are filled between beginRows and endRows, and m_nMaxLine must follow the code sizes,
// because GetInterpolateBits sizes its scratch buffer from it. Draw and GetOvpCoods both fetch
// their rows there. Rotate merely records an angle, while Rotate90 rebuilds the rows.
inline int monoBit(const uint8_t* bits, int i) { return (bits[i >> 3] >> (7 - (i & 7))) & 1; }

// Length of the run of colour c starting at pixel pos, whole bytes at a time where it can.
int monoRunLength(const uint8_t* bits, int pos, int width, int c) {
    const uint8_t full = c ? 0xFF : 0x00;
    int i = pos;
    while (i < width) {
        // A whole-byte step needs an aligned position and eight pixels left inside the width, so
        // padding bits after the last pixel are not counted.
        if ((i & 7) == 0 && i + 8 <= width) {
            const uint8_t b = bits[i >> 3];
            if (b == full) {
                i += 8;
                continue;
            }
            // The first pixel of another colour in this byte.
            const uint8_t diff = uint8_t(b ^ full);
            // The byte sits in the low end of a 32-bit value, hence the 24 taken off. For c = 1
            // and b = 0xE0, diff is 0x1F with 27 leading zeros, so 3 more pixels belong to the
            // run. diff cannot be 0 here, a value for which the builtin is undefined.
            i += __builtin_clz(unsigned(diff)) - 24;
            break;
        }
        if (monoBit(bits, i) != c) break;
        ++i;
    }
    return std::min(i, width) - pos;
}

// Run lengths of a coded row, in order (set first); -1 when the code is cut inside a run.
int monoParseRuns(const uint8_t* code, uint32_t size, std::vector<int>& runs) {
    runs.clear();
    if (!qnForEachRun(code, size, [&](int len) {
            runs.push_back(len);
            return true;
        }))
        return -1;
    return int(runs.size());
}

// Lengths below 128 take one byte; longer ones take two, high part first with the top bit set: 300
// (0x12C) becomes 0x81 0x2C. len must not exceed 32767, the most that 15 bits hold.
void monoPutRun(std::vector<uint8_t>& out, int len) {
    if (len < 128) {
        out.push_back(uint8_t(len));
    } else {
        out.push_back(uint8_t(0x80 | (len >> 8)));
        out.push_back(uint8_t(len & 0xFF));
    }
}

// Makes a run list start with a set run and end with a clear run again after its colours
// were exchanged or its order reversed: an empty run at an end is dropped, else one is added.
void monoRebalance(std::vector<int>& runs) {
    // A row of 3 set and 7 clear pixels, mirrored, arrives as {7, 3} and leaves as {0, 7, 3, 0};
    // mirrored again, it loses both empty runs and is {3, 7}. Zero runs inside the list stay, as
    // they join the pieces of a split long run.
    if (!runs.empty() && runs.front() == 0) runs.erase(runs.begin());
    else runs.insert(runs.begin(), 0);
    if (!runs.empty() && runs.back() == 0) runs.pop_back();
    else runs.push_back(0);
}

// Escape pressed: the quarter turn's abort test.
int monoRotateAbortTest() { return plat::isCancelInputPending() ? 1 : 0; }

} // namespace

// Returns the number of code bytes, 0 for a fully set row, -1 for a fully clear one and -2 when
// dst is too small. The first two write nothing to dst, so callers must record them as row sizes.
int CqnImgMono::CompressLine(uint8_t* dst, int dstSize, const uint8_t* bits, int width) {
    if (width <= 0) return 0;
    const int first = monoBit(bits, 0);
    const int firstLen = monoRunLength(bits, 0, width, first);
    if (firstLen >= width) return first ? 0 : -1;
    int idx = 0;
    int prev = 0; // the colour before the row counts as clear
    int pos = 0;
    while (pos < width) {
        const int c = monoBit(bits, pos);
        const int len = pos == 0 ? firstLen : monoRunLength(bits, pos, width, c);
        int remaining = len;
        while (remaining > 0) {
            // A run beyond 15 bits is split, with an empty run of the other colour between the
            // pieces to keep the alternation. 40000 set pixels become 32767, 0, 7233, that is FF
            // FF 00 9C 41.
            const int piece = std::min(remaining, 32767);
            // Two pieces of the same colour meet here, either because the row starts clear or
            // because a long run was split.
            if (c == prev) {
                if (idx >= dstSize - 1) return -2;
                dst[idx++] = 0;
            }
            if (piece < 128) {
                if (idx >= dstSize - 1) return -2;
                dst[idx++] = uint8_t(piece);
            } else {
                if (idx + 1 >= dstSize - 1) return -2;
                dst[idx++] = uint8_t(0x80 | (piece >> 8));
                dst[idx++] = uint8_t(piece & 0xFF);
            }
            prev = c;
            remaining -= piece;
        }
        pos += len;
    }
    // A row ending in a set run gets an empty clear run, the closing form that monoRebalance keeps
    // up.
    if (prev == 1) {
        if (idx >= dstSize - 1) return -2;
        dst[idx++] = 0;
    }
    return idx;
}

// Unpacks one row, most significant bit first. Returns the pixels covered by the code, 0 for a row
// without code, or -1 once set runs reach the end of the buffer; bits written before that stay in
// buf.
int CqnImgMono::DecompressLine(uint8_t* buf, int bufSize, const uint8_t* code, int codeSize) {
    if (bufSize <= 0) return 0;
    if (codeSize == 0) {
        std::memset(buf, 0xFF, size_t(bufSize));
        return 0;
    }
    std::memset(buf, 0, size_t(bufSize));
    // 0xFFFF is how Rotate90 passes a clear row; the buffer is already zeroed for it.
    if (codeSize == 0xFFFF || codeSize < 0) return 0;
    int remain = bufSize;
    int64_t pos = 0;
    int total = 0;
    bool set = true;
    int i = 0;
    while (i < codeSize) {
        int len = code[i];
        if (len & 0x80) {
            // A two-byte run cut after its first byte ends the decoding instead of reading past
            // the code.
            if (i + 1 >= codeSize) break;
            len = ((len & 0x7F) << 8) + code[i + 1];
            i += 2;
        } else {
            ++i;
        }
        if (set) {
            int left = len;
            while (left > 0) {
                const int64_t byte = pos >> 3;
                if (byte >= bufSize) return -1;
                const int bit = int(pos & 7);
                const int n = std::min(8 - bit, left);
                // The mask covers n bits from position bit: for bit = 3 and n = 2, 0x1F and the
                // low byte 0xF8 leave 0x18.
                buf[byte] |= uint8_t((0xFF >> bit) & (0xFF << (8 - bit - n)));
                pos += n;
                left -= n;
                if (bit + n == 8 && --remain == 0) return -1;
            }
        } else {
            // Clear runs just move the position, which may pass the buffer; the next set run
            // checks it before writing.
            pos += len;
        }
        total += len;
        set = !set;
    }
    return total;
}

CqnImgMono::CqnImgMono() = default;

CqnImgMono::~CqnImgMono() { FreeAll(); }

// Resolution and rotation angle are left as they are; rows, sizes, dimensions and the run scratch
// go.
void CqnImgMono::FreeAll() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_sizes.clear();
    m_sizes.shrink_to_fit();
    m_bHasTable = false;
    m_nWidth = m_nHeight = 0;
    m_nMaxLine = 0;
    ClearTmpSeg();
}

void CqnImgMono::ClearTmpSeg() {
    m_tmpSeg.clear();
    m_tmpSeg.shrink_to_fit();
}

// Must run after code sizes change. Each run takes at least one byte, so the largest code size
// also bounds the number of runs in a row. Dropping the scratch buffer makes GetInterpolateBits
// allocate it again at the new size.
uint32_t CqnImgMono::CalcMaxLineSize() {
    uint32_t m = 0;
    for (uint32_t s : m_sizes)
        if (s != kRowClear) m = std::max(m, s);
    m_nMaxLine = m;
    ClearTmpSeg();
    return m;
}

// Starts an empty image; the caller then fills each row, through putBitRow or directly as
// LoadMonoRLC does, and finishes with endRows. Until a row is filled its size of 0 reads as fully
// set.
int CqnImgMono::beginRows(unsigned width, unsigned height) {
    FreeAll();
    if (width == 0 || height == 0 || width > kQnMaxMonoSide || height > kQnMaxMonoSide) return 0;
    try {
        m_rows.resize(height);
        m_sizes.assign(height, 0);
        // Alternating pixels cost one byte each plus an empty run at either end, so this leaves
        // ample room for CompressLine.
        m_code.resize(size_t(width) * 8 + 2);
    } catch (const std::bad_alloc&) {
        FreeAll();
        return 0;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_bHasTable = true;
    return 1;
}

// row must be below m_nHeight, as it is not checked. If the block cannot be allocated the old code
// is already gone, so the caller must drop the image as SetFromBits does.
int CqnImgMono::putBitRow(unsigned row, const uint8_t* bits) {
    const int n = CompressLine(m_code.data(), int(m_code.size()), bits, int(m_nWidth));
    if (n == -2) return 0;
    m_rows[row].reset();
    if (n == 0) {
        m_sizes[row] = 0;
    } else if (n == -1) {
        m_sizes[row] = kRowClear;
    } else {
        uint8_t* block = new (std::nothrow) uint8_t[size_t(n)];
        if (!block) return 0;
        std::memcpy(block, m_code.data(), size_t(n));
        m_rows[row].reset(block);
        m_sizes[row] = uint32_t(n);
    }
    return 1;
}

// Until this runs m_nMaxLine is still 0 from FreeAll, too small for fetching coded rows.
void CqnImgMono::endRows() {
    m_code.clear();
    m_code.shrink_to_fit();
    CalcMaxLineSize();
}

int CqnImgMono::SetFromBits(unsigned width, unsigned height, const uint8_t* bits, size_t stride) {
    if (!beginRows(width, height)) return 0;
    for (unsigned r = 0; r < height; ++r) {
        if (!putBitRow(r, bits + r * stride)) {
            FreeAll();
            return 0;
        }
    }
    endRows();
    return 1;
}

// Width of the box around the turned picture. Each term is truncated on its own: 100 by 50 at 45
// degrees gives 35 + 70 = 105.
unsigned CqnImgMono::GetWidth() const {
    const double a = m_dAngle * kQnPi / 180.0;
    return unsigned(std::fabs(std::sin(a)) * m_nHeight) + unsigned(std::fabs(std::cos(a)) * m_nWidth);
}

unsigned CqnImgMono::GetHeight() const {
    const double a = m_dAngle * kQnPi / 180.0;
    return unsigned(std::fabs(std::sin(a)) * m_nWidth) + unsigned(std::fabs(std::cos(a)) * m_nHeight);
}

// Takes coordinates of the stored rows, regardless of the rotation angle, and walks the runs from
// the left, so the cost grows with x. Outside the picture the answer is 0.
int CqnImgMono::_GetPixel(unsigned x, unsigned y) const {
    if (!m_bHasTable || x >= m_nWidth || y >= m_nHeight) return 0;
    const uint32_t size = m_sizes[y];
    if (size == kRowClear) return 0;
    if (size == 0) return 1;
    uint64_t pos = 0;
    bool set = true;
    int found = 0;
    qnForEachRun(m_rows[y].get(), size, [&](int len) {
        // Empty runs cannot match, since x is at or beyond pos whenever a run is tested. Returning
        // false stops the walk.
        if (x < pos + uint64_t(len)) {
            found = set ? 1 : 0;
            return false;
        }
        pos += uint64_t(len);
        set = !set;
        return true;
    });
    return found;
}

// The caller owns the returned image.
CqnImage* CqnImgMono::Dup() {
    auto* img = new (std::nothrow) CqnImgMono;
    if (!img) return nullptr;
    if (!img->Copy(*this)) {
        delete img;
        return nullptr;
    }
    return img;
}

int CqnImgMono::Copy(CqnImage& source) {
    FreeAll();
    // A source that is invalid or of another type leaves this image empty, and the call still
    // reports 1.
    if (!source.IsValid() || source.GetType() != kQnImgMono) return 1;
    auto& src = static_cast<CqnImgMono&>(source);
    if (&src == this) return 1;
    try {
        m_rows.resize(src.m_nHeight);
        m_sizes = src.m_sizes;
        for (unsigned r = 0; r < src.m_nHeight; ++r) {
            const uint32_t s = src.m_sizes[r];
            if (s == 0 || s == kRowClear) continue;
            m_rows[r].reset(new uint8_t[s]);
            std::memcpy(m_rows[r].get(), src.m_rows[r].get(), s);
        }
    } catch (const std::bad_alloc&) {
        FreeAll();
        return 0;
    }
    m_bHasTable = true;
    m_nWidth = src.m_nWidth;
    m_nHeight = src.m_nHeight;
    m_fDpiX = src.m_fDpiX;
    m_fDpiY = src.m_fDpiY;
    m_nMaxLine = src.m_nMaxLine;
    m_dSin = 0.0;
    m_dCos = 1.0;
    if (src.m_dAngle != 0.0) {
        // Rotate takes references, so it gets local values. They are worked out from the angle
        // because m_dSin holds the sine of the negated angle.
        double s = std::sin(src.m_dAngle * kQnPi / 180.0), c = std::cos(src.m_dAngle * kQnPi / 180.0);
        Rotate(s, c);
    }
    return 1;
}

int CqnImgMono::FlipVert() {
    if (!m_bHasTable) return 0;
    // Blocks and sizes must move together. The middle row of an odd height stays put, and
    // m_nMaxLine still holds because the set of sizes is unchanged.
    for (unsigned i = 0; i < m_nHeight / 2; ++i) {
        std::swap(m_rows[i], m_rows[m_nHeight - 1 - i]);
        std::swap(m_sizes[i], m_sizes[m_nHeight - 1 - i]);
    }
    return 1;
}

namespace {

// Rebuilds every coded row of an image from its transformed run list.
template <class Transform>
int monoRebuildRows(std::vector<std::unique_ptr<uint8_t[]>>& rows, std::vector<uint32_t>& sizes,
                    Transform transform) {
    std::vector<int> runs;
    std::vector<uint8_t> out;
    try {
        for (size_t r = 0; r < rows.size(); ++r) {
            const uint32_t s = sizes[r];
            // Rows without code have no runs to transform; a mirror leaves them alike, and Reverse
            // exchanges their markers itself.
            if (s == 0 || s == CqnImgMono::kRowClear) continue;
            // A failure part way leaves the earlier rows transformed; nothing is rolled back.
            if (monoParseRuns(rows[r].get(), s, runs) < 0) return 0;
            transform(runs);
            out.clear();
            for (int len : runs) monoPutRun(out, len);
            if (out.size() != s) rows[r].reset(new uint8_t[out.size()]);
            std::memcpy(rows[r].get(), out.data(), out.size());
            sizes[r] = uint32_t(out.size());
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

} // namespace

int CqnImgMono::FlipHorz() {
    if (!m_bHasTable) return 0;
    const int ok = monoRebuildRows(m_rows, m_sizes, [](std::vector<int>& runs) {
        std::reverse(runs.begin(), runs.end());
        monoRebalance(runs);
    });
    // Added or dropped end runs change code sizes, even when a later row failed.
    CalcMaxLineSize();
    return ok;
}

int CqnImgMono::Reverse() {
    if (!m_bHasTable) return 0;
    for (uint32_t& s : m_sizes) {
        if (s == 0) s = kRowClear;
        else if (s == kRowClear) s = 0;
    }
    // Adding or removing the leading empty run shifts every run to the other colour: {3, 7}
    // becomes {0, 3, 7, 0}.
    const int ok = monoRebuildRows(m_rows, m_sizes, [](std::vector<int>& runs) { monoRebalance(runs); });
    CalcMaxLineSize();
    return ok;
}

int CqnImgMono::Rotate(double& sine, double& cosine) {
    const double a = addAngle(sine, cosine);
    // Tiny angles snap to exact values because Draw compares the sine and cosine with 0 and 1
    // exactly to choose its unturned path.
    if (a < 1e-6) {
        m_dAngle = 0.0;
        m_dSin = 0.0;
        m_dCos = 1.0;
    } else {
        m_dAngle = a;
        m_dSin = std::sin(-a * kQnPi / 180.0);
        m_dCos = std::cos(-a * kQnPi / 180.0);
    }
    return 1;
}

// The row must have code, and out needs room for m_nMaxLine entries.
int CqnImgMono::decodeRuns(unsigned row, int* out) const {
    int n = 0;
    qnForEachRun(m_rows[row].get(), m_sizes[row], [&](int len) {
        out[n++] = len;
        return true;
    });
    return n;
}

// Fetches output row `row` as runs in source pixels; the caller applies the horizontal scale. A
// null result with count 0 means fully set, with -1 fully clear. The returned buffer belongs to
// the image and is overwritten by the next fetch.
const int* CqnImgMono::GetInterpolateBits(int& count, int row, double sx, double sy) {
    count = 0;
    if (!m_bHasTable || m_nHeight == 0 || !(sy > 0.0)) return nullptr;
    const int last = int(m_nHeight) - 1;
    int b = int(row / sy);
    b = std::clamp(b, 0, last);
    // The second source row lies midway to the start of the next output row. At sy = 0.5, row 3
    // gives b = 6 and d = (6 + 8) / 2 = 7, so both rows are combined; at sy = 1 both are 3.
    int d = (b + int((row + 1) / sy)) / 2;
    d = std::clamp(d, 0, last);
    auto isSet = [&](int r) { return m_sizes[r] == 0; };
    auto isClear = [&](int r) { return m_sizes[r] == kRowClear; };
    int single = -1;
    if (b == d) {
        single = b;
    } else if (isClear(b) || isClear(d)) {
        count = -1;
        return nullptr;
    } else if (isSet(b)) {
        single = d;
    } else if (isSet(d)) {
        single = b;
    }
    // Rows without code answer before the run buffer is needed, so an image without any coded
    // row still reports its rows of ink.
    if (single >= 0) {
        if (isSet(single)) return nullptr;
        if (isClear(single)) {
            count = -1;
            return nullptr;
        }
    }
    if (m_tmpSeg.empty()) {
        try {
            m_tmpSeg.resize(size_t(m_nMaxLine) * 3 + 4);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    int* buf = m_tmpSeg.data();
    if (single >= 0) {
        count = decodeRuns(unsigned(single), buf);
        return buf;
    }
    // Two coded rows: a stretch is set only where both rows are set.
    int* ra = buf + m_nMaxLine + 1;
    // The merged list may outgrow its own part and run into ra, but just over runs already used.
    // Every append is followed by an advance of ia or ib, so n stays within ia + ib + 2 and writes
    // reach at most ra[ia - 1]. Changing the layout or the read order breaks this.
    int* rb = ra + m_nMaxLine + 1;
    const int na = decodeRuns(unsigned(b), ra);
    const int nb = decodeRuns(unsigned(d), rb);
    int n = 0;
    auto append = [&](int len, bool set) {
        if (len <= 0) return;
        if (n == 0) {
            if (!set) buf[n++] = 0;
            buf[n++] = len;
            return;
        }
        // Even indexes hold set runs. Equal neighbours are joined, so the list keeps alternating.
        const bool lastSet = ((n - 1) % 2) == 0;
        if (lastSet == set) buf[n - 1] += len;
        else buf[n++] = len;
    };
    int ia = 0, ib = 0;
    int64_t endA = na > 0 ? ra[0] : 0, endB = nb > 0 ? rb[0] : 0;
    int64_t cur = 0;
    while (ia < na && ib < nb) {
        // Skip runs that end where we are.
        if (endA <= cur) {
            if (++ia < na) endA += ra[ia];
            continue;
        }
        if (endB <= cur) {
            if (++ib < nb) endB += rb[ib];
            continue;
        }
        const int64_t next = std::min(endA, endB);
        // For {3, 7} and {0, 2, 8, 0} the shared ink is pixel 2 alone, and the merge gives 0, 2,
        // 1, 7.
        append(int(next - cur), (ia % 2 == 0) && (ib % 2 == 0));
        cur = next;
    }
    // Closes the list with a set run, empty if need be; drawing and span output skip empty runs.
    if (n % 2 == 0) buf[n++] = 0;
    count = n;
    return buf;
}

// colourB paints set runs and colourA clear ones, where 0xFFFFFFFF leaves the clear parts undrawn.
// firstRow = -1 draws the whole scaled height; otherwise rows count from y.
void CqnImgMono::Draw(CqnDrawTarget& dc, int x, int y, double sx, double sy, uint32_t colourA,
                      uint32_t colourB, int, int firstRow, int rowCount) {
    if (!m_bHasTable) return;
    int r0 = 0, r1 = 0;
    if (firstRow == -1) {
        r1 = int(sy * m_nHeight);
    } else {
        r0 = firstRow;
        r1 = firstRow + rowCount;
    }
    const int xr = x + int(sx * m_nWidth) - 1;
    const bool turned = m_dSin != 0.0 || m_dCos != 1.0;
    const QRect clip = dc.clipBox();
    if (!turned) {
        // Rows outside the surface draw nothing.
        r0 = std::max(r0, clip.top() - y);
        // QRect::bottom() is the last row inside, hence the 1 added for the exclusive limit.
        // Turned rows skip this clipping, as their output row differs from yy.
        r1 = std::min(r1, clip.bottom() + 1 - y);
    }
    const double s = m_dSin, c = m_dCos;
    auto seg = [&](double x0, double x1, int yy, uint32_t colour) {
        if (!turned) {
            if (int(x0) == int(x1)) return;
            dc.segment(int(x0), yy, int(x1), yy, colour);
            return;
        }
        // Both ends are turned about the picture's corner (x, y).
        const double dy = yy - y;
        const double ax = x + (x0 - x) * c - dy * s, ay = y + dy * c + (x0 - x) * s;
        const double bx = x + (x1 - x) * c - dy * s, by = y + dy * c + (x1 - x) * s;
        dc.segment(int(ax), int(ay), int(bx), int(by), colour);
    };
    for (int r = r0; r < r1; ++r) {
        int count = 0;
        const int* runs = GetInterpolateBits(count, r, sx, sy);
        const int yy = y + r;
        if (!runs) {
            if (count == 0) seg(x, xr, yy, colourB);
            else if (count == -1 && colourA != 0xFFFFFFFFu) seg(x, xr, yy, colourA);
            continue;
        }
        // The position stays fractional and is truncated just for output, so errors do not add up:
        // runs 3, 3, 3 at sx = 0.5 from x = 0 end at 1, 3 and 4.
        double pos = x;
        for (int k = 0; k < count; ++k) {
            if (runs[k] <= 0) continue;
            const double end = std::min(pos + runs[k] * sx, double(xr));
            if (k % 2 == 0) seg(pos, end, yy, colourB);
            else if (colourA != 0xFFFFFFFFu) seg(pos, end, yy, colourA);
            pos = end;
        }
    }
}

// Appends start and end pairs, measured from the row's left edge, for the set runs when which is
// nonzero and for the clear runs otherwise. The result tells whether spans holds anything,
// including entries from earlier calls.
int CqnImgMono::GetOvpCoods(std::vector<int>& spans, int row, double sx, double sy, int which) {
    if (!m_bHasTable) return 0;
    const int r = int(GetWidth() * sx) - 1;
    int count = 0;
    const int* runs = GetInterpolateBits(count, row, sx, sy);
    if (!runs) {
        if ((count == 0 && which != 0) || (count == -1 && which == 0)) {
            spans.push_back(0);
            spans.push_back(r);
        } else if (count != 0 && count != -1) {
            return 0;
        }
        return spans.empty() ? 0 : 1;
    }
    double pos = 0.0;
    for (int k = 0; k < count; ++k) {
        if (runs[k] <= 0) continue;
        const double end = std::min(pos + runs[k] * sx, double(r));
        const bool set = k % 2 == 0;
        if ((set && which != 0) || (!set && which == 0)) {
            spans.push_back(int(pos));
            spans.push_back(int(end));
        }
        pos = end;
    }
    return spans.empty() ? 0 : 1;
}

// Turns the stored pixels themselves. With a nonzero flag the last source row becomes the first
// column, a clockwise turn with row 0 on top; with 0 the turn goes the other way. Returns 0 with
// the picture unchanged on cancel or lack of memory.
int CqnImgMono::Rotate90(int flag) {
    if (!m_bHasTable || GetWidth() == 0 || GetHeight() == 0) return 0;
    plat::InputPeekScope peek;
    __ZilAbortProc = monoRotateAbortTest;
    // Clears the abort hook on every way out, including the early returns.
    struct HookReset {
        ~HookReset() { __ZilAbortProc = nullptr; }
    } hookReset;

    const unsigned oldW = m_nWidth, oldH = m_nHeight;
    const unsigned newW = oldH, newH = oldW;
    // Each source row is decoded once into a bitmap; the new rows are its columns, eight at a
    // time.
    const size_t srcStride = (size_t(oldW) + 7) / 8;
    const size_t newStride = size_t(newW) / 8 + 4;
    std::vector<uint8_t> src;
    std::vector<uint8_t> outRows;
    std::vector<std::unique_ptr<uint8_t[]>> rows;
    std::vector<uint32_t> sizes;
    std::vector<uint8_t> code;
    try {
        src.resize(srcStride * oldH);
        outRows.resize(newStride * 8);
        rows.resize(newH);
        sizes.assign(newH, 0);
        code.resize(size_t(newW) * 8 + 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Clear rows are passed as 0xFFFF, the value DecompressLine takes for them.
    for (unsigned r = 0; r < oldH; ++r)
        DecompressLine(src.data() + r * srcStride, int(srcStride), m_rows[r].get(),
                       m_sizes[r] == kRowClear ? 0xFFFF : int(m_sizes[r]));
    for (unsigned i0 = 0; i0 < newH; i0 += 8) {
        const unsigned n = std::min(8u, newH - i0);
        // Starts from all set, so the loop below has to knock out just the clear pixels.
        std::memset(outRows.data(), 0xFF, outRows.size());
        for (unsigned j = 0; j < newW; ++j) {
            if (j % 20 == 0 && __ZilAbortProc && __ZilAbortProc()) return 0;
            for (unsigned k = 0; k < n; ++k) {
                const unsigned i = i0 + k;
                // New row i is a source column and new column j a source row; the flag decides
                // which of the two is read backwards.
                const unsigned sxp = flag ? i : oldW - 1 - i;
                const unsigned syp = flag ? oldH - 1 - j : j;
                const int bit = (src[syp * srcStride + (sxp >> 3)] >> (7 - (sxp & 7))) & 1;
                if (!bit) outRows[k * newStride + (j >> 3)] &= uint8_t(~(0x80 >> (j & 7)));
            }
        }
        for (unsigned k = 0; k < n; ++k) {
            const int c = CompressLine(code.data(), int(code.size()), outRows.data() + k * newStride, int(newW));
            if (c == -2) return 0;
            if (c == 0) {
                sizes[i0 + k] = 0;
            } else if (c == -1) {
                sizes[i0 + k] = kRowClear;
            } else {
                uint8_t* block = new (std::nothrow) uint8_t[size_t(c)];
                if (!block) return 0;
                std::memcpy(block, code.data(), size_t(c));
                rows[i0 + k].reset(block);
                sizes[i0 + k] = uint32_t(c);
            }
        }
    }
    const float dx = m_fDpiX, dy = m_fDpiY;
    // The old rows are released here, after the last step that can fail or be cancelled.
    FreeAll();
    m_rows = std::move(rows);
    m_sizes = std::move(sizes);
    m_bHasTable = true;
    m_nWidth = newW;
    m_nHeight = newH;
    // The axes have changed places, so the resolutions do too.
    m_fDpiX = dy;
    m_fDpiY = dx;
    CalcMaxLineSize();
    return 1;
}
