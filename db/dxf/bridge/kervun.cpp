/*
 * Stands in for the PDF/DXF library on a platform that has none: binding fails, and the library
 * entry points do nothing and return 0, which the bridge reads as failure. brUseLibrary in
 * bridge.cpp calls bindWrite and then bindRead each time it finds library mode on, and ignores
 * both results, so callers learn of the missing library only from the zeros of the od functions.
 * The state kept here is a process-wide count of binding attempts and a flag that limits the read
 * side to one attempt.
 */
#include "db/dxf/bridge/kervun.h"

namespace kervun {

// The first 35 names match the od functions below that write, in the same order. The size is
// spelled out: a name too many fails to compile, while one too few would leave an empty entry at
// the end, so change the number together with the list.
const std::array<std::string_view, 49> kWriteNames = {
    "odWriteDxfInit", "odFreeDxfDB", "odWriteDxfHeaderIntData", "odWriteDxfHeaderFltData",
    "odWriteDxfHeaderStrData", "odWriteDxfHeader2DpntData", "odWriteDxfHeader3DpntData",
    "odWriteDxfTableLayerData", "odWriteDxfTableLtypeData", "odWriteDxfTableDimStyleData",
    "odWriteDxfTableStyleData", "odWriteDxfTableVPort", "odWriteDxfTableView",
    "odWriteDxfLineData", "odWriteDxfCircData", "odWriteDxfArcData", "odWriteDxfPointData",
    "odWriteDxfInsertData", "odWriteDxfSolidData", "odWriteDxfTextData", "odWriteDxfDimlData",
    "odWriteDxfDimrData", "odWriteDxfDimaData", "odWriteDxfMtextData", "odWriteDxfEllipseData",
    "odWriteDxfSplineData", "odWriteDxfLWPolylineData", "odWriteDxfLeaderData",
    "odWriteDxfToleranceData", "odWriteDxfHatchData", "odWriteDxfWipeoutData",
    "odWriteDxfSplnPolylineData", "odWriteDxfBlockData", "odWriteDxfFile", "odWritePdfFile",
    // bound, never called
    "odReadDxfInit", "odReadDxfFile", "odWriteDxfTableLayoutData", "odWriteDxf3DFaceData",
    "odWriteDxfAttDefData", "odWriteDxfAttribData", "odWriteDxfShapeData", "odWriteDxfTraceData",
    "odWriteDxfSplnVertexData", "odWriteDxfEarcVertexData", "odWriteDxfEarcPolylineData",
    "odWriteDxfDimdData", "odWriteDxfViewportData", "odWriteDxfImageData",
};

namespace {
// Grows for the life of the process; endWrite does not reset it. It is a plain int, which relies
// on the bridge running on one thread.
int g_attempts = 0;
bool g_readTried = false;
} // namespace

// The library does not exist here: nothing is ever bound, so each write looks again.
bool bindWrite() {
    // Counted on each call, unlike bindRead: three brUseLibrary calls in library mode give 3 write
    // attempts plus 1 read attempt, so loadAttempts returns 4.
    ++g_attempts;
    return false;
}

bool bindRead() {
    if (!g_readTried) {
        // Set before the result is known, so a failed attempt is not repeated.
        g_readTried = true;
        ++g_attempts;
    }
    return false;
}

// With nothing bound there is nothing to release, so it may be called repeatedly or without a
// bindWrite before it.
void endWrite() {}

// The name is not looked up: even entries of kWriteNames answer false.
bool isBound(std::string_view) {
    return false;
}

int loadAttempts() {
    return g_attempts;
}

int odWriteDxfInit() { return 0; }
int odFreeDxfDB() { return 0; }
int odWriteDxfHeaderIntData(uint32_t, uint32_t, const QString&, int) { return 0; }
int odWriteDxfHeaderFltData(uint32_t, uint32_t, const QString&, double) { return 0; }
int odWriteDxfHeaderStrData(uint32_t, uint32_t, const QString&, const QString&) { return 0; }
int odWriteDxfHeader2DpntData(uint32_t, uint32_t, const QString&, double, double) { return 0; }
int odWriteDxfHeader3DpntData(uint32_t, uint32_t, const QString&, double, double, double) { return 0; }
int odWriteDxfTableLayerData(uint32_t, uint32_t, const CDXFTabLayerMember_t&) { return 0; }
int odWriteDxfTableLtypeData(uint32_t, uint32_t, const CDXFTabLtypeMember_t&) { return 0; }
int odWriteDxfTableDimStyleData(uint32_t, uint32_t, const CDXFTabDimStyleMember_t&) { return 0; }
int odWriteDxfTableStyleData(uint32_t, uint32_t, const CDXFTabStyleMember_t&) { return 0; }
int odWriteDxfTableVPort(uint32_t, uint32_t, const CDXFTabVPortMember_t&) { return 0; }
int odWriteDxfTableView(uint32_t, uint32_t, const CDXFTabViewMember_t&) { return 0; }
// From here on the entity functions take the block name by reference, so a caller holding a null
// pointer for model space must pass a string instead.
int odWriteDxfLineData(uint32_t, uint32_t, const CDXFLineMember_t&, const QString&) { return 0; }
int odWriteDxfCircData(uint32_t, uint32_t, const CDXFCircMember_t&, const QString&) { return 0; }
// Arcs share the line record and points the circle record, so the function called, not the record
// type, tells the entity kind.
int odWriteDxfArcData(uint32_t, uint32_t, const CDXFLineMember_t&, const QString&) { return 0; }
int odWriteDxfPointData(uint32_t, uint32_t, const CDXFCircMember_t&, const QString&) { return 0; }
int odWriteDxfInsertData(uint32_t, uint32_t, const CDXFInsertMember_t&, const QString&) { return 0; }
int odWriteDxfSolidData(uint32_t, uint32_t, const CDXFSolidMember_t&, const QString&) { return 0; }
int odWriteDxfTextData(uint32_t, uint32_t, const CDXFTextMember_t&, const QString&) { return 0; }
int odWriteDxfDimlData(uint32_t, uint32_t, const CDXFDimensionMember_t&, const QString&) { return 0; }
int odWriteDxfDimrData(uint32_t, uint32_t, const CDXFDimensionMember_t&, const QString&) { return 0; }
int odWriteDxfDimaData(uint32_t, uint32_t, const CDXFDimensionMember_t&, const QString&) { return 0; }
int odWriteDxfMtextData(uint32_t, uint32_t, const CDXFMtextMember_t&, const QString&) { return 0; }
int odWriteDxfEllipseData(uint32_t, uint32_t, const CDXFEllipseMember_t&, const QString&) { return 0; }
int odWriteDxfSplineData(uint32_t, uint32_t, const CDXFSplineMember_t&, const QString&) { return 0; }
int odWriteDxfLWPolylineData(uint32_t, uint32_t, const CDXFLWPolylineMember_t&, const QString&) { return 0; }
int odWriteDxfLeaderData(uint32_t, uint32_t, const CDXFLeaderMember_t&, const QString&) { return 0; }
int odWriteDxfToleranceData(uint32_t, uint32_t, const CDXFToleranceMember_t&, const QString&) { return 0; }
int odWriteDxfHatchData(uint32_t, uint32_t, const CDXFHatchMember_t&, const QString&) { return 0; }
int odWriteDxfWipeoutData(uint32_t, uint32_t, const CDXFWipeoutMember_t&, const QString&) { return 0; }
int odWriteDxfSplnPolylineData(uint32_t, uint32_t, const CDXFPolylineMember_t&, const QString&) { return 0; }
int odWriteDxfBlockData(uint32_t, uint32_t, const CDXFBlockMember_t&) { return 0; }
// Returns without touching the target, so no file is created or replaced.
int odWriteDxfFile(const QString&, const QString&, const QString&, int, int) { return 0; }
int odWritePdfFile(const QString&, const QString&) { return 0; }
// The record is left as the caller passed it; on 0 its fields hold no style data from here.
int odReadDxfTableStyleData(const QString&, CDXFTabStyleMember_t&) { return 0; }

} // namespace kervun
