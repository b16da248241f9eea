/*
 * Finds the local file behind the path stored for a reference. _CTvEntGrp::coGetRPicPath steps
 * through numbered stages: the path as stored, then its place relative to two recorded folders,
 * the current folder, the folders below it, and three search settings. The helpers build
 * candidates and hand them to findFile, which converts them through localPath. They share the
 * drawing's path record, where m_str[0] and m_str[1] are the old bases and m_str[2] is the folder
 * that candidates are rebuilt from. A hit that would nest a file inside itself is passed over, and
 * the caller's stage counter lets a later call resume.
 */
#include "db/special/ref_path.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/pic_info.h"
#include "db/geom/mvar.h"
#include "db/special/ref_ent.h"
#include "platform/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <sys/stat.h>

namespace zlrefpath {

bool isSep(QChar c) { return c == u'\\' || c == u'/'; }

qsizetype lastSep(const QString& path) {
    for (qsizetype i = path.size(); i-- > 0;)
        if (isSep(path[i])) return i;
    return -1;
}

// Without a separator lastSep gives -1, so mid(0) keeps the whole string; a path ending in a
// separator gives an empty name.
QString fileNameOf(const QString& path) { return path.mid(lastSep(path) + 1).left(kMaxFileName); }

// "E:\Jobs\New" with n = 1 gives "E:\Jobs", with n = 2 "E:", and with n = 3 fails. On failure out
// already holds the partly cut path, so use it only after true.
bool cutLevels(const QString& folder, int n, QString& out) {
    out = folder;
    for (int i = 0; i < n; ++i) {
        const qsizetype at = lastSep(out);
        if (at < 0) return false;
        out.truncate(at);
    }
    return true;
}

QString localPath(const QString& stored) {
    if (stored.isEmpty()) return stored;
    return plat::resolveCaseInsensitive(plat::fromWindowsPath(stored));
}

namespace {

bool statRegular(const QString& local, struct stat& st) {
    // stat follows links, so a link to a regular file passes while a folder, pipe or device does
    // not.
    return !local.isEmpty() && ::stat(QFile::encodeName(local).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString sepNormal(const QString& path) {
    QString p = path;
    p.replace(u'/', u'\\');
    while (p.size() > 1 && p.back() == u'\\') p.chop(1);
    return p;
}

bool sameChar(QChar a, QChar b) {
    if (isSep(a) && isSep(b)) return true;
    return a == b || a.toUpper() == b.toUpper();
}

} // namespace

int findFile(const QString& candidate, QString& local) {
    struct stat st {};
    const QString p = localPath(candidate);
    if (!statRegular(p, st)) return 0;
    // Written only on success; after a miss the caller's string is unchanged.
    local = p;
    return 1;
}

bool samePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    // The text test needs no file system, so it also matches two spellings of a file that does not
    // exist.
    if (sepNormal(a).compare(sepNormal(b), Qt::CaseInsensitive) == 0) return true;
    const QString ca = QFileInfo(localPath(a)).canonicalFilePath();
    // canonicalFilePath is empty for a missing file; without the check two different missing files
    // would compare equal.
    return !ca.isEmpty() && ca == QFileInfo(localPath(b)).canonicalFilePath();
}

int getFileTime(const QString& path, qint64& out) {
    struct stat st {};
    if (!statRegular(localPath(path), st)) return 0;
    out = qint64(st.st_mtim.tv_sec);
    return 1;
}

// The result is the index of the separator that ends the shared part. Base "D:\Parts\A" and folder
// "D:\Parts\B" match for 9 characters and give 8, so path.mid(8) starts with "\B".
qsizetype commonFolderLen(const QString& base, const QString& folder) {
    // The added separator closes the last folder name, so "D:\Parts" and "D:\PartsOld" do not pass
    // as sharing "Parts".
    const QString b = base + u'\\', r = folder + u'\\';
    const qsizetype n = std::min(b.size(), r.size());
    qsizetype i = 0;
    while (i < n && sameChar(b[i], r[i])) ++i;
    if (i == 0) return 0;
    // Back to the end of the last whole folder both share.
    const auto lastSepIn = [](const QString& s, qsizetype len) {
        for (qsizetype k = len; k-- > 0;)
            if (isSep(s[k])) return k;
        return qsizetype(-1);
    };
    // The match stopped inside a name: "D:\Parts\AB" against "D:\Parts\AC" matches 10 characters
    // and falls back to 8.
    if (i < b.size() && !isSep(b[i - 1])) return lastSepIn(b, i);
    if (i == r.size() || isSep(r[i - 1])) return isSep(r[i - 1]) ? i - 1 : i;
    return lastSepIn(r, i);
}

// Counts separators from common on, the shared one included: "D:\Parts\A" with common 8 is 1 level
// below, and a base shared in full is 0 levels below.
int levelsBelow(const QString& base, qsizetype common) {
    if (common >= base.size()) return 0;
    int n = 0;
    for (qsizetype k = common; k < base.size(); ++k)
        if (isSep(base[k])) ++n;
    return n;
}

} // namespace zlrefpath

using namespace zlrefpath;

namespace {

const _CZlPathRef* folderRecord(CZlBase* base) {
    return base ? &base->ckGetCZlPicInfo()->theZlPathRef() : nullptr;
}

// Depth-first walk of the folders below dir: the first one holding name, before its own
// subfolders. Each canonical folder is entered once, so directory links cannot loop.
int findBelow(const QString& dir, const QString& name, int depth, std::set<QString>& seen, QString& found) {
    if (depth >= kMaxSubDepth) return 0;
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString sub = it.next();
        const QString canon = QFileInfo(sub).canonicalFilePath();
        // seen is shared by the whole recursion, so kMaxSubFolders limits the entire walk and not
        // one level. An empty canonical path means the entry cannot be resolved, such as a
        // dangling link.
        if (canon.isEmpty() || seen.size() >= size_t(kMaxSubFolders) || !seen.insert(canon).second) continue;
        if (findFile(sub + u'/' + name, found)) return 1;
        if (findBelow(sub, name, depth + 1, seen, found)) return 1;
    }
    return 0;
}

} // namespace

// Carries the path's position relative to an old base over to the current folder. With base
// "D:\Parts\A", m_str[2] "E:\New\A" and path "D:\Parts\B\gear.sy3", m is 8, one level is cut, and
// the candidate is "E:\New\B\gear.sy3".
int _CTvEntGrp::_coGetRPicPathRef(const QString& path, int which, QString& found) {
    const _CZlPathRef* rec = folderRecord(m_pBase);
    if (!rec || rec->m_str[0].isEmpty() || rec->m_str[2].isEmpty()) return 0;
    const QString& base = which == 0 ? rec->m_str[0] : rec->m_str[1];
    // The second base adds nothing when it equals the first, which the stage before has already
    // tried.
    if (which != 0 && base == rec->m_str[0]) return 0;
    QString folder;
    if (!_kGetDirectory(path, folder)) return 0;
    const qsizetype m = commonFolderLen(base, folder);
    if (m < 1) return 0;
    QString head;
    if (!cutLevels(rec->m_str[2], levelsBelow(base, m), head)) return 0;
    return findFile(head + path.mid(m), found);
}

int _CTvEntGrp::_coGetRPicPathSelf(const QString& path, QString& found) {
    const _CZlPathRef* rec = folderRecord(m_pBase);
    if (!rec || rec->m_str[2].isEmpty()) return 0;
    return findFile(rec->m_str[2] + u'\\' + fileNameOf(path), found);
}

int _CTvEntGrp::_coGetRPicPathSub(const QString& path, QString& found) {
    const _CZlPathRef* rec = folderRecord(m_pBase);
    if (!rec || rec->m_str[2].isEmpty()) return 0;
    const QString name = fileNameOf(path);
    if (name.isEmpty()) return 0;
    const QString top = localPath(rec->m_str[2]);
    std::set<QString> seen;
    const QString canon = QFileInfo(top).canonicalFilePath();
    if (canon.isEmpty()) return 0;
    // The top folder is entered as seen before the walk, so a link back to it is not searched
    // again. Its own files are not looked at here; that is the job of _coGetRPicPathSelf.
    seen.insert(canon);
    return findBelow(top, name, 0, seen, found);
}

int _CTvEntGrp::_coGetRPicPathSrch(const QString& path, const QString& folder, QString& found) {
    if (folder.isEmpty()) return 0;
    QString s = folder;
    if (!isSep(s.back())) s += u'\\';
    const QString name = fileNameOf(path);
    // A setting that does not start with a dot is used as it stands, without the path record.
    if (s[0] != u'.') return findFile(s + name, found);
    const _CZlPathRef* rec = folderRecord(m_pBase);
    if (!rec || rec->m_str[2].isEmpty()) return 0;
    const QString& cur = rec->m_str[2];
    // For ".\Lib\" the dot is replaced by the current folder; mid(1) keeps the separator.
    if (s.size() > 1 && isSep(s[1])) return findFile(cur + s.mid(1) + name, found);
    // Leading groups of "..\".
    int h = 0;
    qsizetype at = 0;
    while (at + 2 < s.size() && s[at] == u'.' && s[at + 1] == u'.' && isSep(s[at + 2])) {
        ++h;
        at += 3;
    }
    // Starts with a dot but is neither ".\" nor "..\", such as ".lib\": not searched.
    if (h == 0) return 0;
    QString head;
    if (!cutLevels(cur, h, head)) return 0;
    // at - 1 keeps the separator of the last "..\" as the joint. "..\..\Lib\" has h = 2 and at =
    // 6, so the current folder "D:\Jobs\A\B" gives "D:\Jobs" + "\Lib\" + name.
    return findFile(head + s.mid(at - 1) + name, found);
}

int _CTvEntGrp::_coChkRefPathRepeated(const QString& path) {
    int depth = 0;
    // Climbs from the parent group outwards; the count ends the loop even if the parent links form
    // a ring.
    for (CZlEntGrp* g = m_pGrpPa; g && depth < 4096; g = g->thisGrpPa(), ++depth) {
        CZlRefEnt* ref = CZlRefEnt::s_ckCast(g->thisEntPa());
        if (ref && samePath(ref->theZlPathRef(), path)) return 1;
    }
    CZilDocBase* doc = m_pBase ? m_pBase->thisDbDoc() : nullptr;
    return (doc && samePath(doc->ckGetDocPathName(), path)) ? 1 : 0;
}

// stage is both input and output: start with 0, and after a hit pass the value back to go on with
// the next stage. At 9 the search is exhausted and further calls return 0 at once. found is set
// only on a hit.
int _CTvEntGrp::coGetRPicPath(const QString& path, UINT flags, QString& found, int& stage) {
    if (stage < 0) stage = 0;
    while (stage < 9) {
        ++stage;
        QString cand;
        int ok = 0;
        if (stage == 1) {
            ok = findFile(path, cand);
        } else {
            // Bit 0x8000 allows the stored path only; the later stages also need a drawing and a
            // non-empty path.
            if ((flags & 0x8000) || !m_pBase || path.isEmpty()) {
                stage = 9;
                return 0;
            }
            switch (stage) {
            case 2:
            case 3:
                ok = (flags & 1) && _coGetRPicPathRef(path, stage - 2, cand);
                break;
            case 4:
                ok = (flags & 2) && _coGetRPicPathSelf(path, cand);
                break;
            case 5:
                ok = (flags & 4) && _coGetRPicPathSub(path, cand);
                break;
            case 6:
                // The three search settings depend on no flag bit of their own, unlike stages 2 to
                // 5.
                ok = _coGetRPicPathSrch(path, _CKMVar::sm_pathSrchRef0, cand);
                break;
            case 7:
                ok = _coGetRPicPathSrch(path, _CKMVar::sm_pathSrchRef1, cand);
                break;
            case 8:
                ok = _coGetRPicPathSrch(path, _CKMVar::sm_pathSrchRef2, cand);
                break;
            default:
                break;
            }
        }
        // Every stage, the first included, refuses a file that would show itself again.
        if (ok && !_coChkRefPathRepeated(cand)) {
            found = cand;
            return 1;
        }
    }
    stage = 9;
    return 0;
}
