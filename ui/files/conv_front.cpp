#include "ui/files/conv_front.h"

#include "db/core/base.h"
#include "db/core/dummy_doc.h"
#include "db/core/ent_grp.h"
#include "db/core/temp_folder.h"
#include "db/geom/mvar.h"
#include "platform/atomic_file.h"
#include "platform/msgbox.h"
#include "res/zil_res.h"
#include "ui/files/dxf_progress.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_env.h"
#include "ui/settings/profile_init.h"
#include "ui/settings/ui_file_ops.h"
#include "ui/settings/ui_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

constexpr int kPollMs = 10;
constexpr int kStartMs = 10'000;
constexpr int kReapMs = 10'000;
// The exit codes of the converter, and the front end's code of a stopped conversion.
constexpr int kDone = 1;
constexpr int kNoWorkFile = 3;
constexpr int kStopped = -2;

QString& converterOverride() {
    static QString program;
    return program;
}

bool isDxfDwg(const QString& path) {
    const QString upper = path.toUpper();
    return upper.endsWith(QLatin1String(".DXF")) || upper.endsWith(QLatin1String(".DWG"));
}

bool isSourceFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QString styleFolderArg() {
    QString style = Zilui_GetStylePath();
    if (style.size() > 1 && (style.endsWith(QLatin1Char('/')) || style.endsWith(QLatin1Char('\\')))) style.chop(1);
    return style;
}

// A private folder of this conversion inside the program's temporary folder (mode 0700),
// removed with everything in it when the conversion ends.
std::unique_ptr<QTemporaryDir> makeWorkFolder() {
    const QString probe = _oMakeFullTempName(QStringLiteral("cnv"));
    if (probe.isEmpty()) return nullptr;
    auto dir = std::make_unique<QTemporaryDir>(QFileInfo(probe).absolutePath() + QStringLiteral("/cnv-XXXXXX"));
    if (!dir->isValid()) return nullptr;
    return dir;
}

// The one-shot parameter file is used by one conversion attempt.
void dropOneShotParamFile() {
    const QString oneShot = Zilui_GetConvTempFile();
    if (oneShot.isEmpty()) return;
    QFile::remove(oneShot);
    Zilui_SetConvTempFile(QString());
}

// Copies from (a regular file) over to through the atomic writer: the target is either the
// whole copy or as it was.
bool replaceWholeFile(const QString& from, const QString& to) {
    if (!QFileInfo(from).isFile()) return false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    plat::AtomicFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return false;
        if (out.write(chunk) != chunk.size()) return false;
    }
    return out.commit();
}

struct ConverterRun {
    bool started = false;
    bool stopped = false;
    int exitCode = -1;
    QByteArray errors; // the end of what the converter wrote to its error output
};

// Enough of the converter's error output for its reason; older lines give way.
constexpr qsizetype kErrorTailBytes = 64 * 1024;

void keepErrorTail(QByteArray& kept, const QByteArray& more) {
    kept += more;
    if (kept.size() > kErrorTailBytes) kept.remove(0, kept.size() - kErrorTailBytes);
}

// Why the converter could not read a file, from its error output: the reason its reading
// error gave, else its own last line; empty when it said nothing.
QString converterReason(const QByteArray& errors) {
    const QString text = QString::fromUtf8(errors);
    const QString mark = QStringLiteral("理由: ");
    const qsizetype at = text.lastIndexOf(mark);
    if (at >= 0) {
        const qsizetype from = at + mark.size();
        const qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        const QString why = text.mid(from, end < 0 ? -1 : end - from).trimmed();
        if (!why.isEmpty()) return why;
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("TvConv: "))) line = line.mid(8);
        if (!line.isEmpty()) return line;
    }
    return {};
}

// The reading error box of a DXF/DWG the converter could not read, with its reason; the
// reason also goes to the conversion log.
void reportDxfReadFailure(const QString& source, const QString& reason) {
    QString text = QStringLiteral("読み込みエラーが起こりました。データを確認して下さい。");
    if (!reason.isEmpty()) text += QStringLiteral("\n\n理由: ") + reason;
    plat::messageBox(text, MB_OK | MB_ICONERROR);
    if (Zilui_GetCnvLog()) Zilui_OutputDxfCnvLogReason(source, reason);
}

// Starts the converter with the arguments in the private folder and watches it every 10 ms;
// a set stop switch (when watchStop) kills it.
ConverterRun runConverter(const QString& program, const QStringList& args, const QString& folder, bool watchStop) {
    ConverterRun run;
    if (program.isEmpty()) return run;
    QProcess proc;
    proc.setWorkingDirectory(folder);
    proc.setStandardInputFile(QProcess::nullDevice());
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setReadChannel(QProcess::StandardError);
    proc.start(program, args);
    if (!proc.waitForStarted(kStartMs)) {
        proc.kill();
        proc.waitForFinished(kReapMs);
        return run;
    }
    run.started = true;
    while (!proc.waitForFinished(kPollMs)) {
        keepErrorTail(run.errors, proc.readAllStandardError());
        if (proc.state() == QProcess::NotRunning) break;
        if (watchStop && _CKMVar::sm_bDxfInterrupt.load() != 0) {
            proc.kill();
            proc.waitForFinished(kReapMs);
            run.stopped = true;
            return run;
        }
    }
    keepErrorTail(run.errors, proc.readAllStandardError());
    if (proc.exitStatus() == QProcess::NormalExit) run.exitCode = proc.exitCode();
    return run;
}

// Reads the DXF/DWG into a windowless database and writes it natively at out: 1, or 0 when
// the read failed or was stopped, or the file could not be written.
int convertInProcess(const QString& source, const QString& param, const QString& out) {
    CZilDummyDoc doc(0);
    CZlBase* base = doc.thisDbBase();
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    if (!base || !grp) return 0;
    if (!grp->ckReadDXF(source, param, 1, 1, 1)) return 0;
    if (_CKMVar::sm_bDxfInterrupt.load() != 0) return 0;
    ckSetRefRegionOfDrawing(base);
    return ckWriteNativeFile(base, out, 20);
}

} // namespace

namespace tvui {

QString convTempName(const QString& base, const QString& kind) {
    const qsizetype kindDot = kind.indexOf(QLatin1Char('.'));
    const qsizetype baseDot = base.lastIndexOf(QLatin1Char('.'));
    if (kindDot < 0 || baseDot < 0) return base;
    const bool symbol = kind.mid(kindDot).compare(QLatin1String(".sy3"), Qt::CaseInsensitive) == 0;
    return base.left(baseDot) + (symbol ? QStringLiteral(".syw") : QStringLiteral(".piw"));
}

QString converterProgram() {
    if (!converterOverride().isEmpty()) return converterOverride();
    return Zilui_GetBinPath() + QStringLiteral("TvConv");
}

void setConverterProgramForTests(const QString& program) { converterOverride() = program; }

} // namespace tvui

int ConvertToPiw(const QString& source, const QString& destination) {
    // A forced in-process read serves this one conversion, whatever becomes of it.
    const auto forceDone = qScopeGuard([] { _CKMVar::sm_bDxfLoadForceReViPS = 0; });
    if (destination.isEmpty() || !isSourceFile(source)) return 0;
    // The settings library names the style folder the DXF reader works in.
    const QString styleArg = styleFolderArg();
    const auto work = makeWorkFolder();
    if (!work) {
        _ZilMessageBox(2102, 0);
        return 0;
    }
    // The converter's name goes into this conversion's own folder: nothing beside the
    // user's files is written or renamed.
    const QString temp = work->filePath(tvui::convTempName(QFileInfo(destination).fileName(), source));
    const QString program = tvui::converterProgram();
    const QString param = Zilui_GetDxfParamPath();

    // Only DXF and DWG files can be read in process; older native files always go to the
    // converter.
    const bool inProcess = isDxfDwg(source) && ckDxfReadsInProcess(param);

    int code = -1;
    bool stopped = false;
    QByteArray errors;
    if (inProcess) {
        const int ok = tvui::runBesideDxfProgress(source, 1, [&] { return convertInProcess(source, param, temp); });
        if (ok) code = kDone;
        else stopped = true;
    } else {
        const QStringList args{source, temp, param, QStringLiteral("0"), styleArg};
        ConverterRun run;
        tvui::runBesideDxfProgress(source, 1, [&] {
            run = runConverter(program, args, work->path(), true);
            return run.started ? 1 : 0;
        });
        if (!run.started) {
            _CKMVar::sm_bDxfInterrupt = 0;
            _ZilMessageBoxEx(2104, 0, qUtf16Printable(program));
            return 0;
        }
        code = run.exitCode;
        stopped = run.stopped;
        errors = run.errors;
    }
    if (stopped) {
        _CKMVar::sm_bDxfInterrupt = 0;
        code = kStopped;
    }
    dropOneShotParamFile();

    if (code == kDone) {
        // The target is replaced whole, or kept as it was when that fails.
        if (!replaceWholeFile(temp, destination)) return 0;
        return 1;
    }
    if (!isDxfDwg(source)) {
        if (code == kNoWorkFile) _ZilMessageBox(2102, 0);
        else _ZilMessageBoxEx(2103, 0, qUtf16Printable(source));
    } else if (!inProcess && code != kStopped) {
        // The in-process road has shown its reading error already.
        QString why = converterReason(errors);
        if (why.isEmpty()) why = QStringLiteral("変換プログラムが終了コード %1 で終了しました。").arg(code);
        reportDxfReadFailure(source, why);
    }
    QFile::remove(temp);
    return code == kStopped ? 1 : 0;
}

int ConvertFromPiw(const QString& source, const QString& destination) {
    if (destination.isEmpty() || !isSourceFile(source)) return 0;
    const auto work = makeWorkFolder();
    if (!work) {
        if (!isDxfDwg(destination)) _ZilMessageBoxEx(2105, 0, qUtf16Printable(destination));
        return 0;
    }
    // The converter reads a copy of the source under the converter's name; the source itself
    // is never renamed.
    const QString temp = work->filePath(tvui::convTempName(QFileInfo(source).fileName(), destination));
    if (!QFile::copy(source, temp)) {
        if (!isDxfDwg(destination)) _ZilMessageBoxEx(2105, 0, qUtf16Printable(destination));
        return 0;
    }
    const bool targetExisted = QFileInfo::exists(destination);
    const QString program = tvui::converterProgram();
    const QStringList args{temp, destination, Zilui_GetDxfParamPath(), QStringLiteral("1"), styleFolderArg()};
    const ConverterRun run = runConverter(program, args, work->path(), false);
    if (!run.started) {
        _ZilMessageBoxEx(2104, 0, qUtf16Printable(program));
        return 0;
    }
    dropOneShotParamFile();
    if (run.exitCode != kDone) {
        if (!isDxfDwg(destination)) _ZilMessageBoxEx(2105, 0, qUtf16Printable(destination));
        // A file the converter left is removed; one the user had is not ours to delete.
        if (!targetExisted) QFile::remove(destination);
        return 0;
    }
    if (CkProfileCustomize().ReadDxfReLoad()) {
        // The drawing is rebuilt from the file just written, into this conversion's folder
        // first: the source is replaced only by a finished rebuild.
        const QString rebuilt = work->filePath(QStringLiteral("rebuilt/") + QFileInfo(source).fileName());
        QDir().mkpath(QFileInfo(rebuilt).absolutePath());
        if (ConvertToPiw(destination, rebuilt) && QFileInfo(rebuilt).isFile()) replaceWholeFile(rebuilt, source);
    }
    return 1;
}

int ConvSXF2Piw(const QString& source, const QString& destination) {
    CZilDummyDoc doc(0);
    CZlBase* base = doc.thisDbBase();
    CZlEntGrp* grp = doc.thisEntGrpRoot();
    if (!base || !grp || destination.isEmpty()) return 0;
    CZlBase::_theV40FontFile() = CkProfileCustomize().GetV40FontFile();
    base->m_strCnvLog[1] = QFileInfo(source).fileName();
    if (!isSourceFile(source)) return 0;
    ckLoadEnvInfo(base);
    ckLoadInitInfo(base);
    CZlBase::sm_bSXF_APIMode = source.toUpper().endsWith(QLatin1String(".SFC")) ? 1 : 0;
    if (!grp->ckReadSXF(source)) {
        base->ckClearSXFCvTab(0);
        return 0;
    }
    base->ckClearSXFCvTab(0);
    base->theZlRef().m_vtBase = tagDVT2D{0.0, 0.0};
    base->theZlFileAtt().m_iUpdated = GetCurrentDate();
    ckSetRefRegionOfDrawing(base);
    return ckWriteNativeFile(base, destination, CZlHead::kCurRevision);
}

extern "C" int TvanConvertToPiw(const char16_t* source, const char16_t* destination) {
    if (!source || !destination) return 0;
    return ConvertToPiw(QString::fromUtf16(source), QString::fromUtf16(destination));
}
