// References written for the older edition (revisions below 11): a referenced drawing or
// symbol file of this edition is copied in the older edition's form (a picture file, or a
// symbol file holding the placed symbol) into a folder beside the file being written,
// and the reference written points at the copy. Nothing is written where a path stored in the
// drawing points.

#include "db/special/ref_ent.h"

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/num_util.h"
#include "db/geom/mvar.h"
#include "db/special/ref_path.h"
#include "db/special/symb.h"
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

// The file at path when it is a regular file, open for reading.
bool openRegularRef(plat::CFile& file, const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return file.Open(path, plat::CFile::modeRead | plat::CFile::shareDenyNone);
}

// The symbol the append of a symbol file left selected in the root group; null when none.
CZlSymb* selectedSymbol(CZlEntGrp& root) {
    for (CZlEnt* e : root.theEntAr())
        if (e && e->ckIsSelected() && e->ckType() == 27)
            if (auto* symb = dynamic_cast<CZlSymb*>(e)) return symb;
    return nullptr;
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
    const bool symbol = ckType() == 28;
    QString path;
    if (coGetPathRef(thisDbBase(), path) < 0 || path.isEmpty()) return nullptr;
    CZlEntGrp* root = db->thisEntGrpRoot();
    std::unique_ptr<CZlRefEnt, CKObjZilDel> dup(static_cast<CZlRefEnt*>(static_cast<CZlEnt*>(ckDup(root))));
    if (!dup) return nullptr;
    tagDVT2D base{0.0, 0.0};
    {
        RefSwitch convert(CZlBase::sm_bConvertMode, 1);
        plat::CFile file;
        if (!openRegularRef(file, zlrefpath::localPath(path))) return nullptr;
        int paramCn = 0;
        CKDReg2D extents;
        double pscale = 1.0;
        if (db->ckAppendPre(&file, &base, &paramCn, nullptr, &extents, 0, &pscale) != 1) return nullptr;
        file.SeekToBegin();
        // A symbol's base point lands on the insertion point; a picture keeps its coordinates.
        const tagDVT2D at = symbol ? m_vtIns : tagDVT2D{0.0, 0.0};
        if (db->ckAppend(&file, at, 1.0, 0.0, 1.0, 0.0, 0.0, 0, 0, symbol ? 1 : 0, 1, WORD(db->ckGetCurLayer()), 1,
                         nullptr, symbol ? 1 : 0, 0) < 0)
            return nullptr;
    }
    db->theZlRef().m_vtBase = symbol ? tagDVT2D{0.0, 0.0} : base;
    CKDReg2D reg;
    if (root->ckCalReg2D(1, &reg)) {
        db->theZlRef().m_reg.vmin = reg.vmin;
        db->theZlRef().m_reg.vmax = reg.vmax;
    }
    return dup.release();
}

void CZlRefEnt::ckWriteAsZorp(plat::CFile* file, int version) {
    RefCopyDepth depth;
    const QString out = CZlRefCopyTarget::current();
    const int type = ckType();
    if (out.isEmpty() || depth.tooDeep() || version < 1 || (type != 28 && type != 29)) failRefCopy();
    const bool symbol = type == 28;
    const QString ext = symbol ? QStringLiteral("syw") : QStringLiteral("piw");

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
    const tagDVT2D anchor = symbol ? m_vtIns : db->theZlRef().m_vtBase;
    if (!db->theZlRef().ckGetReg2D(&reg)) reg = CKDReg2D(anchor.x, anchor.y, anchor.x, anchor.y);
    reg.kExpand(anchor);
    db->theZlRef().m_reg.vmin = reg.vmin;
    db->theZlRef().m_reg.vmax = reg.vmax;
    db->theZlFileAtt().m_iUpdated = kGetCurrentDate();
    db->m_iRevTarget = version;
    if (symbol) {
        CZlSymb* symb = selectedSymbol(*db->thisEntGrpRoot());
        if (!symb) failRefCopy();
        symb->m_vtIns = m_vtIns;
        symb->m_dAngle = m_dAngle;
        symb->m_dScale = m_dScale;
        if (symb->m_bySymb == 0) symb->m_bySymb = _CTvSymb::s_ckIndexToSymbMode(1);
        if (!db->ckSaveSymbFile(target, symb)) failRefCopy();
    } else if (db->thisEntGrpRoot()->ckGetEntCn() > 0) {
        plat::CMemFile bytes;
        db->ckWrite(&bytes);
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.GetLength()));
        if (!plat::writeFileAtomic(target, data)) failRefCopy();
    }
    // The reference's record in the layout of the revision (the caller frames it).
    if (version < 4) dup->ckWrite(file);
    else dup->ckWriteZil(file, version);
}
