// Write entry points of the bridge (engine or library) and the engine write pass.
#include "db/dxf/bridge/br_write.h"

#include "db/dxf/bridge/bridge.h"
#include "db/dxf/bridge/kervun.h"
#include "db/dxf/read/text_codes.h"
#include "db/geom/mvar.h"

#include "platform/codepage.h"

#include <cstring>

// Sends write calls for header variables, tables, blocks and entities down one of two routes, the
// kervun library or the morrit engine, asking brUseLibrary again on each call, so the mode must
// stay the same from init to the end of a write. A caller gets ctx and owner from brNewDxfDatabase
// and hands them back with the records that follow; brWriteDxfFile then turns the collected
// database into a file. Text fields are encoded here before either route sees them, while the
// records themselves are built elsewhere. The engine's file pass runs in steps that wait for
// completion and stop on an interrupt. The flag below is read only on the library route.
int g_bDxfWritePDF = 0;

namespace {

// Replaces the text in place. The writers below call it on the caller's own record, so after a
// write the record holds encoded strings; fill it afresh before writing it again, or the text goes
// through the encoder twice.
void escape(QString& text, bool underscores = false) {
    text = brEncodeDxfText(text, underscores);
}

// Turns a missing block into an empty string, because the library calls take the name by value.
// The engine builders get the pointer itself and so can still tell null from an empty name.
QString blockArg(const QString* block) {
    return block ? *block : QString();
}

// Joins with exactly one separator and accepts either slash as already present: "st" gives
// "st/dxfcv.chg", and "st/" gives the same. An empty folder yields the bare name, with no leading
// slash that would point at the root.
QString inStyleFolder(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Reads a flag shared with the rest of the program; any nonzero value counts as a request to stop.
bool interrupted() {
    return _CKMVar::sm_bDxfInterrupt.load() != 0;
}

} // namespace

void brWriteDxfInit() {
    if (brUseLibrary()) {
        kervun::odWriteDxfInit();
        return;
    }
    brInitEngineWrite();
}

// Either output pointer may be null when the caller doesn't need that value. In library mode no
// engine database is made and the outputs come from a default Context.
void brNewDxfDatabase(int space, uint32_t* ctx, uint32_t* owner) {
    morrit::Context c;
    if (!brUseLibrary()) c = morrit::engNewDatabase(space);
    if (ctx) *ctx = c.ctx;
    if (owner) *owner = c.owner;
}

// Does nothing in library mode; there is no engine database to reserve room in.
void brReserveDxfEntities(int64_t count) {
    if (!brUseLibrary()) morrit::engReserveEntities(count);
}

// Flips the convention: the engine answers 0 for success, callers here expect 1. In library mode
// the answer is 0, so a caller must not take that for a failure of the engine.
int brAddRecord(uint32_t ctx, uint32_t owner) {
    if (brUseLibrary()) return 0;
    return morrit::engAddRecord(morrit::Context{ctx, owner}) == 0 ? 1 : 0;
}

// Leaves buf as it was in library mode and when the engine gives no handle, so the caller should
// set a default first.
void brGetHandSeed(QString& buf, uint32_t ctx, uint32_t owner) {
    if (brUseLibrary()) return;
    char seed[20] = {};
    morrit::engNextHandle(morrit::Context{ctx, owner}, seed, sizeof seed);
    // Forces a terminator into the last byte, so strlen stays inside the buffer even if the engine
    // filled all 20; at most 19 characters are used.
    seed[sizeof seed - 1] = 0;
    if (seed[0]) buf = plat::toUnicode(QByteArrayView(seed, qsizetype(std::strlen(seed))));
}

// ---- header variables

int brWriteDxfHeaderIntData(uint32_t ctx, uint32_t owner, const QString& name, int value) {
    if (brUseLibrary()) return kervun::odWriteDxfHeaderIntData(ctx, owner, name, value);
    return brBuildHeaderInt(ctx, owner, name, value);
}

int brWriteDxfHeaderFltData(uint32_t ctx, uint32_t owner, const QString& name, double value) {
    if (brUseLibrary()) return kervun::odWriteDxfHeaderFltData(ctx, owner, name, value);
    return brBuildHeaderReal(ctx, owner, name, value);
}

// Takes the value by copy, so the encoding stays local and the caller's string is unchanged,
// unlike the record writers below.
int brWriteDxfHeaderStrData(uint32_t ctx, uint32_t owner, const QString& name, QString value) {
    escape(value);
    if (brUseLibrary()) return kervun::odWriteDxfHeaderStrData(ctx, owner, name, value);
    return brBuildHeaderText(ctx, owner, name, value);
}

int brWriteDxfHeader2DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y) {
    if (brUseLibrary()) return kervun::odWriteDxfHeader2DpntData(ctx, owner, name, x, y);
    return brBuildHeader2D(ctx, owner, name, x, y);
}

int brWriteDxfHeader3DpntData(uint32_t ctx, uint32_t owner, const QString& name, double x, double y, double z) {
    if (brUseLibrary()) return kervun::odWriteDxfHeader3DpntData(ctx, owner, name, x, y, z);
    return brBuildHeader3D(ctx, owner, name, x, y, z);
}

// ---- tables

int brWriteDxfTableLayerData(uint32_t ctx, uint32_t owner, CDXFTabLayerMember_t& rec) {
    // Asked once and kept, since the answer decides both the encoding of the name and the route;
    // the two must agree.
    const bool library = brUseLibrary();
    // The layer name alone gets the underscore option, and only for the library. Other text that
    // refers to a layer, such as the one in brWriteDxfBlockData, is encoded without it.
    escape(rec.m_strName, library);
    escape(rec.m_strLineType);
    if (library) return kervun::odWriteDxfTableLayerData(ctx, owner, rec);
    return brBuildLayer(ctx, owner, rec);
}

int brWriteDxfTableLtypeData(uint32_t ctx, uint32_t owner, CDXFTabLtypeMember_t& rec) {
    escape(rec.m_strName);
    escape(rec.m_strDesc);
    if (brUseLibrary()) return kervun::odWriteDxfTableLtypeData(ctx, owner, rec);
    return brBuildLtype(ctx, owner, rec);
}

int brWriteDxfTableDimStyleData(uint32_t ctx, uint32_t owner, CDXFTabDimStyleMember_t& rec) {
    escape(rec.m_strName);
    escape(rec.m_strDIMPOST);
    escape(rec.m_strDIMAPOST);
    escape(rec.m_strDIMBLK);
    escape(rec.m_strDIMBLK1);
    escape(rec.m_strDIMBLK2);
    if (brUseLibrary()) return kervun::odWriteDxfTableDimStyleData(ctx, owner, rec);
    return brBuildDimStyle(ctx, owner, rec);
}

int brWriteDxfTableStyleData(uint32_t ctx, uint32_t owner, CDXFTabStyleMember_t& rec) {
    escape(rec.m_strName);
    escape(rec.m_strFont);
    escape(rec.m_strBigFont);
    escape(rec.m_strFullFont);
    if (brUseLibrary()) return kervun::odWriteDxfTableStyleData(ctx, owner, rec);
    return brBuildStyle(ctx, owner, rec);
}

int brWriteDxfTableVPort(uint32_t ctx, uint32_t owner, CDXFTabVPortMember_t& rec) {
    escape(rec.m_strName);
    if (brUseLibrary()) return kervun::odWriteDxfTableVPort(ctx, owner, rec);
    return brBuildVPort(ctx, owner, rec);
}

// On the engine route no view record is built and the answer is still 1, so a result of 1 doesn't
// show that a view was stored. The name is encoded in both modes.
int brWriteDxfTableView(uint32_t ctx, uint32_t owner, CDXFTabViewMember_t& rec) {
    escape(rec.m_strName);
    if (brUseLibrary()) return kervun::odWriteDxfTableView(ctx, owner, rec);
    return 1;
}

// Both name fields, the layer, the line type and the xref text are encoded before the route is
// chosen, so either side receives the same strings.
int brWriteDxfBlockData(uint32_t ctx, uint32_t owner, CDXFBlockMember_t& rec) {
    escape(rec.m_strLayer);
    escape(rec.m_strName);
    escape(rec.m_strLineType);
    escape(rec.m_strXref);
    escape(rec.m_strName2);
    if (brUseLibrary()) return kervun::odWriteDxfBlockData(ctx, owner, rec);
    return brBuildBlock(ctx, owner, rec);
}

// ---- entities

int brWriteDxfLineData(uint32_t ctx, uint32_t owner, CDXFLineMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfLineData(ctx, owner, rec, blockArg(block));
    return brBuildLine(ctx, owner, rec, block);
}

int brWriteDxfCircData(uint32_t ctx, uint32_t owner, CDXFCircMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfCircData(ctx, owner, rec, blockArg(block));
    return brBuildCirc(ctx, owner, rec, block);
}

int brWriteDxfArcData(uint32_t ctx, uint32_t owner, CDXFLineMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfArcData(ctx, owner, rec, blockArg(block));
    return brBuildArc(ctx, owner, rec, block);
}

int brWriteDxfPointData(uint32_t ctx, uint32_t owner, CDXFCircMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfPointData(ctx, owner, rec, blockArg(block));
    return brBuildPoint(ctx, owner, rec, block);
}

int brWriteDxfInsertData(uint32_t ctx, uint32_t owner, CDXFInsertMember_t& rec, const QString* block) {
    escape(rec.m_strBlock);
    escape(rec.m_strAux);
    if (brUseLibrary()) return kervun::odWriteDxfInsertData(ctx, owner, rec, blockArg(block));
    return brBuildInsert(ctx, owner, rec, block);
}

int brWriteDxfSolidData(uint32_t ctx, uint32_t owner, CDXFSolidMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfSolidData(ctx, owner, rec, blockArg(block));
    return brBuildSolid(ctx, owner, rec, block);
}

int brWriteDxfTextData(uint32_t ctx, uint32_t owner, CDXFTextMember_t& rec, const QString* block) {
    escape(rec.m_strText);
    escape(rec.m_strStyle);
    if (brUseLibrary()) return kervun::odWriteDxfTextData(ctx, owner, rec, blockArg(block));
    return brBuildText(ctx, owner, rec, block);
}

namespace {
// Shared by the three dimension writers so that they encode the same set of fields; a new text
// field in the record belongs here, not in one of them.
void escapeDimension(CDXFDimensionMember_t& rec) {
    escape(rec.m_strBlock);
    escape(rec.m_strText);
    escape(rec.m_strStyle);
    escape(rec.m_strPost);
    escape(rec.m_strBlk);
    escape(rec.m_strBlk1);
    escape(rec.m_strBlk2);
    escape(rec.m_strTextStyle);
}
} // namespace

// The three dimension writers share one engine builder and differ there only in the number passed:
// 0 here, 1 for Dimr, 2 for Dima. The library has a separate call for each.
int brWriteDxfDimlData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block) {
    escapeDimension(rec);
    if (brUseLibrary()) return kervun::odWriteDxfDimlData(ctx, owner, rec, blockArg(block));
    return brBuildDimension(ctx, owner, rec, 0, block);
}

int brWriteDxfDimrData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block) {
    escapeDimension(rec);
    if (brUseLibrary()) return kervun::odWriteDxfDimrData(ctx, owner, rec, blockArg(block));
    return brBuildDimension(ctx, owner, rec, 1, block);
}

int brWriteDxfDimaData(uint32_t ctx, uint32_t owner, CDXFDimensionMember_t& rec, const QString* block) {
    escapeDimension(rec);
    if (brUseLibrary()) return kervun::odWriteDxfDimaData(ctx, owner, rec, blockArg(block));
    return brBuildDimension(ctx, owner, rec, 2, block);
}

int brWriteDxfMtextData(uint32_t ctx, uint32_t owner, CDXFMtextMember_t& rec, const QString* block) {
    escape(rec.m_strText);
    escape(rec.m_strStyle);
    if (brUseLibrary()) return kervun::odWriteDxfMtextData(ctx, owner, rec, blockArg(block));
    return brBuildMtext(ctx, owner, rec, block);
}

int brWriteDxfEllipseData(uint32_t ctx, uint32_t owner, CDXFEllipseMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfEllipseData(ctx, owner, rec, blockArg(block));
    return brBuildEllipse(ctx, owner, rec, block);
}

int brWriteDxfSplineData(uint32_t ctx, uint32_t owner, CDXFSplineMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfSplineData(ctx, owner, rec, blockArg(block));
    return brBuildSpline(ctx, owner, rec, block);
}

int brWriteDxfLWPolylineData(uint32_t ctx, uint32_t owner, CDXFLWPolylineMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfLWPolylineData(ctx, owner, rec, blockArg(block));
    return brBuildLWPolyline(ctx, owner, rec, block);
}

int brWriteDxfLeaderData(uint32_t ctx, uint32_t owner, CDXFLeaderMember_t& rec, const QString* block) {
    escape(rec.m_strStyle);
    escape(rec.m_strAnnotation);
    escape(rec.m_strArrowBlock);
    if (brUseLibrary()) return kervun::odWriteDxfLeaderData(ctx, owner, rec, blockArg(block));
    return brBuildLeader(ctx, owner, rec, block);
}

int brWriteDxfToleranceData(uint32_t ctx, uint32_t owner, CDXFToleranceMember_t& rec, const QString* block) {
    escape(rec.m_strStyle);
    escape(rec.m_strText);
    if (brUseLibrary()) return kervun::odWriteDxfToleranceData(ctx, owner, rec, blockArg(block));
    return brBuildTolerance(ctx, owner, rec, block);
}

int brWriteDxfWipeoutData(uint32_t ctx, uint32_t owner, CDXFWipeoutMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfWipeoutData(ctx, owner, rec, blockArg(block));
    return brBuildWipeout(ctx, owner, rec, block);
}

int brWriteDxfHatchData(uint32_t ctx, uint32_t owner, CDXFHatchMember_t& rec, const QString* block) {
    escape(rec.m_strPattern);
    if (brUseLibrary()) return kervun::odWriteDxfHatchData(ctx, owner, rec, blockArg(block));
    return brBuildHatch(ctx, owner, rec, block);
}

int brWriteDxfSplnPolylineData(uint32_t ctx, uint32_t owner, CDXFPolylineMember_t& rec, const QString* block) {
    if (brUseLibrary()) return kervun::odWriteDxfSplnPolylineData(ctx, owner, rec, blockArg(block));
    return brBuildSplinePolyline(ctx, owner, rec, block);
}

// ---- the file

int brWriteDxfFile(const QString& target, const QString& styleFolder, const QString& tempFolder, int logSwitch,
                   int versionCode) {
    // The PDF flag counts only inside this branch and only when it is exactly 1; the engine route
    // ignores it. The PDF call takes no temp folder, log switch or version.
    if (brUseLibrary()) {
        if (g_bDxfWritePDF == 1) return kervun::odWritePdfFile(target, styleFolder);
        return kervun::odWriteDxfFile(target, styleFolder, tempFolder, logSwitch, versionCode);
    }
    return brEngineWriteFile(target, styleFolder, tempFolder, logSwitch, versionCode);
}

// Runs an analysis pass, a second pass if the wanted format differs from the first one, then the
// write. Answers 1 only when all of them finish without an interrupt. The temp folder is accepted
// but unused, while the option file goes into the style folder.
int brEngineWriteFile(const QString& target, const QString& styleFolder, const QString&, int logSwitch,
                      int versionCode) {
    // The engine writes the target itself, whole, beside it and renamed over it only when all
    // of it reached the disk: no work files, and the old file stays on any failure.
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: "out.v2/plan" has no extension, while "plan.dwg"
    // gives "dwg" and so type 2 whatever its case. Anything else is type 0.
    const QString extension = dot > slash ? target.mid(dot + 1) : QString();
    const int type = extension.compare(QLatin1String("DWG"), Qt::CaseInsensitive) == 0 ? 2 : 0;
    const int flag = (versionCode >= 1 && versionCode <= 3) ? 1 : 0;
    // The format for the first pass: code 3 starts at AC1015, all others at AC1012. Codes 1 and 3
    // thereby already have their target format and skip the second pass.
    const int first = versionCode == 3 ? morrit::kFmtAC1015 : morrit::kFmtAC1012;
    const QString optionFile = inStyleFolder(styleFolder, QStringLiteral("dxfcv.chg"));
    // Only a switch of exactly 1 gives a log path; any other value passes an empty name.
    auto log = [&](const char* name) {
        return logSwitch == 1 ? inStyleFolder(styleFolder, QString::fromLatin1(name)) : QString();
    };
    // The interrupt is checked after the wait, so a stop requested while a step was running fails
    // the write even if that step itself succeeded.
    auto waited = [&](bool wantResult, int* result) {
        return brWaitEngine(wantResult, result) == 1 && !interrupted();
    };

    brWriteOptionFile(optionFile, first, -1, flag, 1, 0, 0, 0);
    int format = 0;
    if (morrit::engAnalyseFile(log("analyze.log"), QString(), optionFile) != 0) return 0;
    // Only success of the wait matters here; the value received in format isn't used further down.
    if (!waited(true, &format)) return 0;

    // Indexed by versionCode, so the order is fixed: 0 is AC1009, 1 AC1012, 2 AC1014, 3 AC1015 and
    // 4 AC1006.
    static const int kTargetFormat[] = {morrit::kFmtAC1009, morrit::kFmtAC1012, morrit::kFmtAC1014,
                                        morrit::kFmtAC1015, morrit::kFmtAC1006};
    // Must stay ahead of the lookup, which would otherwise read outside the five entries. A code
    // such as 7 is thus refused only after the analysis has run.
    if (versionCode < 0 || versionCode > 4) return 0;
    const int targetFormat = kTargetFormat[versionCode];
    // Code 2, for example, was analysed as AC1012 and now goes through a second pass as AC1014.
    // The option file is written again under the same path, which is why the first pass has to be
    // finished by then.
    if (targetFormat != first) {
        brWriteOptionFile(optionFile, targetFormat, -2, flag, 0, 0, 0, 0);
        if (morrit::engLoadFile(log("dxfwrite.log"), QString(), optionFile) != 0) return 0;
        if (!waited(false, nullptr)) return 0;
    }
    if (morrit::engWriteFile(target, type, 1) != 0) return 0;
    if (!waited(false, nullptr)) return 0;
    // Reached only after the write has completed, because the database must outlive it. From here
    // on the ctx and owner of this database must not be used; a new write starts with a new one.
    brWriteDxfEnd();
    return 1;
}

// Releases whatever the current mode holds, so the mode must still be the one the write was made
// in. The engine pass calls it on success; the library branch of brWriteDxfFile does not call it
// here.
void brWriteDxfEnd() {
    if (brUseLibrary()) {
        // The write is ended before the library's database is freed; keep this order.
        kervun::endWrite();
        kervun::odFreeDxfDB();
        return;
    }
    morrit::engFreeDatabase();
}
