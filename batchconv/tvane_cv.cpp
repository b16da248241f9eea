/*
 * Gives a host program the converter's set-up, list rewriting, revision check, DXF queries and
 * dialogs as plain functions over one shared CvState. InitCvZil picks the registry key and loads
 * the settings once; the dialogs and CheckResource run it too. MakeCvListN records the list and
 * copies it makes, and KillCvList deletes them from that record. SetDXFParam has to come before
 * the DXF queries, which read the parameter file anew, and GetDxfLayoutCnt before the layout names
 * are fetched. The user-interface library stays loaded just for one dialog call.
 */
#include "batchconv/tvane_cv.h"

#include "batchconv/cv_state.h"
#include "db/core/env.h"
#include "db/core/head.h"
#include "db/core/head_rec.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/dxf/bridge/sellan.h"
#include "db/dxf/params/conv_prms.h"
#include "db/core/temp_folder.h"
#include "db/file/native/file_att.h"
#include "db/file/native/oldv.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "ui/settings/profile.h"
#include "ui/settings/profile_color.h"
#include "ui/settings/profile_customize.h"
#include "ui/settings/profile_pen_style.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace tvanecv {

namespace {

const QString kKeyTvane = QStringLiteral("SOFTWARE\\Vorne\\TvaneLT\\2013\\General");
const QString kKeyViewer = QStringLiteral("SOFTWARE\\Vorne\\Kestrova\\2013\\General");
constexpr int kRegValueMax = 259;

// An empty folder stays empty, so that a missing registry value does not turn into "/", the root.
QString withSlash(QString s) {
    if (!s.isEmpty() && !s.endsWith(u'/')) s += u'/';
    return s;
}

// The folder named by a registry value: at most 259 characters, then "/".
QString regFolder(const plat::RegKey& key, const QString& name) {
    QString v = key.queryString(name).value_or(QString());
    if (v.isEmpty()) return QString();
    v.truncate(kRegValueMax);
    return withSlash(v);
}

// The parent of the host executable's folder, with "/".
QString baseFolder() {
    const QString exe =
        cvState().hostExe.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath() : cvState().hostExe;
    // For /opt/x/bin/host the folder is /opt/x/bin and its parent gives "/opt/x/".
    QDir dir = QFileInfo(exe).absoluteDir();
    if (!dir.cdUp()) return QString();
    return withSlash(dir.absolutePath());
}

// "Program/Kestrova.Exe" in the folder, any case in each part.
bool hasViewer(const QString& base) {
    QDir dir(base);
    // The search goes on after a matching folder without the viewer, since "Program" and "PROGRAM"
    // can stand side by side on a case-sensitive file system.
    for (const QString& p : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (p.compare(QStringLiteral("Program"), Qt::CaseInsensitive) != 0) continue;
        for (const QString& f : QDir(dir.filePath(p)).entryList(QDir::Files))
            if (f.compare(QStringLiteral("Kestrova.Exe"), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

CvFolders foldersOf(bool viewerAbsent, const QString& base) {
    CvFolders f;
    // The base comes from the executable, not the registry, so it is set even when the key cannot
    // be opened and the other two folders stay empty.
    f.basePath = base;
    plat::RegKey key;
    if (key.open(plat::RegRoot::CurrentUser, viewerAbsent ? kKeyTvane : kKeyViewer)) {
        f.execPath = regFolder(key, QStringLiteral("ExecPath"));
        f.stylePath = regFolder(key, QStringLiteral("StylePath"));
    }
    return f;
}

// Writes text with its zero into a buffer of units; false (nothing written) without room.
bool putText(char16_t* buffer, int units, const QString& text) {
    // The zero needs a unit of its own: 259 characters fit 260 units, 260 do not. Text without
    // room is refused whole, never cut.
    if (!buffer || units < 1 || text.size() + 1 > units) return false;
    std::copy_n(text.utf16(), text.size(), buffer);
    buffer[text.size()] = 0;
    return true;
}

// A name of the list line from pos on: a quoted text, or an unquoted one beginning with a
// letter or "/" and ending before a blank, tab or quote (or with the line).
bool nextName(const QString& line, qsizetype& pos, QString& name) {
    // Characters that cannot begin a name are stepped over, so 12ab.piw yields ab.piw. On success
    // pos stands behind the name, ready for the next call; an unclosed quote ends the search with
    // pos and name unchanged.
    while (pos < line.size()) {
        const QChar c = line[pos];
        if (c == u'"') {
            const qsizetype end = line.indexOf(u'"', pos + 1);
            if (end < 0) return false;
            name = line.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            return true;
        }
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'/') {
            qsizetype end = pos;
            while (end < line.size() && line[end] != u' ' && line[end] != u'\t' && line[end] != u'"') ++end;
            name = line.mid(pos, end - pos);
            pos = end;
            return true;
        }
        ++pos;
    }
    return false;
}

// Loads the DXF parameter file (defaults when it cannot be loaded).
CZlDxfConvPrms loadedPrms() {
    CZlDxfConvPrms p;
    p.ckLoadParamFile(cvState().dxfParam);
    return p;
}

using OldVDialog = void (*)(void*, int);
using DxfDialog = int (*)(void*, int, char16_t*, int);

// The user-interface library beside this one; null without a GUI application or the library.
void* openUiLibrary() {
    QCoreApplication* app = QCoreApplication::instance();
    // The class is asked for by name, which needs no widget header here.
    if (!app || !app->inherits("QApplication")) return nullptr;
    QString path = cvState().uiLibrary;
    if (path.isEmpty()) {
        // The address of a function of this library leads dladdr to the library's own file,
        // whatever folder the host runs from.
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&openUiLibrary), &info) || !info.dli_fname) return nullptr;
        path = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/libTvanUI.so");
    }
    if (!QFileInfo(path).isAbsolute() || !QFileInfo(path).isFile()) return nullptr;
    // RTLD_NOW makes an unresolved function symbol fail here with null rather than in the middle
    // of a dialog. The caller has to dlclose the handle.
    return dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
}

} // namespace

CvState& cvState() {
    static CvState s;
    return s;
}

// Stores the flag before reading the folders; cvCurrentFolders relies on it later without looking
// for the viewer again. Until this has run, the flag's default of true selects kKeyTvane.
CvFolders cvChooseFolders() {
    const QString base = baseFolder();
    cvState().viewerAbsent = !hasViewer(base);
    return foldersOf(cvState().viewerAbsent, base);
}

CvFolders cvCurrentFolders() { return foldersOf(cvState().viewerAbsent, baseFolder()); }

QString cvExtUpper(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Searching the file name alone keeps a dot in a folder from counting: /a.b/file has no
    // extension, and x.tar.gz gives ".GZ".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toUpper();
}

int cvFileKind(const QString& path) {
    if (path.size() < 4) return 1;
    const QString ext = path.right(3).toLower();
    // The position in this table plus one is the kind, so the order must stay: GetVersionPIW tests
    // for 5, 6 and 7. The dot is not looked at.
    static const char* const kinds[] = {"tvg", "piw", "syd", "syw", "pi3", "sy3", "pr3"};
    for (int i = 0; i < 7; ++i)
        if (ext == QLatin1String(kinds[i])) return i + 1;
    return 0;
}

QString fromUtf16(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }

// Set this before the first InitCvZil, which reads the settings folders a single time.
void setHostExeForTests(const char16_t* path) { cvState().hostExe = fromUtf16(path); }
void setUiLibraryForTests(const char16_t* path) { cvState().uiLibrary = fromUtf16(path); }

} // namespace tvanecv

using namespace tvanecv;

extern "C" void InitCvZil() {
    CvState& st = cvState();
    if (st.initialised) return;
    // Has to come first, as the colours and the drawing environment below are looked up in its
    // style folder.
    const CvFolders folders = cvChooseFolders();
    // Line types and colours of the settings files.
    CkProfilePenStyle::LoadLineTypeTable();
    {
        CkProfileColor colors;
        if (QFileInfo(folders.stylePath + QStringLiteral("TvColr.ini")).isFile())
            colors.SetProfilePath(folders.stylePath + QStringLiteral("TvColr.ini"));
        colors.ReadColor(CKUi::sm_rgbs.data() + 255, 8, CKUi::sm_rgbCxs.data(), 8, CKUi::sm_rgbExs.data(), 3);
        // Carries the eight colours just read, entries 255 to 262, over to the second table so
        // that both agree.
        std::copy_n(CKUi::sm_rgbs.begin() + 255, 8, CKUi::sm_rgbRs.begin() + 255);
    }
    int background = 0;
    CkProfileCustomize().ReadSysBgColor(background);
    kZilLoadEnv(reinterpret_cast<const char16_t*>(folders.stylePath.utf16()), background);
    CKDC::sm_ckLType.kSetDCLType(1.0);
    st.initialised = true;
}

extern "C" void SetDXFParam(const char16_t* path) { cvState().dxfParam = fromUtf16(path); }

int GetDxfPrmPaper() { return loadedPrms().m_in.m_nInDataSpace == 1 ? 1 : 0; }

// Every value but 2 gives 1, and GetDxfLayoutCnt then reports no layouts.
int GetDxfPrmOldCnv() { return loadedPrms().m_in.m_nInAnotPropSw != 2 ? 1 : 0; }

int GetDxfLayoutCnt(const char16_t* path) {
    if (GetDxfPrmOldCnv() == 1) return 0;
    const QString p = fromUtf16(path);
    const QString ext = cvExtUpper(p);
    if (ext != QStringLiteral(".DXF") && ext != QStringLiteral(".DWG")) return 0;
    cvState().layouts.clear();
    // The names stay in the shared state for GetDxfLayoutNameN until another count replaces them.
    ckGetDxfFile_LayoutNameList(p, cvState().layouts);
    return int(cvState().layouts.size());
}

extern "C" void GetDxfLayoutNameN(long index, char* buffer, int bufferBytes) {
    if (!buffer || bufferBytes < 1) return;
    const QStringList& names = cvState().layouts;
    QByteArray text;
    if (index >= 0 && index < names.size()) text = plat::fromUnicode(names[qsizetype(index)]);
    // Room is counted in bytes after conversion, and a two-byte character takes two: 129 of them
    // need 259 bytes with the zero and fit 260, while 130 need 261 and give an empty name. Cutting
    // instead could split a character.
    if (text.size() + 1 > bufferBytes) text.clear();
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    buffer[text.size()] = 0;
}

void GetDxfLayoutName(long index, char* buffer) { GetDxfLayoutNameN(index, buffer, kCvPathUnits); }

extern "C" int GetVersionPIW(const char16_t* path) {
    const QString p = fromUtf16(path);
    const int kind = cvFileKind(p);
    // Kinds 6 and 7 are answered without opening the file; kind 5 has its own attribute reader,
    // and the rest, unknown endings included, are tried as native files.
    if (kind == 6 || kind == 7) return 0;
    if (kind == 5) return _kLoadOldVFileAtt(p, nullptr, nullptr, nullptr) ? 3 : 0;
    std::string revText;
    CZlFileAtt att;
    if (!_kLoadZlFileAtt(p, &att, nullptr, &revText)) return 0;
    // Only the revision texts of the table count (not the older programs' ones).
    int rev = 0;
    for (int r = 1; r <= CZlHead::kCurRevision; ++r) {
        const char* t = CZlHead::s_ckRevisionNumToStr(r);
        if (t && revText == t) rev = r;
    }
    // A text not found in the table leaves 0 and is reported like revision 1, as 0. Revisions 2
    // and 3 give 2, and from 4 on the answer is 1.
    if (rev <= 1) return 0;
    return rev <= 3 ? 2 : 1;
}

extern "C" int MakeCvListN(const char16_t* listFile, char16_t* buffer, int bufferUnits) {
    CvState& st = cvState();
    const QString listPath = fromUtf16(listFile);
    // Up to the choice of the new list's name, a return leaves the shared state alone, so
    // KillCvList can still delete an earlier list and its copies.
    if (listPath.isEmpty() || !QFileInfo(listPath).isFile()) return 0;
    QFile in(listPath);
    if (!in.open(QIODevice::ReadOnly) || in.size() > (64 << 20)) return 0;
    const QStringList lines = QString::fromLocal8Bit(in.readAll()).split(u'\n');
    in.close();
    const QString out = _oMakeFullTempName(QStringLiteral("_TmpLst_.Cnv"));
    if (out.isEmpty()) return 0;
    st.listFile = out;
    // Forgets the earlier copies without deleting them, so KillCvList belongs between two lists.
    st.removals.clear();
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        while (line.endsWith(u'\r')) line.chop(1);
        // Text ending in a line end splits into one empty piece too many; dropping it avoids an
        // added blank line, while blank lines further up are kept.
        if (i == lines.size() - 1 && line.isEmpty()) break; // after the last line end
        QString first, second;
        qsizetype pos = 0;
        if (nextName(line, pos, first)) nextName(line, pos, second);
        // A line that names no existing file passes through unchanged.
        if (first.isEmpty() || !QFileInfo(first).isFile()) {
            text += line + QStringLiteral("\r\n");
            continue;
        }
        const QString ext = cvExtUpper(first);
        // An existing file with another extension loses its line altogether.
        if (ext != QStringLiteral(".PIW") && ext != QStringLiteral(".SYW")) continue;
        const std::u16string src = first.toStdU16String();
        if (GetVersionPIW(src.c_str()) == 1) {
            const QString copy = _oMakeFullTempName(QFileInfo(first).fileName());
            // A copy's name already taken by an earlier line must not be written twice; such a
            // line keeps its original source.
            if (!copy.isEmpty() && !st.removals.contains(copy)) {
                const std::u16string dst = copy.toStdU16String();
                CvDataZil(src.c_str(), dst.c_str(), 1, nullptr);
                st.removals << copy;
                // The whole line is rebuilt from the two names, so a.piw b.tvg becomes the quoted
                // copy and "b.tvg", and anything behind the second name is dropped.
                line = u'"' + copy + QStringLiteral("\" \"") + second + u'"';
            }
        }
        text += line + QStringLiteral("\r\n");
    }
    plat::AtomicFile f(out);
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
    // putText stands last so that the host's buffer is touched only when the list is written and
    // at least one copy was made.
    if (!written || st.removals.isEmpty() || !putText(buffer, bufferUnits, out)) {
        // Nothing for the host: the copies go again.
        for (const QString& r : st.removals) QFile::remove(r);
        QFile::remove(out);
        st.removals.clear();
        // An empty name tells KillCvList that there is nothing to delete.
        st.listFile.clear();
        return 0;
    }
    return int(out.size());
}

extern "C" int MakeCvList(const char16_t* listFile, char16_t* buffer) {
    return MakeCvListN(listFile, buffer, kCvPathUnits);
}

extern "C" void KillCvList() {
    CvState& st = cvState();
    if (st.listFile.isEmpty()) return;
    // A file already gone is no failure.
    QFile::remove(st.listFile);
    for (const QString& r : st.removals) QFile::remove(r);
    st.removals.clear();
}

extern "C" void DlgOldvState(void* parent, int value) {
    InitCvZil();
    void* lib = openUiLibrary();
    if (!lib) return;
    if (auto fn = reinterpret_cast<OldVDialog>(dlsym(lib, "Zilui_DlgOldVStatus"))) fn(parent, value);
    // The dialog's code lives in the library, so it may be closed only after the call has
    // returned.
    dlclose(lib);
}

extern "C" void DlgDxfParamN(void* parent, char16_t* folder, int folderUnits, char16_t* name, int nameUnits,
                             int input) {
    InitCvZil();
    // Both buffers are emptied first, so that every early return below leaves empty strings.
    putText(folder, folderUnits, QString());
    putText(name, nameUnits, QString());
    void* lib = openUiLibrary();
    if (!lib) return;
    QString path;
    if (auto fn = reinterpret_cast<DxfDialog>(dlsym(lib, "Zilui_DlgDxfParamBuf"))) {
        std::vector<char16_t> buf(4096);
        const int n = fn(parent, input, buf.data(), int(buf.size()));
        // The text is copied into a QString here, before the library is closed.
        if (n > 0) path = QString::fromUtf16(buf.data(), n);
    }
    dlclose(lib);
    path = path.trimmed();
    if (path.isEmpty()) return;
    const QFileInfo fi(path);
    const QString dir = withSlash(fi.path());
    // Both lengths are checked before either is written, so the host never gets a folder without
    // its name. For /home/u/p.prm the folder needs 9 units and the name 6.
    if (dir.size() + 1 > folderUnits || fi.fileName().size() + 1 > nameUnits) return;
    putText(folder, folderUnits, dir);
    putText(name, nameUnits, fi.fileName());
}

extern "C" void DlgDxfParam(void* parent, char16_t* folder, char16_t* name, int input) {
    DlgDxfParamN(parent, folder, kCvPathUnits, name, kCvPathUnits, input);
}

extern "C" int CheckResource() {
    InitCvZil();
    return 1;
}

extern "C" void ClearOvLog() {
    // Uses the key chosen earlier and does not run InitCvZil.
    const CvFolders f = cvCurrentFolders();
    if (f.stylePath.isEmpty() || !QFileInfo(f.stylePath + QStringLiteral("ZilOvfS.ini")).isFile()) return;
    CkProfile settings(nullptr, QString(f.stylePath + QStringLiteral("ZilOvfS.ini")));
    // A missing entry reads as 0 and keeps the log.
    if (settings.ReadInt(u"ConvHist", u"convHistoryFlag", 0) == 1) QFile::remove(f.stylePath + QStringLiteral("ZilOvf.log"));
}
