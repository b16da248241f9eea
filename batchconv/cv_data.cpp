// Converting one file for the host: a read step into a windowless database and a write step
// to the destination, a DXF/DWG source with several paper-space layouts split into one file
// per layout, and one log line per result.

#include "batchconv/cv_state.h"
#include "batchconv/tvane_cv.h"
#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/core/env.h"
#include "db/core/head.h"
#include "db/core/temp_folder.h"
#include "db/dxf/bridge/sellan.h"
#include "db/dxf/params/conv_prms.h"
#include "db/file/native/file_att.h"
#include "db/file/native/oldv.h"
#include "db/geom/mvar.h"
#include "db/special/block.h"
#include "db/special/symb.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>

#include <vector>

using namespace tvanecv;

namespace {

// Open stands for a source that is missing or cannot be opened, which is kept apart from one that
// opens but fails to convert.
enum LogCode : WORD { kLogOpen = 0, kLogDone = 1, kLogRead = 2, kLogWrite = 3 };

// What a step gave: failed, done (go on), or the whole conversion finished.
enum class Step { Fail, Go, Finished };

// The extensions to compare must be given in upper case with their dot, since the path's own
// extension is brought to upper case first.
bool isExt(const QString& path, std::initializer_list<const char*> exts) {
    const QString e = cvExtUpper(path);
    for (const char* x : exts)
        if (e == QLatin1String(x)) return true;
    return false;
}

// The log file of the log argument: a path without extension is a folder holding "convert.log".
QString logFileOf(const QString& log) {
    if (log.isEmpty()) return QString();
    // "/out" and "/out/" both give "/out/convert.log", while "/out/run.txt" is used as it stands.
    if (QFileInfo(log).suffix().isEmpty()) return log + (log.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("convert.log");
    return log;
}

// Both switches must be on. A database whose m_bCnvLog was cleared stays silent even when the host
// asked for a log.
void writeLog(CZlBase* base, bool logging, WORD code) {
    if (logging && base->m_bCnvLog) base->ckWriteCnvLogFile(code);
}

int dateStamp() {
    const QDate d = QDate::currentDate();
    // The date as one number counted from 1900: 15 March 2024 is 20240315 and gives 1240315; 31
    // December 1999 gives 991231.
    return d.year() * 10000 + d.month() * 100 + d.day() - 19000000;
}

// Runs the converter from source to output; 1 when it wrote the output (exit code 1). A
// failed run removes the output.
int runConverter(const QString& source, const QString& output, const QString& log) {
    if (source.isEmpty() || output.isEmpty() || !QFileInfo(source).isFile()) return 0;
    const CvFolders f = cvCurrentFolders();
    // The name is joined on directly, so execPath has to end with a separator.
    const QString program = f.execPath + QStringLiteral("TvConv");
    if (f.execPath.isEmpty() || !QFileInfo(program).isExecutable()) return 0;
    QStringList args;
    if (!log.isEmpty()) args << QStringLiteral("-S");
    // The order is the converter's command line: an optional -S, source, output, parameter file,
    // 1, and the log path last. The switch and the log path come together or not at all.
    args << source << output << cvState().dxfParam << QStringLiteral("1");
    if (!log.isEmpty()) args << log;
    QProcess p;
    // With the streams on the null device, the converter cannot wait for input from the host's
    // console or write into its output.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted()) return 0;
    // Waits without a time limit, so the host's call blocks until the converter ends.
    p.waitForFinished(-1);
    // A crashed run is given -1, so its exit code cannot be mistaken for the 1 that means success.
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (code == 1) return 1;
    QFile::remove(output);
    return 0;
}

void loadCurrentSettings(CZlBase* base) {
    ckLoadEnvInfo(base);
    ckLoadInitInfo(base);
}

// Reads the native or older native file through an archive.
int readNative(CZlBase* base, const QString& path, int kind) {
    plat::CFile file;
    // -1 means the file could not be opened and 0 that reading it failed; readStep logs an open
    // error for -1.
    if (!QFileInfo(path).isFile() || !file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return -1;
    // The mode is a static shared by the whole program, so the guard clears it on each way out,
    // exceptions included. Otherwise the next native read would still run in this mode.
    _CKMVar::sm_bV4PiwCnvMode = kind == 6 ? 1 : 0;
    const auto reset = qScopeGuard([] { _CKMVar::sm_bV4PiwCnvMode = 0; });
    try {
        plat::CArchive ar(&file, plat::CArchive::load);
        // The reader is chosen by extension, not by kind; kind affects just the mode set above.
        const int ok = isExt(path, {".PI3", ".PR3"}) ? base->ckReadOldV(ar, 1, 3, 1) : base->ckRead(ar, 1, 3, 1);
        ar.Close();
        return ok ? 1 : 0;
    } catch (const plat::CException&) {
        return 0;
    }
}

// Places a symbol file's entities as one symbol at its base point.
int readSymbol(CZlBase* base, CZlEntGrp* grp, const QString& path, tagDVT2D& basePt) {
    CZlFileAtt att;
    CZlProp props;
    const bool oldV = cvFileKind(path) >= 5;
    const int attOk = oldV ? _kLoadOldVFileAtt(path, &att, &props, nullptr) : _kLoadZlFileAtt(path, &att, &props, nullptr);
    // Missing attributes do not stop the conversion; the symbol is then placed without them.
    if (attOk) {
        base->theZlFileAtt() = att;
        if (props.ckGetCn() > 0) base->theZlProp() = props;
    }
    CKDReg2D region;
    int paramCn = 0;
    const bool sy3 = isExt(path, {".SY3"});
    if (!sy3) {
        std::string rev;
        // A file carrying exactly this revision text is refused before anything is added to the
        // database.
        if (_kLoadZlFileAtt(path, nullptr, nullptr, &rev) && rev == "T-Vane Brandel V5.0/W") return 0;
    }
    // The first pass supplies the base point that the append below takes as its position, so it
    // has to succeed first.
    const int pre = sy3 ? base->ckAppendPreOldV(path, &basePt, &paramCn, nullptr, &region, 0, nullptr)
                        : base->ckAppendPre(path, &basePt, &paramCn, nullptr, &region, 0, nullptr);
    if (pre != 1) return 0;
    // The earlier value is saved and put back, rather than reset to 0, because a caller may
    // already have set this shared switch.
    const int saved = _CKMVar::sm_bNotConvSymb2Block;
    _CKMVar::sm_bNotConvSymb2Block = 1;
    const auto restore = qScopeGuard([saved] { _CKMVar::sm_bNotConvSymb2Block = saved; });
    CKDReg2D got;
    const int n = sy3 ? base->ckAppendOldV(path, basePt, 1.0, 0.0, 1.0, 0, 0, 0, 0, 0, 0, 1, 1, &got, 0, 0)
                      : base->ckAppend(path, basePt, 1.0, 0.0, 1.0, 0, 0, 0, 0, 0, 0, 1, 1, &got, 0, 0);
    if (n <= 0) return 0;
    int at = -1;
    if (auto* symb = dynamic_cast<CZlSymb*>(grp->_ckGetSelZlSymb(&at))) {
        // The file's entities are written without their member mark: the ones after its symbol
        // record are the symbol's members again (up to a further symbol, which keeps its own).
        for (int i = at + 1; i < grp->ckGetEntCn(); ++i) {
            // With the symbol at 0 and another symbol at 4, entities 1 to 3 are marked and the
            // loop stops at 4.
            CZlEnt* e = grp->ckGetEntAt(i);
            if (dynamic_cast<CZlSymb*>(e)) break;
            e->m_bySymb = 1;
        }
        symb->m_dAngle = 0;
        symb->m_dScale = 1.0;
        symb->m_vtIns = basePt;
        symb->m_bySymb = 1;
        // The symbol gets its own copy of the properties, and no list at all when the file has
        // none.
        symb->m_pProp = props.ckGetCn() > 0 ? std::make_unique<CZlProp>(props) : nullptr;
    }
    return 1;
}

// Fills the document from the source by one of several routes. A route that has already loaded the
// entities empties readPath; a path still set afterwards means a native file remains to be read.
// Finished is returned when the converter has written the destination itself, so there is nothing
// left to write.
Step readStep(CZilDummyDoc& doc, const QString& source, const QString& destination, int kind, const QString& log) {
    CZlBase* base = doc.thisDbBase();
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    const bool logging = !log.isEmpty();
    // Set before the first check, because writeLog looks at these fields when the source turns out
    // to be missing.
    base->m_bCnvLog = logging ? 1 : 0;
    base->m_strCnvLog[0] = logFileOf(log);
    base->m_strCnvLog[1] = QFileInfo(source).fileName();
    {
        CkProfileCustomize c;
        QString font = c.GetV40FontFile();
        if (font.isEmpty()) font = cvCurrentFolders().basePath + QStringLiteral("Style/DudavUda.fnt");
        CZlBase::sm_V40FontFile = font;
    }
    if (!QFileInfo::exists(source)) {
        writeLog(base, logging, kLogOpen);
        return Step::Fail;
    }
    loadCurrentSettings(base);
    // These start out describing a plain native read and are changed by the routes below.
    QString readPath = source;
    bool tempOutput = false;
    int readKind = kind;
    tagDVT2D symbolBase{0, 0};
    bool symbolSource = false;
    if (isExt(source, {".DXF", ".DWG"})) {
        if (!GetDxfPrmOldCnv()) {
            if (!grp->ckReadDXF(source, cvState().dxfParam, 1, 1, 1)) {
                writeLog(base, logging, kLogRead);
                return Step::Fail;
            }
            readPath.clear();
        } else {
            // Clearing the switch also keeps CvDataZil from adding its own closing line after a
            // Finished run.
            base->m_bCnvLog = 0; // the converter writes the log
            if (!isExt(destination, {".TVG"})) {
                // The converter writes the destination itself: nothing more to do.
                return runConverter(source, destination, log) ? Step::Finished : Step::Fail;
            }
            // Its output goes to the private temporary folder, never beside the user's files.
            const QString name = QFileInfo(destination).completeBaseName() +
                                 (isExt(source, {".SY3"}) ? QStringLiteral(".syw") : QStringLiteral(".piw"));
            const QString out = _oMakeFullTempName(name);
            if (out.isEmpty() || !runConverter(source, out, log)) return Step::Fail;
            readPath = out;
            tempOutput = true;
            // The converter's output is read as kind 6, which turns on the special mode in
            // readNative.
            readKind = 6;
        }
    } else if (isExt(source, {".SFC", ".P21"})) {
        // The library of the source's form, whatever the last write chose.
        CZlBase::sm_bSXF_APIMode = isExt(source, {".SFC"}) ? 1 : 0;
        if (!grp->ckReadSXF(source)) {
            writeLog(base, logging, kLogRead);
            return Step::Fail;
        }
        base->ckClearSXFCvTab(0);
        base->theZlRef().m_vtBase = {0, 0};
        readPath.clear();
    } else if (isExt(source, {".SYW", ".SY3", ".SYD"})) {
        if (!readSymbol(base, grp, source, symbolBase)) {
            writeLog(base, logging, kLogRead);
            return Step::Fail;
        }
        symbolSource = true;
        readPath.clear();
    }
    if (!readPath.isEmpty()) {
        const int r = readNative(base, readPath, readKind);
        // The temporary file is removed as soon as it has been read, before the result is
        // examined, so a failed read does not leave it behind.
        if (tempOutput) QFile::remove(readPath);
        if (r < 0) {
            writeLog(base, logging, kLogOpen);
            return Step::Fail;
        }
        if (r == 0) return Step::Fail;
    }
    base->theZlFileAtt().m_iUpdated = dateStamp();
    ckSetRefRegionOfDrawing(base);
    // Set after the region call so that the symbol file's own base point is what remains;
    // writeStep takes its base point from this record.
    if (symbolSource) base->theZlRef().m_vtBase = symbolBase;
    return Step::Go;
}

// Dissolves every block of the group, blocks among the members in turn.
void dissolveBlocks(CZlEntGrp* grp) {
    // Handles one block per pass and then searches from the start, because removal and insertion
    // shift the indexes and a member may itself be a block. A group of a line and a block holding
    // an arc and an inner block with a circle becomes line, arc and inner block, then line, arc
    // and circle.
    for (;;) {
        int index = -1;
        for (int i = 0; i < grp->ckGetEntCn() && index < 0; ++i)
            if (CZlBlock::s_ckAsBlock(grp->ckGetEntAt(i))) index = i;
        if (index < 0) return;
        std::vector<CZlEnt*> members;
        CZlBlock* block = CZlBlock::s_ckAsBlock(grp->ckGetEntAt(index));
        grp->_ckSepBlock(block, members, 0);
        if (!grp->ckDel(1, &index, 0, nullptr, nullptr, nullptr)) {
            // The members belong to this function until ckInc takes them, so they are deleted if
            // their block cannot be removed. The group then keeps that block and the work ends.
            for (CZlEnt* e : members) e->ckDel();
            return;
        }
        for (CZlEnt* e : members) {
            e->_ckSelOn();
            grp->ckInc(e, 1, 0, nullptr);
        }
        grp->ckReBuildGrpCnAr(1);
    }
}

bool writeSymbol(CZlBase* base, CZlEntGrp* grp, const QString& destination, const tagDVT2D& basePt,
                 const CKDReg2D& region) {
    if (isExt(destination, {".SY3"})) return false; // older symbol files are never written
    CZlSymb record;
    // Starts from the default record and then takes the border of the first symbol in the group,
    // if there is one; later symbols are not consulted.
    record.ckLoadDef(base, -1);
    for (int i = 0; i < grp->ckGetEntCn(); ++i) {
        if (auto* s = dynamic_cast<CZlSymb*>(grp->ckGetEntAt(i))) {
            s->m_border._ckCopy_CTvBorder(record.m_border);
            break;
        }
    }
    base->theZlRef().m_vtBase = basePt;
    base->theZlRef().m_reg = region;
    // The target revision follows the extension: 20 for .SYD, otherwise 10, the same numbers
    // writeStep uses for kinds 4 and 0.
    base->m_iRevTarget = isExt(destination, {".SYD"}) ? 20 : 10;
    record.m_strName = QFileInfo(destination).completeBaseName();
    // The symbol file holds the selected entities: all of them.
    for (int i = 0; i < grp->ckGetEntCn(); ++i) grp->ckGetEntAt(i)->_ckSelOn();
    grp->ckReBuildGrpCnAr(1);
    return base->ckSaveSymbFile(destination, &record) != 0;
}

Step writeStep(CZilDummyDoc& doc, const QString& source, const QString& destination, int kind, const QString& log) {
    CZlBase* base = doc.thisDbBase();
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    const bool logging = !log.isEmpty();
    base->m_bCnvLog = logging ? 1 : 0;
    // Copied before settings may be loaded again below, so writeSymbol can restore the values that
    // readStep left.
    const tagDVT2D basePt = base->theZlRef().m_vtBase;
    const CKDReg2D region = base->theZlRef().m_reg;
    // Kind 3 is kind 1 with the current settings loaded afresh before writing.
    if (kind == 3) {
        loadCurrentSettings(base);
        kind = 1;
    }
    // Kind 6 leaves the format to the destination's extension; with one not named here it stays 6,
    // and a native write then uses the file's own revision.
    if (kind == 6) {
        if (isExt(destination, {".PIW"})) kind = 0;
        else if (isExt(destination, {".TVG"})) kind = 4;
    }
    // Logs and returns in one step, so the failing branches below report in the same way.
    auto fail = [&] {
        writeLog(base, logging, kLogWrite);
        return Step::Fail;
    };
    try {
        // Tested ahead of the extension checks: kind 5 alone selects this format, and the
        // extension merely picks its variant.
        if (kind == 5) {
            CZlBase::sm_bSXF_APIMode = isExt(destination, {".SFC"}) ? 1 : 0;
            if (!grp->ckWriteSXF(destination)) return fail();
            base->ckClearSXFCvTab(1);
            return Step::Go;
        }
        if (isExt(destination, {".DXF", ".DWG"})) {
            QString param = cvState().dxfParam;
            // Without a parameter file from the host, the one named in the user's registry
            // settings is tried, provided it exists. With neither, the write fails.
            if (param.isEmpty()) {
                plat::RegKey key;
                if (key.open(plat::RegRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vorne\\TvConv\\2013LT\\DXF"))) {
                    const QString user = key.queryString(QStringLiteral("UserPrmFileName")).value_or(QString()).left(1023);
                    if (QFileInfo(user).isFile()) param = user;
                }
            }
            if (param.isEmpty()) return fail();
            // The stored path serves a single write. The local copy is used below, and CvDataZil
            // saves the path around this call when it writes several layouts.
            cvState().dxfParam.clear();
            return grp->ckWriteDXF(destination, param) ? Step::Go : fail();
        }
        if (isExt(destination, {".SYW", ".SY3", ".SYD"}))
            return writeSymbol(base, grp, destination, basePt, region) ? Step::Go : fail();
        // Native destinations. The older format has no writer here: nothing is written.
        if (kind == 2) return fail();
        // Kinds 0, 4 and 1 force revisions 10, 20 and 2; another kind keeps the revision the
        // database was read with.
        int revision = base->m_iRevFile;
        if (kind == 0) revision = 10;
        else if (kind == 4) revision = 20;
        else if (kind == 1) revision = 2;
        CZlEnv* env = base->ckGetCZlEnv();
        const int unit = env->kGetUnitLenth();
        // For kind 1, unit 1 and units above 4 are written as 0: unit 5 is replaced for the write
        // and put back afterwards, while unit 3 is left alone.
        const bool unitChanged = kind == 1 && (unit == 1 || unit > 4);
        if (unitChanged) env->kSetUnitLenth(0);
        // Has to run before the write, and applies when a .TVG source goes to revision 2 or lower,
        // as kind 1 does.
        if (isExt(source, {".TVG"}) && revision <= 2) dissolveBlocks(grp);
        const int ok = ckWriteNativeFile(base, destination, revision);
        if (unitChanged) env->kSetUnitLenth(unit);
        return ok ? Step::Go : fail();
    } catch (const plat::CException&) {
        // An exception can leave a half-written file, so it is removed before the failure is
        // logged.
        QFile::remove(destination);
        return fail();
    }
}

QString layoutDestination(const QString& destination, const QString& layout) {
    const QFileInfo fi(destination);
    const QString ext = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    // For "/out/plan.dwg" and layout "A1" the four characters of ".dwg" are cut off and the result
    // is "/out/plan_A1.dwg". Without an extension, "/out/plan" becomes "/out/plan_A1".
    const QString stem = ext.isEmpty() ? destination : destination.left(destination.size() - ext.size());
    return stem + u'_' + layout + ext;
}

} // namespace

// Answers 1 on success and 0 on failure. The document lives inside the call, and the exceptions
// caught at the end become 0 rather than reaching a C caller.
extern "C" int CvDataZil(const char16_t* sourceArg, const char16_t* destinationArg, int kind, const char16_t* logArg) {
    InitCvZil();
    const QString source = fromUtf16(sourceArg), destination = fromUtf16(destinationArg), log = fromUtf16(logArg);
    const bool logging = !log.isEmpty();
    try {
        CZlDxfConvPrms prms;
        prms.ckLoadParamFile(cvState().dxfParam);
        QStringList layouts;
        // Layout names are gathered only for these two parameter values; with fewer than two names
        // the source is converted once in the ordinary way.
        if (isExt(source, {".DXF", ".DWG"}) && prms.m_in.m_nInDataSpace == 1 && prms.m_in.m_nInAnotPropSw == 2)
            ckGetDxfFile_LayoutNameList(source, layouts);
        if (layouts.size() >= 2) {
            const QFileInfo param(cvState().dxfParam);
            // readStep takes its parameters from a file, so the layout name is passed by saving a
            // changed parameter set next to the original.
            const QString layoutParam = param.absolutePath() + QStringLiteral("/__ZilTmp_PaperNamePrm__.pry");
            bool writeFailed = false;
            for (qsizetype i = 0; i < layouts.size(); ++i) {
                // A fresh document for each layout keeps entities of the previous one out of the
                // next file; the source is read again each time.
                CZilDummyDoc doc(1);
                prms.m_in.m_strInPaperSpaceName = layouts[i];
                if (!prms.ckSaveParamFile(layoutParam)) return 0;
                cvState().dxfParam = layoutParam;
                // A failed read ends the whole conversion, whereas a failed write below lets the
                // remaining layouts go on.
                if (readStep(doc, source, destination, kind, log) == Step::Fail) return 0;
                // For a DXF or DWG destination writeStep empties this path, so a copy is kept and
                // put back after the call.
                const std::u16string keep = cvState().dxfParam.toStdU16String();
                if (writeStep(doc, source, layoutDestination(destination, layouts[i]), kind, log) == Step::Fail) {
                    // A failed layout: the others are still written, and the result tells.
                    writeFailed = true;
                }
                cvState().dxfParam = QString::fromStdU16String(keep);
                // One closing line stands for the whole set, written after the last layout and
                // left out if a layout failed.
                if (i == layouts.size() - 1 && logging && !writeFailed) {
                    doc.thisDbBase()->m_bCnvLog = 1;
                    writeLog(doc.thisDbBase(), true, kLogDone);
                }
            }
            return writeFailed ? 0 : 1;
        }
        CZilDummyDoc doc(1);
        const Step read = readStep(doc, source, destination, kind, log);
        if (read == Step::Fail) return 0;
        // A Finished read skips the write step, since the destination already exists and the
        // document is empty.
        if (read == Step::Go && writeStep(doc, source, destination, kind, log) == Step::Fail) return 0;
        if (doc.thisDbBase()->m_bCnvLog) writeLog(doc.thisDbBase(), logging, kLogDone);
        return 1;
    } catch (const plat::CException&) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
