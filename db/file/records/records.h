#pragma once
// Entity-record parts that are no members of their classes: the geometry parts of the
// primitive curves (also the geometry of composite-curve pieces) and the property record of
// an entity.

#include "db/core/prim_records.h"

#include <cstdint>

namespace plat {
class CFile;
}
class CZlEnt;
class CZlEntGrp;
class CZlProp;
class _CTvLoop;

// A framed entity record: u8 type code, u32 length, then that many bytes.
constexpr uint32_t kZlFrameBytes = 5;
// The longest record the writers make (a NURBS curve of about 1.4 million control points;
// the other kinds stay far below); a longer one fails the write, so that a reader can bound
// what one record makes it unpack.
constexpr uint32_t kZlRecordMax = 1u << 25;

// Whether the framed writers of the form (CZlEntGrp::ZIL_*) leave the entity out: a sheet,
// whose record no reader takes, and what the readers of the form drop after reading (a
// closed arc; outside the file-object form a second-kind text (54) and a paint or fill
// without outline pieces).
bool zlIsLeftOutOfRecords(CZlEnt* ent, int form);
// Whether the drawing readers drop the entity after reading it: a second-kind text (54), and a
// paint or fill without outline pieces.
bool zlIsDroppedFromDrawings(CZlEnt* ent);
// Number of entities of the group (only the selected ones with selOnly) that the
// drawing-file writers of the revision leave out for that reason (markups below revision 18
// are left out before and not counted here).
int zlGetLeftOutCn(CZlEntGrp& grp, int selOnly, int revision);

// Geometry parts, moved whole whatever the revision: line 32 bytes (start, end), circle 24
// (centre, radius), arc 60 (centre, start, end, radius, u32 direction), oval 40 (centre, two
// radii, axis angle), elliptic arc 76 (centre, start, end, two radii, axis angle, u32
// direction). Readers: 1 when every byte arrived (the part is then replaced), else 0.
void zlWriteGeomZil(plat::CFile* file, const tagZlLINE& g);
void zlWriteGeomZil(plat::CFile* file, const tagZlCIRC& g);
void zlWriteGeomZil(plat::CFile* file, const tagZlARC& g);
void zlWriteGeomZil(plat::CFile* file, const tagZlOVAL& g);
void zlWriteGeomZil(plat::CFile* file, const tagZlEARC& g);
int zlReadGeomZil(plat::CFile* file, tagZlLINE& g);
int zlReadGeomZil(plat::CFile* file, tagZlCIRC& g);
int zlReadGeomZil(plat::CFile* file, tagZlARC& g);
int zlReadGeomZil(plat::CFile* file, tagZlOVAL& g);
int zlReadGeomZil(plat::CFile* file, tagZlEARC& g);

// Property record of an entity: u16 item count, then per item the name (17 characters) and
// the value (65 characters) as fixed fields of the revision: 164 bytes an item from revision
// 20, 82 bytes (Shift-JIS) below. The reader checks the count against the bytes left before
// it makes room; 0 on a short read.
void zlWritePropZil(plat::CFile* file, const CZlProp& prop, int version);
int zlReadPropZil(plat::CFile* file, CZlProp& prop, int version);

// The outline loop of fills, paints and symbols. zlLoopOptZil: the class value with the
// chain-table bit (0x80) when the revision stores the table (above 10) and the outline
// chains. zlWriteLoopZil: the loop as the content flags ask (revisions up to 10 in the older
// edition's form, without chain table). zlReadLoopZil: the loop's reader (the chain-table bit
// cleared for revisions up to 10); 0 when the composite curve fails.
BYTE zlLoopOptZil(_CTvLoop& loop, BYTE classValue, int version);
void zlWriteLoopZil(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version);
int zlReadLoopZil(_CTvLoop& loop, plat::CFile* file, BYTE opt, int version);
