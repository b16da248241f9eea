#pragma once
// Old-version files laid out by hand from their layout: head (revision text, preview,
// attributes, picture part, properties, environment and defaults) and entity records.

#include "db/file/native/oldv.h"
#include "file_head_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace oldvtest {

using headtest::Bytes;

// The head of an old-version file.
struct Head {
    QByteArray revision = "T-Vane Brandel V3.0/W";
    QByteArray preview;   // sizes, packed size and the rest; empty: no preview
    int flags = 0x1000 | 0x100 | 0x200;
    int keyMask = 0;
    QByteArray project = "PRJ";
    int created = 0;
    QByteArray layers;    // layer bytes after the flags' other fields
    QByteArray groups;
    QByteArray params;
    std::vector<std::pair<QByteArray, QByteArray>> keys;
    std::vector<std::pair<QByteArray, QByteArray>> props;
    uint32_t entities = 0;
    bool envDefs = true;
    double scale = 2.5; // paper scale value of the environment (1 / scale)
    tagDVT2D base{10.0, 20.0};
    tagDVT2D lo{0.0, 0.0}, hi{0.0, 0.0}; // extents (flag 0x80)
};

inline Bytes& str16(Bytes& b, const QByteArray& s) { return b.u16(int(s.size())).raw(s); }

// A layer part: bitmap bytes and named layers (index, name).
inline QByteArray layerPart(const QByteArray& bitmap, const std::vector<std::pair<int, QByteArray>>& names) {
    Bytes b;
    b.u16(int(bitmap.size())).raw(bitmap).u16(int(names.size()));
    for (const auto& [i, n] : names) str16(b.u16(i), n);
    return b.b;
}

inline QByteArray groupPart(int used, const std::vector<std::pair<int, QByteArray>>& comments) {
    Bytes b;
    b.u16(used).u8(int(comments.size()));
    for (const auto& [i, c] : comments) str16(b.u8(i), c);
    return b.b;
}

// The environment record with paper scale 1/scale (kind 6) and the defaults record.
inline QByteArray envRecord(double scale) {
    Bytes b;
    b.u8(0).u16(0x0084);
    for (int c : {6, 7, 0, 1, 8, 14, 15, 20}) b.u8(c).u8(0).u16(0);
    b.u8(3).zeros(8).u8(6).f64(scale);
    b.u8(0).u8(1).u8(2).u8(1).u8(2).f64(90.0).f64(45.0);
    b.u8(2).f64(1.5).f64(-2.5).f64(7.0).f64(30.0).u16(4).f64(2.0).f64(3.0).u16(6).u16(8);
    b.u16(0).u16(0x13).u16(0).u16(0).u16(1).zeros(8).u16(0x120).u16(0x133);
    const QByteArray num = "1", den = QByteArray::number(scale);
    b.u16(int(num.size())).raw(num).u16(int(den.size())).raw(den);
    return b.b;
}
inline QByteArray defRecord() {
    Bytes b;
    b.u8(0).u8(0x90).u8(0x30).f64(3.5).f64(3.0).f64(0.5).f64(0.25).f64(80.0).f64(30.0);
    b.u16(0x109).u16(0x10A).u8(4).f64(11.0).f64(12.0).f64(13.0).f64(14.0).f64(15.0).f64(60.0);
    b.u8(21).u8(22).f64(16.0).f64(17.0).u8(2).f64(2.5).f64(2.0).f64(0.75).f64(0.5).f64(45.0);
    b.u16(1).raw("1").u16(1).raw("2");
    b.u8(9).u8(0).u8(7).u8(1).f64(18.0).u16(0x16).u8(2).u8(1);
    b.f64(30.0).f64(4.0).f64(60.0).f64(6.0).u8(0).zeros(32).f64(90.0).f64(45.0).zeros(5);
    return b.b;
}

inline QByteArray head(const Head& h) {
    Bytes b;
    str16(b, h.revision);
    if (h.preview.isEmpty()) b.u16(0).u16(0).u32(0);
    else b.raw(h.preview);
    b.u8(0).u8(0).u16(h.flags);
    if (h.flags) {
        b.u16(h.keyMask);
        if (h.flags & 0x1) str16(b, h.project);
        if (h.flags & 0x10) b.u32(uint32_t(h.created));
    }
    b.f64(h.base.x).f64(h.base.y);
    if (h.flags & 0x80) b.f64(h.lo.x).f64(h.lo.y).f64(h.hi.x).f64(h.hi.y);
    if (h.flags & 0x100) b.raw(h.layers.isEmpty() ? layerPart("\xFF", {}) : h.layers);
    if (h.flags & 0x200) b.raw(h.groups.isEmpty() ? groupPart(0, {}) : h.groups);
    if (h.flags & 0x400) b.raw(h.params);
    if (h.flags & 0x1000) b.u32(h.entities);
    if (h.flags)
        for (const auto& [k, v] : h.keys) str16(str16(b, k), v);
    b.u8(int(h.props.size()));
    for (const auto& [n, v] : h.props) str16(str16(b, n), v);
    if (h.envDefs) b.raw(envRecord(h.scale)).raw(defRecord());
    return b.b;
}

// One entity record: old code, attribute record (fields as given), body.
struct Rec {
    int code = 0;
    int mark = 0, flag = 0, colour = 0, ltype = 0, pen = 0, group = 0, layer = 0;
    QByteArray props;
    QByteArray body;
    int saidLen = -1; // the body length the record states (-1: the body's)

    Rec& attrs(int f, int c, int l, int p, int lay) {
        flag = f, colour = c, ltype = l, pen = p, layer = lay;
        return *this;
    }
    Rec& onLayer(int lay) {
        layer = lay;
        return *this;
    }
    Rec& marked() {
        mark = 1;
        return *this;
    }
    Rec& withProps(const QByteArray& p) {
        props = p;
        return *this;
    }
    Rec& saying(int len) {
        saidLen = len;
        return *this;
    }
};
inline Rec rec(int code, const QByteArray& body = {}) {
    Rec r;
    r.code = code;
    r.body = body;
    return r;
}
inline QByteArray record(const Rec& r) {
    Bytes b;
    b.u8(r.code).u8(r.mark).u16(r.flag).u16(r.colour).u16(r.ltype).u16(r.pen).u16(r.group).u16(r.layer);
    b.u16(int(r.props.size())).raw(r.props).u16(r.saidLen >= 0 ? r.saidLen : int(r.body.size())).raw(r.body);
    return b.b;
}
inline QByteArray lineBody(double x1, double y1, double x2, double y2) {
    return Bytes().f64(x1).f64(y1).f64(x2).f64(y2).b;
}

// A text body: reference point, the old font part (direction, four sizes, slant in degrees,
// two offsets, placement) and the text as old string record.
inline QByteArray textBody(const QByteArray& text) {
    Bytes b;
    b.f64(0).f64(0).f64(1).f64(0).f64(3).f64(3).f64(1).f64(0).f64(90).f64(0).f64(0).u8(1);
    return b.u16(int(text.size())).raw(text).b;
}
// A fill body: pass point, four reals, an outline of n unit lines.
inline QByteArray fillBody(int n) {
    Bytes b;
    b.f64(0).f64(0).f64(45).f64(45).f64(2).f64(2).u16(n);
    for (int i = 0; i < n; ++i) b.u8(0).raw(lineBody(i, 0, i + 1, 0));
    return b.b;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace oldvtest
