// The symbol record: the common header, insertion point, angle, scale, the name and, when
// the symbol has one, its outline loop (with the chain table from revision 11).

#include "db/special/symb.h"

#include "db/core/str_field.h"
#include "db/file/records/rec_io.h"
#include "db/file/records/records.h"

#include <cmath>

using namespace zlrec;

namespace {

constexpr BYTE kSymbOpt = 0x3C;        // a symbol without outline
constexpr BYTE kSymbOptOutline = 0x7C; // the outline loop follows
constexpr int kSymbNameSwitch = 1;     // special switch of the name field

} // namespace

void CZlSymb::ckWriteZil(plat::CFile* file, int version) {
    _CTvBorder& loop = m_border;
    const BYTE cls = loop.hasPieces() ? zlLoopOptZil(loop, kSymbOptOutline, version) : kSymbOpt;
    _ckWriteZilHead(file, version, cls);
    writeF64(file, m_vtIns.x);
    writeF64(file, m_vtIns.y);
    writeF64(file, m_dAngle);
    writeF64(file, m_dScale);
    writeU32(file, uint32_t(m_strName.size() + 1));
    muWriteStr(file, m_strName, version, kSymbNameSwitch);
    zlWriteLoopZil(loop, file, m_byOpt, version);
}

int CZlSymb::ckReadZil(plat::CFile* file, int version) {
    if (!CZlEnt::ckReadZil(file, version)) return 0;
    tagDVT2D ins;
    double angle, scale;
    uint32_t nameLen;
    if (!readF64(file, ins.x) || !readF64(file, ins.y) || !readF64(file, angle) || !readF64(file, scale) ||
        !readU32(file, nameLen))
        return 0;
    // Values no drawing code can place are a damaged record.
    if (!std::isfinite(ins.x) || !std::isfinite(ins.y) || !std::isfinite(angle) || !std::isfinite(scale)) return 0;
    QString name;
    if (!muReadStr(file, name, version, kSymbNameSwitch)) return 0;
    m_border._ckInit_CTvLoop();
    if (!zlReadLoopZil(m_border, file, m_byOpt, version)) return 0;
    m_vtIns = ins;
    m_dAngle = angle;
    m_dScale = scale;
    m_strName = name;
    coInvalidate();
    return 1;
}
