// References written for the older edition (revisions below 11): a referenced drawing of this
// edition is copied in the older edition's form into a folder beside the file being written,
// and the reference written points at the copy. Nothing is written where a path stored in the
// drawing points.

#include "db/special/ref_ent.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/num_util.h"
#include "db/geom/mvar.h"
#include "db/special/ref_path.h"
#include "platform/atomic_file.h"
#include "platform/file.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <memory>

namespace {

QString g_refCopyOut;   // the file being written; empty outside a save
int g_refCopyDepth = 0; // references copied inside one another

// Keeps a process-wide switch at a value for a scope.
class RefSwitch {
public:
    RefSwitch(int& sw, int value) : m_sw(sw), m_saved(sw) { sw = value; }
    ~RefSwitch() { m_sw = m_saved; }
    RefSwitch(const RefSwitch&) = delete;
    RefSwitch& operator=(const RefSwitch&) = delete;

private:
    int& m_sw;
    int m_saved;
};

class RefCopyDepth {
public:
    RefCopyDepth() { ++g_refCopyDepth; }
    ~RefCopyDepth() { --g_refCopyDepth; }
    RefCopyDepth(const RefCopyDepth&) = delete;
    RefCopyDepth& operator=(const RefCopyDepth&) = delete;
    bool tooDeep() const { return g_refCopyDepth > zlrefpath::kMaxRefNest; }
};

[[noreturn]] void failRefCopy() {
    throw plat::CFileException(plat::CFileException::genericException);
}

// The referenced file's name without folder and extension.
QString refStem(const QString& path) {
    const QString name = path.mid(zlrefpath::lastSep(path) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Reads the whole drawing at path into db: 1, or 0 when it is no regular file or cannot be
// read.
int loadWholeRef(CZlBase* db, const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    plat::CFile file;
    if (!file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone)) return 0;
    try {
        plat::CArchive ar(&file, plat::CArchive::load, 4096);
        const int ok = db->ckRead(ar, 1, 3, 1);
        ar.Close();
        return ok;
    } catch (const plat::CFileException&) {
        return 0;
    } catch (const plat::CArchiveException&) {
        return 0;
    }
}

} // namespace

CZlRefCopyTarget::CZlRefCopyTarget(const QString& outPath) : m_saved(g_refCopyOut) {
    g_refCopyOut = outPath;
}

CZlRefCopyTarget::~CZlRefCopyTarget() {
    g_refCopyOut = m_saved;
}

QString CZlRefCopyTarget::current() {
    return g_refCopyOut;
}

CZlRefEnt* CZlRefEnt::ckDup2Rpict(CZlBase* db) {
    if (!db) return nullptr;
    // Symbol files are placed as a symbol by the append operations, which are not built.
    if (ckType() != 29) return nullptr;
    QString path;
    if (coGetPathRef(thisDbBase(), path) < 0 || path.isEmpty()) return nullptr;
    {
        RefSwitch convert(CZlBase::sm_bConvertMode, 1);
        if (!loadWholeRef(db, zlrefpath::localPath(path))) return nullptr;
    }
    CZlEntGrp* root = db->thisEntGrpRoot();
    auto* dup = static_cast<CZlRefEnt*>(static_cast<CZlEnt*>(ckDup(root)));
    if (!dup) return nullptr;
    // A picture keeps its own coordinates and base point; the extent is that of what was
    // loaded.
    CKDReg2D reg;
    if (db->ckGetReg2D_ZoomAll(&reg, 0) || db->ckGetReg2D_ZoomAll(&reg, 1)) {
        db->theZlRef().m_reg.vmin = reg.vmin;
        db->theZlRef().m_reg.vmax = reg.vmax;
    }
    return dup;
}

void CZlRefEnt::ckWriteAsZorp(plat::CFile* file, int version) {
    RefCopyDepth depth;
    const QString out = CZlRefCopyTarget::current();
    // Oldest-layout references and copies of symbol files are not built.
    if (out.isEmpty() || depth.tooDeep() || version < 4 || ckType() != 29) failRefCopy();
    const QString ext = QStringLiteral("piw");

    auto db = std::make_unique<CZlBase>(CZlBase::sm_bConvertMode);
    std::unique_ptr<CZlRefEnt, CKObjZilDel> dup;
    {
        RefSwitch keepSymbols(_CKMVar::sm_bNotConvSymb2Block, 1);
        dup.reset(ckDup2Rpict(db.get()));
    }
    if (!dup) failRefCopy();

    // The copy goes to "<stem>.Ref<ext>/<stem>.<ext>" in the output file's folder.
    const QString stem = refStem(dup->theZlPathRef());
    const QDir outDir = QFileInfo(out).absoluteDir();
    const QString folderName = stem + QStringLiteral(".Ref") + ext;
    const QString folder = outDir.filePath(folderName);
    const QString target = folder + u'/' + stem + u'.' + ext;
    if (!QFileInfo(folder).isDir() && !outDir.mkdir(folderName)) failRefCopy();
    dup->coSetPathRef(target);

    CKDReg2D reg;
    if (!db->theZlRef().ckGetReg2D(&reg)) reg = CKDReg2D(0.0, 0.0, 0.0, 0.0);
    reg.kExpand(db->theZlRef().m_vtBase);
    db->theZlRef().m_reg.vmin = reg.vmin;
    db->theZlRef().m_reg.vmax = reg.vmax;
    db->theZlFileAtt().m_iUpdated = kGetCurrentDate();
    if (db->thisEntGrpRoot()->ckGetEntCn() > 0) {
        db->m_iRevTarget = version;
        plat::CMemFile bytes;
        db->ckWrite(&bytes);
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.GetLength()));
        if (!plat::writeFileAtomic(target, data)) failRefCopy();
    }
    dup->ckWriteZil(file, version);
}
