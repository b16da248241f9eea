#pragma once
// The PDF/DXF library interface: plain functions, bound by name, that take the converter's
// records one by one and write a DXF or PDF file. The bridge uses them while
// _CKMVar::sm_bUseOpenDirectIF is 1. No such library exists on this platform: binding finds
// nothing and every call answers failure (0). PDF output is written by the drawing surface's
// own PDF writer instead.

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

struct CDXFTabLayerMember_t;
struct CDXFTabLtypeMember_t;
struct CDXFTabDimStyleMember_t;
struct CDXFTabStyleMember_t;
struct CDXFTabVPortMember_t;
struct CDXFTabViewMember_t;
struct CDXFLineMember_t;
struct CDXFCircMember_t;
struct CDXFInsertMember_t;
struct CDXFSolidMember_t;
struct CDXFTextMember_t;
struct CDXFDimensionMember_t;
struct CDXFMtextMember_t;
struct CDXFEllipseMember_t;
struct CDXFSplineMember_t;
struct CDXFLWPolylineMember_t;
struct CDXFPolylineMember_t;
struct CDXFLeaderMember_t;
struct CDXFToleranceMember_t;
struct CDXFHatchMember_t;
struct CDXFWipeoutMember_t;
struct CDXFBlockMember_t;

namespace kervun {

// The library's file name.
inline constexpr std::string_view kLibraryName = "Kervun.dll";
// The 49 names bound for writing (the 35 called first, then 14 never called) and the one of
// the read side.
extern const std::array<std::string_view, 49> kWriteNames;
inline constexpr std::string_view kReadName = "odReadDxfTableStyleData";

// Write side: loads the library and binds the 49 names when odWriteDxfInit is not bound.
// False when the library or a name is missing.
bool bindWrite();
// Read side: binds odReadDxfTableStyleData once. False when missing.
bool bindRead();
// Ends a write: odWriteDxfInit is forgotten, so the next write binds again.
void endWrite();
// Whether a name is bound now.
bool isBound(std::string_view name);
// How many times the library was looked for (each failed write-side binding tries again).
int loadAttempts();

// The calls (context pair 0, 0 in this mode). Each answers 0: not written.
int odWriteDxfInit();
int odFreeDxfDB();
int odWriteDxfHeaderIntData(uint32_t ctx, uint32_t owner, const QString& name, int value);
int odWriteDxfHeaderFltData(uint32_t ctx, uint32_t owner, const QString& name, double value);
int odWriteDxfHeaderStrData(uint32_t ctx, uint32_t owner, const QString& name, const QString& value);
int odWriteDxfHeader2DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y);
int odWriteDxfHeader3DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y,
                              double z);
int odWriteDxfTableLayerData(uint32_t ctx, uint32_t owner, const CDXFTabLayerMember_t& rec);
int odWriteDxfTableLtypeData(uint32_t ctx, uint32_t owner, const CDXFTabLtypeMember_t& rec);
int odWriteDxfTableDimStyleData(uint32_t ctx, uint32_t owner, const CDXFTabDimStyleMember_t& rec);
int odWriteDxfTableStyleData(uint32_t ctx, uint32_t owner, const CDXFTabStyleMember_t& rec);
int odWriteDxfTableVPort(uint32_t ctx, uint32_t owner, const CDXFTabVPortMember_t& rec);
int odWriteDxfTableView(uint32_t ctx, uint32_t owner, const CDXFTabViewMember_t& rec);
int odWriteDxfLineData(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString& block);
int odWriteDxfCircData(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString& block);
int odWriteDxfArcData(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString& block);
int odWriteDxfPointData(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString& block);
int odWriteDxfInsertData(uint32_t ctx, uint32_t owner, const CDXFInsertMember_t& rec,
                         const QString& block);
int odWriteDxfSolidData(uint32_t ctx, uint32_t owner, const CDXFSolidMember_t& rec, const QString& block);
int odWriteDxfTextData(uint32_t ctx, uint32_t owner, const CDXFTextMember_t& rec, const QString& block);
int odWriteDxfDimlData(uint32_t ctx, uint32_t owner, const CDXFDimensionMember_t& rec,
                       const QString& block);
int odWriteDxfDimrData(uint32_t ctx, uint32_t owner, const CDXFDimensionMember_t& rec,
                       const QString& block);
int odWriteDxfDimaData(uint32_t ctx, uint32_t owner, const CDXFDimensionMember_t& rec,
                       const QString& block);
int odWriteDxfMtextData(uint32_t ctx, uint32_t owner, const CDXFMtextMember_t& rec, const QString& block);
int odWriteDxfEllipseData(uint32_t ctx, uint32_t owner, const CDXFEllipseMember_t& rec,
                          const QString& block);
int odWriteDxfSplineData(uint32_t ctx, uint32_t owner, const CDXFSplineMember_t& rec,
                         const QString& block);
int odWriteDxfLWPolylineData(uint32_t ctx, uint32_t owner, const CDXFLWPolylineMember_t& rec,
                             const QString& block);
int odWriteDxfLeaderData(uint32_t ctx, uint32_t owner, const CDXFLeaderMember_t& rec,
                         const QString& block);
int odWriteDxfToleranceData(uint32_t ctx, uint32_t owner, const CDXFToleranceMember_t& rec,
                            const QString& block);
int odWriteDxfHatchData(uint32_t ctx, uint32_t owner, const CDXFHatchMember_t& rec, const QString& block);
int odWriteDxfWipeoutData(uint32_t ctx, uint32_t owner, const CDXFWipeoutMember_t& rec,
                          const QString& block);
int odWriteDxfSplnPolylineData(uint32_t ctx, uint32_t owner, const CDXFPolylineMember_t& rec,
                               const QString& block);
int odWriteDxfBlockData(uint32_t ctx, uint32_t owner, const CDXFBlockMember_t& rec);
int odWriteDxfFile(const QString& output, const QString& styleFolder, const QString& tempFolder,
                   int zero, int versionCode);
int odWritePdfFile(const QString& output, const QString& styleFolder);
// Read side: fills the record of a text style.
int odReadDxfTableStyleData(const QString& styleName, CDXFTabStyleMember_t& rec);

} // namespace kervun
