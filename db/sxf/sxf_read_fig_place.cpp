// Converters of the SXF placements of composite figures (blocks made from the figures'
// drawing files, appended symbol files) and of the externally defined hatch-cell symbols.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/file/native/keep_symbols.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "db/sxf/sxf_read.h"
#include "db/sxf/sxf_read_fig.h"
#include "db/sxf/sxf_tables.h"
#include "outside/sxf/sxf_records.h"
#include "platform/file.h"

#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

// Turns placement records into entities of the group. A composite figure is looked up by name in
// the map of figures, and its type decides the route: types 1 to 3 become a block built from the
// figure's drawing file, type 4 is appended from its symbol file. Both routes need the file that
// reading the definition wrote, so definitions must be read before their placements. Hatch-cell
// symbols need no file: their lines are computed here. Record angles are in degrees and are
// converted to radians first.
constexpr double kDegSxfFigPlace = 3.141592653589793 / 180.0;

using PlaceEntPtr = std::unique_ptr<CZlEnt, CKObjZilDel>;

QString figureName(const sxf::SfigLocateRec& r) { return sxftab::fromField(r.name, sizeof r.name); }

// Placements get one uniform scale, so the larger ratio counts for both axes: ratios 2 and 1 place
// the figure at scale 2.
double largerFactor(const sxf::SfigLocateRec& r) { return r.ratio_x > r.ratio_y ? r.ratio_x : r.ratio_y; }

// The figure's file, when it was written; else empty after the box.
QString placedFile(const QString& name, int type) {
    // The path comes from the same function the writer used, so the replaced characters and the
    // extension match. The box is shown here; callers just return 0 on an empty path.
    const QString path = sxfread::figureFilePath(name, type);
    if (!path.isEmpty() && QFileInfo(path).isFile()) return path;
    CZlBase::ckSXFErrMsg(1, QString(), -1,
                         QString::fromUtf8("ファイルのオープンに失敗しました。(code:%1)")
                             .arg(int(plat::CFileException::fileNotFound)));
    return QString();
}

// Returns 0 so that a converter can show the box and fail in one statement.
int memoryBox(const char* feature) {
    CZlBase::ckSXFErrMsg(1, QString::fromLatin1(feature), sxf::ErrMemory, QString());
    return 0;
}

} // namespace

int CZlEntGrp::_ckConvSFig(void* record) {
    const auto& r = *static_cast<const sxf::SfigLocateRec*>(record);
    const QString name = figureName(r);
    // The image stays where its definition put it.
    if (sxfread::isRasterName(name)) return 1;
    const auto& map = thisDbBase()->m_mapSXFSFig;
    const auto it = map.find(name);
    // A name that is missing from the map and an entry without a record both give type 0, which
    // falls through to the box below.
    const int type = it != map.end() && it->second ? it->second->type : 0;
    if (type >= 1 && type <= 3) return _ckConvSFigToRpict(record, type);
    if (type == 4) return _ckConvSFigToSymb(record);
    // A figure the file never defines.
    CZlBase::ckSXFErrMsg(1, name, -1, sxfread::codeMessage(30002));
    return 0;
}

// The reference entity is only a vehicle: it is set up with path, position and frame, copied into
// a block, then freed. Only the block joins the group, and an early return frees whatever was made
// so far.
int CZlEntGrp::_ckConvSFigToRpict(void* record, int type) {
    const auto& r = *static_cast<const sxf::SfigLocateRec*>(record);
    const QString name = figureName(r);
    const QString path = placedFile(name, type);
    if (path.isEmpty()) return 0;
    CZlBase* base = thisDbBase();
    PlaceEntPtr made(CZlEnt::ckCreate(29, this));
    auto* ref = made ? CZlRefEnt::s_ckCast(made.get()) : nullptr;
    if (!ref) return memoryBox("SFIG_LOCATE");
    ref->ckLoadDefAttr(base, 0xFFFF);
    ref->m_wLayer = WORD(r.layer >= 1 && r.layer <= 255 ? r.layer : 1);
    ref->m_mcColor1.setIndex(1);
    tagDVT2D basePt{0.0, 0.0};
    CKDReg2D ext;
    ext.kPreReg();
    int paramCn = 0;
    CZlProp props;
    base->ckAppendPre(path, &basePt, &paramCn, &props, &ext, 1, nullptr);
    ref->m_pProp = props.ckDup();
    ref->coSetPathRef(path);
    const double angle = r.rotation_angle * kDegSxfFigPlace;
    const double scale = largerFactor(r);
    // Type 3 ignores the record's position and goes to the base point of its file, which for that
    // type is the lower left corner of the figure's extent. Types 1 and 2 were saved with base
    // point 0,0 and go to the position in the record.
    const tagDVT2D ins = type == 3 ? basePt : tagDVT2D{r.x, r.y};
    ref->m_vtIns = ins;
    ref->m_dAngle = angle;
    ref->m_dScale = scale;
    tagDVT2D* frame = ref->m_vtFrame;
    // The corners run round the extent from its minimum, then are scaled, turned and moved with
    // the values the reference itself carries, so frame and reference agree.
    frame[0] = ext.vmin;
    frame[1] = {ext.vmax.x, ext.vmin.y};
    frame[2] = ext.vmax;
    frame[3] = {ext.vmin.x, ext.vmax.y};
    _kTransSRMMiVt2Ds(4, frame, &ins, scale, std::sin(angle), std::cos(angle), 0.0, 0.0, 0, 0);
    PlaceEntPtr blockOwned(new (std::nothrow) CZlBlock(this));
    auto* block = static_cast<CZlBlock*>(blockOwned.get());
    if (!block) return memoryBox("SFIG_LOCATE");
    block->ckLoadDef(base, -1);
    if (!ref->_ckCopy2Block(block, 0)) return memoryBox("SFIG_LOCATE");
    made.reset();
    // The block keeps the figure's own name, not the file-safe form used for the path.
    block->m_strName = name;
    block->coSetBlkDimMode(0);
    block->ckCalReg2D(nullptr, this);
    ckInc(block, 0, 0, nullptr);
    (void)blockOwned.release(); // the group owns it now
    return 1;
}

int CZlEntGrp::_ckConvSFigToSymb(void* record) {
    const auto& r = *static_cast<const sxf::SfigLocateRec*>(record);
    const QString path = placedFile(figureName(r), 4);
    if (path.isEmpty()) return 0;
    CZlBase* base = thisDbBase();
    tagDVT2D basePt{0.0, 0.0};
    CKDReg2D ext;
    ext.kPreReg();
    int paramCn = 0;
    base->ckAppendPre(path, &basePt, &paramCn, nullptr, &ext, 0, nullptr);
    const double angle = r.rotation_angle * kDegSxfFigPlace;
    // The figure is placed as a symbol of its file.
    CKKeepSymbolsOnRead keepSymbols;
    const int n = base->ckAppend(path, tagDVT2D{r.x, r.y}, largerFactor(r), std::sin(angle), std::cos(angle), 0.0,
                                 0.0, 0, 0, 1, 0, 0, 0, nullptr, 1, 1);
    // Only a positive result counts as placed. Of the others, -2 is reported as a file not found
    // and the rest, 0 included, as an invalid file.
    if (n > 0) return 1;
    // The file was written by this read: only damage or a lost file ends here.
    CZlBase::ckSXFErrMsg(1, QString(), -1,
                         QString::fromUtf8("ファイルのオープンに失敗しました。(code:%1)")
                             .arg(int(n == -2 ? plat::CFileException::fileNotFound
                                              : plat::CFileException::invalidFile)));
    return 0;
}

// Accepts two symbol names, ignoring case. The result is a symbol entity plus separate lines that
// draw it, all with the same layer and group number.
int CZlEntGrp::_ckConvExSymb(void* record) {
    const auto& r = *static_cast<const sxf::ExSymbolRec*>(record);
    const QString name = sxftab::fromField(r.name, sizeof r.name);
    const bool style7 = name.compare(QLatin1String("sxf_hatch_style_7_symbol"), Qt::CaseInsensitive) == 0;
    const bool style8 = name.compare(QLatin1String("sxf_hatch_style_8_symbol"), Qt::CaseInsensitive) == 0;
    if (!style7 && !style8) {
        CZlBase::ckSXFErrMsg(1, QStringLiteral("ExDefineSymbol"), -1,
                             name + QString::fromUtf8("は変換対象外のシンボルです。"));
        return 0;
    }
    CZlBase* base = thisDbBase();
    int colour = 1;
    if (!sxftab::lookup(base->m_aSXFColorCv, r.color, QStringLiteral("EXTERNALLY_DEFINED_SYMBOL"), colour)) return 0;
    const WORD layer = WORD(r.layer >= 1 && r.layer <= 255 ? r.layer : 1);
    const double angle = r.rotate_angle * kDegSxfFigPlace;
    const double sn = std::sin(angle), cs = std::cos(angle);
    const double x = r.start_x, y = r.start_y;

    PlaceEntPtr symbOwned(new (std::nothrow) CZlSymb());
    auto* symb = static_cast<CZlSymb*>(symbOwned.get());
    if (!symb) return memoryBox("EXTERNALLY_DEFINED_SYMBOL");
    symb->ckLoadDef(base, -1);
    symb->m_wLayer = layer;
    symb->m_wGroup = 1;
    symb->m_vtIns = {x, y};
    symb->m_dAngle = angle;
    symb->m_dScale = r.scale;
    symb->m_strName = name;

    struct Seg {
        double x0, y0, x1, y1;
    };
    std::vector<Seg> segs;
    if (style7) {
        // Offsets are in units of s, with the scale already included: scale 0.5 gives s = 50, so
        // the first line runs from 0,0 to 100,0.
        const double s = 100.0 * r.scale;
        segs = {{0, 0, 2 * s, 0}, {2 * s, 0, 2 * s, s}, {2 * s, s, 0, s}, {s / 2, s, s / 2, 2 * s}};
    } else {
        // The root of 2 makes the diagonals come out even: at scale 1 the first line spans s / 2 =
        // 70.7 each way and is 100 long.
        const double s = std::sqrt(2.0) * 100.0 * r.scale;
        segs = {{0, 0, s / 2, s / 2},           {s, 0, 0, s},
                {0, s, s, 2 * s},               {s, 2 * s, 1.5 * s, 1.5 * s},
                {1.5 * s, 1.5 * s, 2 * s, 2 * s}, {s / 2, 1.5 * s, 2 * s, 0},
                {1.5 * s, s / 2, 2 * s, s}};
    }
    // Every line is made before the group changes.
    std::vector<PlaceEntPtr> lines;
    // Turns an offset about the insertion point, then moves it there; scaling again here would
    // apply it twice. At 90 degrees the offset 100,0 lands at x, y + 100.
    const auto turned = [&](double dx, double dy) { return tagDVT2D{x + dx * cs - dy * sn, y + dx * sn + dy * cs}; };
    for (const Seg& s : segs) {
        PlaceEntPtr e(CZlEnt::ckCreate(1, this));
        if (!e) return memoryBox("EXTERNALLY_DEFINED_SYMBOL");
        e->ckLoadDef(base, -1);
        e->m_wLayer = layer;
        e->m_wGroup = 1;
        e->m_mcColor1.setIndex(colour >= 1 && colour <= MCOLOR::kMaxIndex ? colour : 1);
        auto* l = static_cast<CZlLine*>(e.get());
        l->vt[0] = turned(s.x0, s.y0);
        l->vt[1] = turned(s.x1, s.y1);
        lines.push_back(std::move(e));
    }
    symb->ckCalReg2D(nullptr, this);
    ckInc(symb, 0, 0, nullptr);
    (void)symbOwned.release(); // the group owns it now
    for (PlaceEntPtr& e : lines) {
        e->ckCalReg2D(nullptr, this);
        ckInc(e.get(), 0, 0, nullptr);
        (void)e.release();
    }
    return 1;
}
