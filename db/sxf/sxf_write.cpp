// Writing an entity group as an SXF file: the checks, the open, the attribute tables, the
// definition and figure passes, the sheet with its paper size, and the close.

#include "db/sxf/sxf_write.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/core/head.h"
#include "db/core/str_util.h"
#include "db/file/records/older_write.h"
#include "db/sxf/sxf_binding.h"
#include "db/sxf/sxf_feature.h"
#include "db/sxf/sxf_tables.h"
#include "db/sxf/sxf_write_fig.h"
#include "outside/sxf/sxf_records.h"
#include "platform/msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

const char* const kNothingToWrite = "出力できる要素がありません。";

// The number of entities of a type the write takes: of the selection while only the
// selection is saved.
int countOf(CZlEntGrp& grp, int type) {
    return sxftab::sm_bSaveSelOnly ? grp.theSelCnAr().theCn().kGetCn(type) : grp.theEntCn().kGetCn(type);
}

// Whether the sheet pass writes the entity itself.
bool sheetWrites(CZlEnt* e) {
    if (!e || e->IsMarkuped() || (e->m_wFlag & _CZlEntAttr::CLINE)) return false;
    if (sxftab::sm_bSaveSelOnly && !e->ckIsSelected()) return false;
    const int type = e->ckType();
    if (e->m_bySymb && type != 27) return false;
    switch (type) {
    case 27: case 28: case 29: case 44: case 45: case 70: case 48: case 60: case 61: case 62: case 99:
        return false;
    default:
        return true;
    }
}

// Closes the library's file when the write leaves early. Nothing is removed: the library
// puts a file in place only when it was written whole.
struct WriteGuard {
    bool open = true;
    ~WriteGuard() {
        if (open) sxftab::closeQuietly();
    }
};

// The base name of the file being written.
QString g_fileName;
// Whether the library refused the sheet of the write under way: the file is not kept.
bool g_sheetRefused = false;

} // namespace

QString sxfwrite::sheetNameFallback() { return g_fileName.isEmpty() ? QStringLiteral("sheet") : g_fileName; }

QString sxfwrite::logonName() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

sxfwrite::Paper sxfwrite::paperOf(const CKDReg2D& extent) {
    const double xmin = std::min(extent.vmin.x, 0.0), ymin = std::min(extent.vmin.y, 0.0);
    const double xmax = std::max(extent.vmax.x, 0.0), ymax = std::max(extent.vmax.y, 0.0);
    const double w = xmax - xmin, h = ymax - ymin;
    const double l = std::max(w, h);
    const bool landscape = w >= h;
    static const double kLong[5] = {1189.0, 841.0, 594.0, 420.0, 297.0};
    Paper p;
    int k = 0;
    while (k < 5 && !(kLong[k] < l)) ++k;
    if (k == 0) {
        // The library refuses a free size side below one millimetre.
        p.type = 9;
        p.width = std::max(1, int(w));
        p.height = std::max(1, int(h));
        p.orient = landscape ? 1 : 0;
    } else if (k < 5) {
        p.type = k - 1;
        p.orient = 1;
    } else {
        p.type = 4;
        p.orient = (h > w && l >= 210.0) ? 0 : 1;
    }
    return p;
}

int CZlEntGrp::ckWriteSXF(const QString& path) { return sxfwrite::writeAs(*this, path, path); }

namespace {

// The passes of a write after the open: 1 when the sheet placed something and the file was
// closed, 2 when it was closed with nothing placed, 0 after a failure (with its box).
int writePasses(CZlEntGrp& grp, CZlBase* base, tagDVT2D origin, WriteGuard& file) {
    _ohPreGtEntWriteAsOld();
    base->m_aSXFLayerCv.RemoveAll();
    grp.ckReSetLayerStatus();
    grp._ckEntAttrAnz();
    if (!grp._ckWriteSXFLayer() || !grp._ckWriteSXFColor() || !grp._ckWriteSXFLineType() ||
        !grp._ckWriteSXFLineWidth() || !grp._ckWriteSXFStrFont())
        return 0;
    const int fills = countOf(grp, 25) + countOf(grp, 49) + countOf(grp, 26);
    const int frames = countOf(grp, 60) + countOf(grp, 61) + countOf(grp, 62);
    const int links = countOf(grp, 28) + countOf(grp, 29) + countOf(grp, 99);
    const int images = countOf(grp, 55);
    // Symbols with members are figures as tolerance entities are.
    const int figures = frames + countOf(grp, 27);
    base->m_nSXFCurveNo = 0;
    base->m_nSXFRasterNo = 0;
    base->m_aSXFRasterName.clear();
    base->m_mapSXFRasterName.clear();
    sxffig::reset();
    // A definition pass runs when its figures hold something for it to define.
    if (figures > 0 && sxffig::hasLoopsOrRasters(grp, true) && !grp._ckWriteSXFPaint_ImageSym()) return 0;
    if (links > 0 && sxffig::hasLoopsOrRasters(grp, false)) {
        base->m_nSXFRefDepth = 0;
        if (!grp._ckWriteSXFPaint_ImageRef()) return 0;
    }
    if (images + fills > 0 && !grp._ckWriteSXFPaint_Image()) return 0;
    base->m_nSXFRasterNo = 0;
    base->m_nSXFCurveNo = 0;
    base->m_nSXFSymbNo = 0;
    _ohPreGtEntWriteAsOld();
    if (figures > 0 && !grp._ckWriteSXFSymbol(&origin, 1)) return 0;
    if (links > 0) {
        base->m_nSXFRefDepth = 0;
        base->m_nSXFRefNo = 0;
        base->m_mapSXFRefNo.clear();
        if (!grp._ckWriteSXFRefEnt(&origin)) return 0;
    }
    g_sheetRefused = false;
    const int sheet = grp._ckWriteSXFSht_Entity(&origin);
    if (g_sheetRefused) return 0;
    file.open = false;
    const int closed = grp._ckSXFClose();
    // Nothing placed: the file is complete and kept, but the write reports 0.
    return sheet && closed ? 1 : closed ? 2 : 0;
}

// A folder of its own beside the output, removed with what it holds when it goes.
struct AsideFolder {
    QByteArray dir; // encoded path; empty when it could not be made
    explicit AsideFolder(const QString& beside) {
        QByteArray t = QFile::encodeName(beside) + "/.sxf-XXXXXX";
        if (::mkdtemp(t.data())) dir = t;
    }
    ~AsideFolder() {
        if (dir.isEmpty()) return;
        if (DIR* d = ::opendir(dir.constData())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlinkat(::dirfd(d), e->d_name, 0);
            ::closedir(d);
        }
        ::rmdir(dir.constData());
    }
};

// The write of writeAs, which turns what this throws into the box.
int writeWhole(CZlEntGrp& grp, const QString& path, const QString& target) {
    CZlBase* base = grp.thisDbBase();
    const QFileInfo named(target.isEmpty() ? path : target);
    CZlBase::sm_csSXF_Path = named.absolutePath() + u'/';
    g_fileName = named.completeBaseName();
    CKDReg2D extent(0.0, 0.0, 0.0, 0.0);
    grp.ckGetReg2D(&extent);
    const tagDVT2D origin = extent.vmin;
    if (grp.ckGetEntCn() == 0) {
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString::fromUtf8(kNothingToWrite));
        return 0;
    }
    if (named.filePath().size() > 256) {
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString::fromUtf8("ファイルパスが256文字を超えています。"));
        return 0;
    }
    sxftab::sm_bSaveSelOnly = base->m_bSelOnly != 0;
    struct SelOnlyReset {
        ~SelOnlyReset() { sxftab::sm_bSaveSelOnly = false; }
    } selOnly;
    // The library records the name of the file it writes, and its close writes whatever it
    // holds: the file is written under the target's name in a folder of its own beside the
    // output and takes the output's place only when the write succeeded. The library is given
    // the bare name in that folder, so that its path is no longer than the one the caller gave.
    const QFileInfo given(path);
    const QString outPath = given.isSymLink() ? given.symLinkTarget() : given.absoluteFilePath();
    AsideFolder aside(QFileInfo(outPath).absolutePath());
    sxftab::FolderGuard folder;
    if (aside.dir.isEmpty() || !QDir::setCurrent(QFile::decodeName(aside.dir))) {
        CZlBase::ckSXFErrMsg(0, path, sxf::ErrOpen, QString());
        return 0;
    }
    const QByteArray opened = aside.dir + '/' + QFile::encodeName(named.fileName());
    sxffeat::resetReplaced();
    const QString user = sxfwrite::logonName();
    const QString empty;
    QString revision;
    if (const char* r = CZlHead::s_ckRevisionNumToStr(base->m_iRevTarget)) muStrTv2U(r, revision, 1);
    sxffeat::noteReplaced(user);
    if (SXF_Open(named.fileName(), 1, 1e-6, 1e-6, 0.0, 2, 1, &user, &empty, &revision, nullptr) < 0)
        return sxftab::libraryFailure(0);
    WriteGuard file;
    const int result = writePasses(grp, base, origin, file);
    if (result == 0) return 0;
    const QByteArray to = QFile::encodeName(outPath);
    struct stat st {};
    if (::stat(to.constData(), &st) == 0) ::chmod(opened.constData(), st.st_mode & 07777); // a replaced file keeps its mode
    if (::rename(opened.constData(), to.constData()) != 0) {
        CZlBase::ckSXFErrMsg(0, path, sxf::ErrDiskWrite, QString());
        return 0;
    }
    if (result != 1) {
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString::fromUtf8(kNothingToWrite));
        return 0;
    }
    if (const int replaced = sxffeat::replacedCount())
        plat::messageBox(QString::fromUtf8("SXF出力 コードページ932にない文字 %1 個を「?」に置き換えました。").arg(replaced),
                         MB_OK | MB_ICONINFORMATION);
    return 1;
}

} // namespace

int sxfwrite::writeAs(CZlEntGrp& grp, const QString& path, const QString& target) {
    try {
        return writeWhole(grp, path, target);
    } catch (const std::invalid_argument&) {
        // An attribute the tables do not hold.
        CZlBase::ckSXFErrMsg(0, QString(), -1, QString());
        return 0;
    } catch (const std::bad_alloc&) {
        CZlBase::ckSXFErrMsg(0, QString(), sxf::ErrMemory, QString());
        return 0;
    }
}

int CZlEntGrp::_ckWriteSXFSht_Entity(tagDVT2D* origin) {
    CZlBase* base = thisDbBase();
    CKDReg2D extent(0.0, 0.0, 0.0, 0.0);
    ckGetReg2D(&extent);
    const sxfwrite::Paper paper = sxfwrite::paperOf(extent);
    sxf::SheetRec sheet{};
    QString name = QString::fromUtf16(base->m_fileAtt.m_szName);
    // The library refuses a sheet without name: a drawing without one is named after its file.
    if (name.isEmpty()) name = sxfwrite::sheetNameFallback();
    const QByteArray coded = sxffeat::codedCut(name, sxf::kTextBytes - 1);
    std::memcpy(sheet.name, coded.constData(), size_t(coded.size()));
    sheet.type = paper.type;
    sheet.orient = paper.orient;
    sheet.x = paper.width;
    sheet.y = paper.height;
    if (SXF_WriteAssemblyName(kSxfAsmSheet, &sheet) < 0) {
        g_sheetRefused = true;
        return sxftab::libraryFailure(0);
    }
    int written = 0;
    for (int i = 0; i < ckGetEntCn(); ++i) {
        CZlEnt* e = ckGetEntAt(i);
        if (!sheetWrites(e)) continue;
        if (e->ckWriteSXF(this, origin) == 1) ++written;
    }
    base->m_nSXFSymbNo = 0;
    written += _ckWriteSXFSym_Entity(origin);
    written += _ckWriteSXFRef_Entity(origin);
    return written != 0 ? 1 : 0;
}

// The close writes the file: when it fails (a full disk, a file-size limit) the user is told
// why, for the file written before stands as it was.
int CZlEntGrp::_ckSXFClose() { return SXF_Close() >= 0 ? 1 : sxftab::libraryFailure(0); }
