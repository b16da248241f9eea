#pragma once
// The write side of the bridge: entry points that take the converter's records one by one,
// between brWriteDxfInit and brWriteDxfEnd, and the engine write pass. In engine mode each entry
// calls a builder below, which makes records of the engine's write database; in library mode
// it calls the PDF/DXF library (which fails on this platform). Entries with texts escape them
// in the record itself first (brEncodeDxfText). Results: non-zero on success.
//
// A block name that is null or empty places an entity into model space.

#include "db/dxf/records/dxf_records.h"

#include "outside/morrit/morrit_write.h"

#include <QString>

#include <cstdint>

// Set with _CKMVar::sm_bUseOpenDirectIF while PDF output goes through the library: the library
// then writes a PDF file. Nothing sets it yet (the document writes PDF through the drawing
// surface).
extern int g_bDxfWritePDF;

// ---- builders (engine mode) -----------------------------------------------------------------

// Engine start, the two header templates and the WIPEOUT class record.
void brInitEngineWrite();
// The group code a header variable is stored under; 0 when the name is not in the table.
int brHeaderVarGroup(const QString& name);
// Rows of the header-variable table (name, group), ended by an empty name.
struct BrHeaderVarGroup {
    const char16_t* name;
    int32_t group;
};
extern const BrHeaderVarGroup s_aHeaderVarGroup[];

int brBuildHeaderInt(uint32_t ctx, uint32_t owner, const QString& name, int value);
int brBuildHeaderReal(uint32_t ctx, uint32_t owner, const QString& name, double value);
int brBuildHeaderText(uint32_t ctx, uint32_t owner, const QString& name, const QString& value);
int brBuildHeader2D(uint32_t ctx, uint32_t owner, const QString& name, double x, double y);
int brBuildHeader3D(uint32_t ctx, uint32_t owner, const QString& name, double x, double y, double z);

int brBuildLayer(uint32_t ctx, uint32_t owner, const CDXFTabLayerMember_t& rec);
int brBuildLtype(uint32_t ctx, uint32_t owner, const CDXFTabLtypeMember_t& rec);
int brBuildDimStyle(uint32_t ctx, uint32_t owner, const CDXFTabDimStyleMember_t& rec);
int brBuildStyle(uint32_t ctx, uint32_t owner, const CDXFTabStyleMember_t& rec);
int brBuildVPort(uint32_t ctx, uint32_t owner, const CDXFTabVPortMember_t& rec);
int brBuildBlock(uint32_t ctx, uint32_t owner, CDXFBlockMember_t& rec);

int brBuildLine(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString* block);
int brBuildCirc(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString* block);
int brBuildArc(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString* block);
int brBuildPoint(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString* block);
int brBuildInsert(uint32_t ctx, uint32_t owner, const CDXFInsertMember_t& rec, const QString* block);
int brBuildSolid(uint32_t ctx, uint32_t owner, const CDXFSolidMember_t& rec, const QString* block);
int brBuildText(uint32_t ctx, uint32_t owner, const CDXFTextMember_t& rec, const QString* block);
// kind: 0 linear, 1 radial, 2 angular.
int brBuildDimension(uint32_t ctx, uint32_t owner, const CDXFDimensionMember_t& rec, int kind,
                     const QString* block);
int brBuildMtext(uint32_t ctx, uint32_t owner, const CDXFMtextMember_t& rec, const QString* block);
int brBuildEllipse(uint32_t ctx, uint32_t owner, const CDXFEllipseMember_t& rec, const QString* block);
int brBuildSpline(uint32_t ctx, uint32_t owner, const CDXFSplineMember_t& rec, const QString* block);
int brBuildLWPolyline(uint32_t ctx, uint32_t owner, const CDXFLWPolylineMember_t& rec,
                      const QString* block);
int brBuildLeader(uint32_t ctx, uint32_t owner, const CDXFLeaderMember_t& rec, const QString* block);
int brBuildTolerance(uint32_t ctx, uint32_t owner, const CDXFToleranceMember_t& rec,
                     const QString* block);
int brBuildWipeout(uint32_t ctx, uint32_t owner, const CDXFWipeoutMember_t& rec, const QString* block);
int brBuildHatch(uint32_t ctx, uint32_t owner, const CDXFHatchMember_t& rec, const QString* block);
int brBuildSplinePolyline(uint32_t ctx, uint32_t owner, const CDXFPolylineMember_t& rec,
                          const QString* block);

// The write-side index of named blocks: upper-cased name to position in the BLOCK list.
// Emptied by the first BLOCK of a write.
int brWriteBlockPosition(const QString& name);

// ---- entry points ---------------------------------------------------------------------------

void brWriteDxfInit();
// The context pair of the write (0, 0 in library mode).
void brNewDxfDatabase(int space, uint32_t* ctx, uint32_t* owner);
int brAddRecord(uint32_t ctx, uint32_t owner);
// Room for about count entity records of the write (engine mode; a hint).
void brReserveDxfEntities(int64_t count);
// brAddRecord after a record was written, whose result (0 in library mode, where nothing is
// appended) decides nothing: true.
inline bool brAppendRecord(uint32_t ctx, uint32_t owner) {
    brAddRecord(ctx, owner);
    return true;
}
// The next free handle (hexadecimal) into buf; buf unchanged when there is none.
void brGetHandSeed(QString& buf, uint32_t ctx, uint32_t owner);

int brWriteDxfHeaderIntData(uint32_t ctx, uint32_t owner, const QString& name, int value);
int brWriteDxfHeaderFltData(uint32_t ctx, uint32_t owner, const QString& name, double value);
int brWriteDxfHeaderStrData(uint32_t ctx, uint32_t owner, const QString& name, QString value);
int brWriteDxfHeader2DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y);
int brWriteDxfHeader3DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y,
                              double z);

int brWriteDxfTableLayerData(uint32_t ctx, uint32_t owner, CDXFTabLayerMember_t& rec);
int brWriteDxfTableLtypeData(uint32_t ctx, uint32_t owner, CDXFTabLtypeMember_t& rec);
int brWriteDxfTableDimStyleData(uint32_t ctx, uint32_t owner, CDXFTabDimStyleMember_t& rec);
int brWriteDxfTableStyleData(uint32_t ctx, uint32_t owner, CDXFTabStyleMember_t& rec);
int brWriteDxfTableVPort(uint32_t ctx, uint32_t owner, CDXFTabVPortMember_t& rec);
int brWriteDxfTableView(uint32_t ctx, uint32_t owner, CDXFTabViewMember_t& rec);
int brWriteDxfBlockData(uint32_t ctx, uint32_t owner, CDXFBlockMember_t& rec);

int brWriteDxfLineData(uint32_t ctx, uint32_t owner, CDXFLineMember_t& rec, const QString* block);
int brWriteDxfCircData(uint32_t ctx, uint32_t owner, CDXFCircMember_t& rec, const QString* block);
int brWriteDxfArcData(uint32_t ctx, uint32_t owner, CDXFLineMember_t& rec, const QString* block);
int brWriteDxfPointData(uint32_t ctx, uint32_t owner, CDXFCircMember_t& rec, const QString* block);
int brWriteDxfInsertData(uint32_t ctx, uint32_t owner, CDXFInsertMember_t& rec, const QString* block);
int brWriteDxfSolidData(uint32_t ctx, uint32_t owner, CDXFSolidMember_t& rec, const QString* block);
int brWriteDxfTextData(uint32_t ctx, uint32_t owner, CDXFTextMember_t& rec, const QString* block);
int brWriteDxfDimlData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block);
int brWriteDxfDimrData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block);
int brWriteDxfDimaData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block);
int brWriteDxfMtextData(uint32_t ctx, uint32_t owner, CDXFMtextMember_t& rec, const QString* block);
int brWriteDxfEllipseData(uint32_t ctx, uint32_t owner, CDXFEllipseMember_t& rec, const QString* block);
int brWriteDxfSplineData(uint32_t ctx, uint32_t owner, CDXFSplineMember_t& rec, const QString* block);
int brWriteDxfLWPolylineData(uint32_t ctx, uint32_t owner, CDXFLWPolylineMember_t& rec,
                             const QString* block);
int brWriteDxfLeaderData(uint32_t ctx, uint32_t owner, CDXFLeaderMember_t& rec, const QString* block);
int brWriteDxfToleranceData(uint32_t ctx, uint32_t owner, CDXFToleranceMember_t& rec,
                            const QString* block);
int brWriteDxfWipeoutData(uint32_t ctx, uint32_t owner, CDXFWipeoutMember_t& rec, const QString* block);
int brWriteDxfHatchData(uint32_t ctx, uint32_t owner, CDXFHatchMember_t& rec, const QString* block);
int brWriteDxfSplnPolylineData(uint32_t ctx, uint32_t owner, CDXFPolylineMember_t& rec,
                               const QString* block);

// Writes the built database to the target (library mode: the library's DXF or PDF writer).
// versionCode: 0 AC1009, 1 AC1012, 3 AC1015, 4 AC1006 (as the converter maps its versions).
int brWriteDxfFile(const QString& target, const QString& styleFolder, const QString& tempFolder,
                   int logSwitch, int versionCode);
// The engine write pass behind brWriteDxfFile.
int brEngineWriteFile(const QString& target, const QString& styleFolder, const QString& tempFolder,
                      int logSwitch, int versionCode);
// Ends the write; harmless when repeated.
void brWriteDxfEnd();
