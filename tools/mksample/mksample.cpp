// mksample: writes the sample drawing the program opens from the run command.
//
//   mksample FILE
//
// A flange plate on several named layers: the outline of lines with rounded corners (arcs),
// the holes and the bore (circles), centre lines, and the pitch circle with its arc marks.
// The exit status is 0 on success, 1 when the file cannot be written, 2 for a wrong command
// line.

#include "db/core/arc.h"
#include "db/core/base.h"
#include "db/core/circ.h"
#include "db/core/ent_grp.h"
#include "db/core/head_io.h"
#include "db/core/line.h"
#include "db/core/pic_info.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

enum Layer : WORD { kOutline = 1, kHoles = 2, kCentre = 3, kPitch = 4 };

void style(CZlEnt* e, WORD layer, int colour, int pen) {
    e->m_wLayer = layer;
    e->m_mcColor1.setIndex(colour);
    e->m_byPen1 = BYTE(pen);
}

void line(CZlEntGrp* root, tagDVT2D a, tagDVT2D b, WORD layer, int colour, int pen) {
    auto* l = new CZlLine();
    l->vs() = a;
    l->ve() = b;
    style(l, layer, colour, pen);
    root->ckInc(l, 1, 0, nullptr);
}

// Counter-clockwise from angle a0 to a1 (radians).
void arc(CZlEntGrp* root, tagDVT2D c, double r, double a0, double a1, WORD layer, int colour, int pen) {
    auto* a = new CZlArc();
    a->vc() = c;
    a->r = r;
    a->vs() = {c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
    a->ve() = {c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
    a->dir = 1;
    style(a, layer, colour, pen);
    root->ckInc(a, 1, 0, nullptr);
}

void circle(CZlEntGrp* root, tagDVT2D c, double r, WORD layer, int colour, int pen) {
    auto* k = new CZlCirc();
    k->vc = c;
    k->r = r;
    style(k, layer, colour, pen);
    root->ckInc(k, 1, 0, nullptr);
}

void fill(CZlBase& db) {
    constexpr double pi = std::numbers::pi;
    CZlPicInfo* info = db.ckGetCZlPicInfo();
    const struct {
        WORD layer;
        const char16_t* name;
    } names[] = {{kOutline, u"外形線"}, {kHoles, u"穴"}, {kCentre, u"中心線"}, {kPitch, u"ピッチ円"}};
    for (const auto& n : names)
        zlhead::putUnits(info->ckGetLayer(n.layer)->m_szName, CZlLayer::kNameMax + 1, QString::fromUtf16(n.name));
    info->ckSetCurLayer(kOutline);
    zlhead::putUnits(db.theZlFileAtt().m_szName, CZlFileAtt::kTextMax + 1, QStringLiteral("フランジ板"));

    CZlEntGrp* root = db.thisEntGrpRoot();
    // The plate: 160 x 100 with corners rounded by 10.
    const double w = 80, h = 50, r = 10;
    line(root, {-w + r, -h}, {w - r, -h}, kOutline, 1, 3);
    line(root, {w, -h + r}, {w, h - r}, kOutline, 1, 3);
    line(root, {w - r, h}, {-w + r, h}, kOutline, 1, 3);
    line(root, {-w, h - r}, {-w, -h + r}, kOutline, 1, 3);
    arc(root, {w - r, -h + r}, r, -pi / 2, 0, kOutline, 1, 3);
    arc(root, {w - r, h - r}, r, 0, pi / 2, kOutline, 1, 3);
    arc(root, {-w + r, h - r}, r, pi / 2, pi, kOutline, 1, 3);
    arc(root, {-w + r, -h + r}, r, pi, 3 * pi / 2, kOutline, 1, 3);
    // The bore with its chamfer circle and the bolt holes on a pitch circle of 70.
    circle(root, {0, 0}, 25, kHoles, 2, 2);
    circle(root, {0, 0}, 27, kHoles, 2, 1);
    for (int i = 0; i < 6; ++i) {
        const double a = pi / 6 + i * pi / 3;
        const tagDVT2D c{35 * std::cos(a), 35 * std::sin(a)};
        circle(root, c, 4.5, kHoles, 2, 2);
        line(root, {c.x - 7, c.y}, {c.x + 7, c.y}, kCentre, 3, 1);
        line(root, {c.x, c.y - 7}, {c.x, c.y + 7}, kCentre, 3, 1);
    }
    // Mounting slots at the ends: two half circles joined by lines.
    for (const double x : {-65.0, 65.0}) {
        arc(root, {x, 12}, 5, 0, pi, kOutline, 1, 3);
        arc(root, {x, -12}, 5, pi, 2 * pi, kOutline, 1, 3);
        line(root, {x - 5, 12}, {x - 5, -12}, kOutline, 1, 3);
        line(root, {x + 5, 12}, {x + 5, -12}, kOutline, 1, 3);
    }
    // Centre lines through the whole plate.
    line(root, {-w - 8, 0}, {w + 8, 0}, kCentre, 3, 1);
    line(root, {0, -h - 8}, {0, h + 8}, kCentre, 3, 1);
    // The pitch circle in four arcs, broken at the axes.
    for (int q = 0; q < 4; ++q) arc(root, {0, 0}, 35, q * pi / 2 + 0.08, (q + 1) * pi / 2 - 0.08, kPitch, 5, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: mksample FILE\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    plat::ignoreFileSizeSignal();
    CZlBase db(1);
    fill(db);
    // The drawing is made in memory and the file written whole in one step.
    std::vector<BYTE> bytes;
    try {
        plat::CMemFile file;
        plat::CArchive ar(&file, plat::CArchive::store);
        db.ckWrite(ar);
        ar.Close();
        bytes = file.takeData();
    } catch (const plat::CException&) {
        std::fprintf(stderr, "mksample: the drawing cannot be made\n");
        return 1;
    }
    int err = 0;
    if (!plat::writeFileAtomic(path, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())), &err)) {
        std::fprintf(stderr, "mksample: %s: cannot be written: %s\n", argv[1], std::strerror(err));
        return 1;
    }
    return 0;
}
