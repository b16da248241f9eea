/*
 * Answers one request for a file to open or save and keeps the attributes of the drawing
 * concerned. DoModal takes the first of three routes that applies: a test answer, the drawing-file
 * window, or the installed chooser. The routes share m_strPath, m_files and the 1-based filter
 * index, which the getters read afterwards. The window route gets its result through ckConfirm,
 * which fills m_files with the names that passed its checks. The attribute fields hold data
 * between a drawing and the dialog: ckReadAttributes or ckTakeBaseAttributes loads them, and
 * ckWriteBaseAttributes puts them into the drawing being saved.
 */
#include "ui/files/file_dialog.h"

#include "db/core/base.h"
#include "db/core/head.h"
#include "db/core/num_util.h"
#include "db/core/prop.h"
#include "db/core/str_util.h"
#include "db/file/native/file_att.h"
#include "platform/dialogs.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "ui/files/file_chooser_gui.h"
#include "ui/files/file_dialog_core.h"
#include "ui/files/ovf_status_dialog.h"
#include "ui/files/pdf_param_dialog.h"
#include "ui/files/pwd_check.h"
#include "ui/settings/conv_settings.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>

namespace {
// One answer for the whole process, made on first use, so an answer set through ckSetTestAnswer
// applies to all dialogs until an empty function replaces it.
CKFileDialog::TestAnswer& testAnswerFileDialog() {
    static CKFileDialog::TestAnswer answer;
    return answer;
}
} // namespace

// The views are copied into strings, so the caller's texts need not outlive this call. The parent
// pointer and, later, the drawing pointer are kept without ownership.
CKFileDialog::CKFileDialog(int open, QStringView defaultExt, QStringView fileName, unsigned long flags,
                           QStringView filter, QWidget* parent)
    : m_bOpen(open), m_strDefExt(defaultExt.toString()), m_strInitial(fileName.toString()), m_dwFlags(flags),
      m_strFilter(filter.toString()), m_pParent(parent) {}

namespace {

// The pairs of a filter text "description|patterns|...|".
struct FilterPair {
    QString description;
    QStringList patterns;
};

// Parts are taken two at a time, and an empty description ends the list. "Drawing|*.tvg; *.piw||"
// splits into four parts and gives one pair, "Drawing" with "*.tvg" and "*.piw", because the third
// part is empty. A last description without a pattern part is left out by the i + 1 test.
QList<FilterPair> filterPairs(const QString& filter) {
    QList<FilterPair> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].trimmed().isEmpty()) break;
        FilterPair pair{parts[i].trimmed(), {}};
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!p.trimmed().isEmpty()) pair.patterns << p.trimmed();
        out << pair;
    }
    return out;
}

// The extension of a pattern "*.tvg" ("tvg"); empty for "*.*" and other wild extensions.
QString patternSuffix(const QString& pattern) {
    const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    const QString ext = pattern.mid(dot + 1);
    // The result is appended to saved names, so a wildcard must not get through: "*.pi?" gives
    // empty, like "*.*".
    if (ext.isEmpty() || ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'))) return QString();
    return ext;
}

} // namespace

// Keeps the order of the filter text, so position n here is filter index n + 1 in the rest of the
// class.
QStringList CKFileDialog::ckQtNameFilters(const QString& filter) {
    QStringList out;
    for (const FilterPair& pair : filterPairs(filter))
        out << pair.description + QStringLiteral(" (") + pair.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

// For "DXF|*.dxf;*.dwg|" and index 1 the result is "dxf", since the first pattern decides. An
// index outside 1 to the number of pairs gives empty, and callers then turn to the default
// extension.
QString CKFileDialog::ckFilterSuffix(const QString& filter, int index) {
    const QList<FilterPair> pairs = filterPairs(filter);
    if (index < 1 || index > pairs.size() || pairs[index - 1].patterns.isEmpty()) return QString();
    return patternSuffix(pairs[index - 1].patterns.first());
}

int CKFileDialog::DoModal() {
    // Results of an earlier run are cleared first, so a cancelled run leaves no old path behind.
    // The filter index is kept as the starting choice.
    m_strPath.clear();
    m_files.clear();
    if (const TestAnswer& answer = testAnswerFileDialog()) return answer(*this);
    // A person sees the drawing-file window (the program installed the chooser a person
    // answers); so do tests that answer the window itself. Otherwise the installed chooser
    // answers, or the headless default.
    const bool person = tvui::isFileChooseGuiHandler() || (!plat::hasFileChooseHandler() && plat::hasModalDialogHandler());
    // The window needs a QApplication, since widgets cannot exist under a plain QCoreApplication;
    // without one the request goes on to the chooser below.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) && person) {
        // The folder must be worked out before the window is built, because this call may also
        // shorten the initial name to its base name.
        m_strInitialFolder = ckInitialFolder();
        m_strCurrentFolder = m_strInitialFolder;
        CKFileDialogCore core(this, m_pParent);
        // The window lives on the stack, so ckCore is valid only while its DoModal runs; the
        // pointer is reset before the window goes out of scope.
        m_pCore = &core;
        const int result = core.DoModal();
        m_pCore = nullptr;
        // An OK without accepted files counts as a cancel, which also guarantees that first()
        // below has an element.
        if (result != IDOK || m_files.isEmpty()) {
            m_files.clear();
            return IDCANCEL;
        }
        m_strPath = m_files.first();
        return IDOK;
    }
    const QStringList filters = ckQtNameFilters(m_strFilter);
    plat::FileChooseRequest request;
    request.owner = m_pParent;
    request.open = m_bOpen != 0;
    request.multiple = m_bOpen && m_bMulti;
    request.title = !m_strTitle.isEmpty() ? m_strTitle
                    : m_bOpen            ? QStringLiteral("開く")
                                         : QStringLiteral("名前を付けて保存");
    request.initialPath = m_strInitial;
    request.filters = filters;
    // The request counts filters from 0, this class from 1. With three filters a stored index of 5
    // is clamped to 3 and sent as 2; with no filters the result is 0, because the upper bound is
    // kept at 1 or more.
    request.filterIndex = std::clamp(m_nFilterIndex, 1, std::max(int(filters.size()), 1)) - 1;
    request.defaultSuffix = ckFilterSuffix(m_strFilter, request.filterIndex + 1);
    // The default extension is read as a pattern, so it needs its dot, as in "*.tvg" or ".tvg", to
    // yield a suffix.
    if (request.defaultSuffix.isEmpty()) request.defaultSuffix = patternSuffix(m_strDefExt);
    ckAddOptionButtons(request);
    const std::optional<plat::FileChooseAnswer> answer = plat::chooseFiles(request);
    if (!answer) return IDCANCEL;
    // Back to the 1-based index: an answer of 0 becomes 1, and a value beyond the list becomes the
    // last filter.
    const int index = filters.isEmpty() ? 1 : std::clamp(answer->filterIndex, 0, int(filters.size()) - 1) + 1;
    QStringList files;
    for (const QString& f : answer->files) {
        QString path = QFileInfo(f).absoluteFilePath();
        // A saved name without an extension takes the chosen kind's.
        if (!m_bOpen && QFileInfo(path).suffix().isEmpty()) {
            QString suffix = ckFilterSuffix(m_strFilter, index);
            if (suffix.isEmpty()) suffix = patternSuffix(m_strDefExt);
            if (!suffix.isEmpty()) path += QLatin1Char('.') + suffix;
        }
        files << path;
    }
    // ckChoose sets the path and the index but not the list, so the full list is stored here for
    // GetMultiFile.
    m_files = files;
    ckChoose(files.first(), index);
    return IDOK;
}

QString CKFileDialog::ckInitialFolder() {
    // The full name is saved once, before m_strInitial is shortened. A second DoModal therefore
    // still finds the folder, and ckConfirm can still compare against the caller's complete name.
    if (m_strInitialFull.isEmpty()) m_strInitialFull = m_strInitial;
    const QString given = m_strInitialFull;
    // Just the last extension and the folder go: "D:/a/plan.v2.tvg" becomes "plan.v2".
    if (m_nPathType == 1 || m_nPathType == 6) m_strInitial = QFileInfo(given).completeBaseName();
    if (m_nPathType == 6) {
        // Both separators are accepted, and the later one ends the folder. A name without either
        // gives -1 and so an empty folder.
        const qsizetype slash = std::max(given.lastIndexOf(QLatin1Char('/')), given.lastIndexOf(QLatin1Char('\\')));
        return slash < 0 ? QString() : given.left(slash + 1);
    }
    // After this test the type is 0 to 5, so the default branch of the switch below stands for 5.
    if (m_nPathType < 0 || m_nPathType > 5) return QString();
    CkProfileWorkMemo memo;
    QString folder;
    switch (m_nPathType) {
    case 0: folder = memo.GetLastDataPath(); break;
    case 1: folder = memo.GetLastDataPathSave(); break;
    case 2: folder = memo.GetLastDataPathAdd(); break;
    case 3: folder = memo.GetLastDataPathAttr(); break;
    case 4: folder = memo.GetLastSymDataPath(); break;
    default: folder = memo.GetLastSymDataPathSave(); break;
    }
    // Tested by name: the process's working folder stays as it is.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        memo.WriteLastDataPath(folder);
    }
    return folder;
}

namespace {

// The extension of a path with its dot, lower-cased; empty without one.
QString dotExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place does not start an extension: ".tvg" gives empty, while "Plan.TVG" gives
    // ".tvg".
    return dot < 1 ? QString() : name.mid(dot).toLower();
}

// Tests each UTF-16 unit and stops at the first of the wrong width. An empty text passes for
// either width, so unfilled attributes never block a save.
bool allWidth(const QString& text, bool full) {
    for (QChar c : text)
        if ((muIsFullWidth(c.unicode()) != 0) != full) return false;
    return true;
}

} // namespace

// The patterns are joined without the blanks around them, so "*.DXF; *.dwg" becomes "*.dxf;*.dwg".
QString CKFileDialog::ckFilterPattern(const QString& filter, int index) {
    const QList<FilterPair> pairs = filterPairs(filter);
    if (index < 1 || index > pairs.size()) return QString();
    return pairs[index - 1].patterns.join(QLatin1Char(';')).toLower();
}

// Returns 1 when the name is accepted; a refusal shows its message and returns 0 before the folder
// is remembered. The search for the extension starts at position 1, past the leading "*", so
// ".tvg" is found in "*.tvg". A name without an extension passes only if some type of the filter
// lists "*.*".
int CKFileDialog::IsFileNameOK(const QString& path, int filterIndex) {
    const QString ext = dotExtension(path);
    const QList<FilterPair> pairs = filterPairs(m_strFilter);
    bool found = false;
    for (const FilterPair& pair : pairs) {
        const QString pattern = pair.patterns.join(QLatin1Char(';')).toLower();
        // The type of all files takes every name.
        if ((!ext.isEmpty() && pattern.indexOf(ext, 1) > 0) || pair.patterns.contains(QStringLiteral("*.*"))) {
            found = true;
            break;
        }
    }
    if (!found) {
        _ZilMessageBoxEx(2110, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
        return 0;
    }
    (void)filterIndex;
    const QString title = QFileInfo(path).fileName();
    // The attribute fields are tested here as they stand, so edits must be in them before the
    // confirmation. Project and name may hold no full-width characters, while the comment and the
    // property names and values must consist of them. The first failure picks the message and ends
    // the tests; a missing property value counts as empty and passes.
    if (!m_bOpen && (title.contains(QLatin1String("pi3")) || title.contains(QLatin1String("sy3")))) {
        int message = 0;
        if (!allWidth(m_strAttProject, false)) message = 2149;
        else if (!allWidth(m_strAttName, false)) message = 2150;
        else if (!allWidth(m_strAttComment, true)) message = 2151;
        else
            for (qsizetype i = 0; i < m_attPropNames.size() && !message; ++i)
                if (!allWidth(m_attPropNames[i], true) || !allWidth(m_attPropValues.value(i), true)) message = 2152;
        if (message) {
            _ZilMessageBoxEx(message, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(title));
            return 0;
        }
    }
    // The folder is stored with a closing slash, the same form ckInitialFolder gives its fallback
    // folder. Path types outside 0 to 5 store nothing, so type 6 leaves the remembered folders
    // alone.
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    CkProfileWorkMemo memo;
    switch (m_nPathType) {
    case 0: memo.WriteLastDataPath(folder); break;
    case 1: memo.GetLastDataPathSave(folder); break;
    case 2: memo.GetLastDataPathAdd(folder); break;
    case 3: memo.GetLastDataPathAttr(folder); break;
    case 4: memo.WriteLastSymDataPath(folder); break;
    case 5: memo.WriteLastSymDataPathSave(folder); break;
    default: break;
    }
    return 1;
}

// Each path is judged on its own: a refusal skips that path and the loop goes on with the next.
// The cheaper tests and the overwrite question come before the type test and the password gate, so
// a declined question asks for no password.
QStringList CKFileDialog::ckConfirm(const QStringList& paths, int filterIndex) {
    QStringList accepted;
    // The name as the caller gave it is preferred, because m_strInitial may by now be a bare base
    // name that would resolve to a different absolute path.
    const QString own = m_strInitialFull.isEmpty() ? m_strInitial : m_strInitialFull;
    const QString initial = own.isEmpty() ? QString() : QFileInfo(own).absoluteFilePath();
    for (const QString& p : paths) {
        const QString path = QFileInfo(p).absoluteFilePath();
        const QFileInfo info(path);
        // Compared without regard to case, so another spelling of the document's own name is
        // refused too.
        if (m_bOverwriteProtect && !initial.isEmpty() && path.compare(initial, Qt::CaseInsensitive) == 0) {
            _ZilMessageBoxEx(2162, MB_OK | MB_ICONSTOP, qUtf16Printable(path));
            continue;
        }
        if (m_bOpen && !info.isFile()) {
            _ZilMessageBoxEx(2101, MB_OK | MB_ICONEXCLAMATION, qUtf16Printable(path));
            continue;
        }
        if (!m_bOpen && info.exists()) {
            // Read-only as the file says (permissions), whoever runs the program.
            if (!(info.permissions() & QFileDevice::WriteOwner)) {
                _ZilMessageBoxEx(2170, MB_OK | MB_ICONSTOP, qUtf16Printable(path));
                continue;
            }
            if (_ZilMessageBoxEx(2163, MB_YESNO | MB_ICONQUESTION, qUtf16Printable(path)) != IDYES) continue;
        }
        if (!IsFileNameOK(path, filterIndex)) continue;
        if (!Zilui_CheckPassword(path)) continue;
        // Written only after all checks of the path passed, so a refused name leaves the drawing's
        // attributes as they were.
        if (!m_bOpen) ckWriteBaseAttributes();
        accepted << path;
    }
    // With nothing accepted, the earlier choice and filter index stay untouched, and the empty
    // result tells the caller so.
    if (!accepted.isEmpty()) {
        m_files = accepted;
        m_strPath = accepted.first();
        m_nFilterIndex = filterIndex;
    }
    return accepted;
}

// The stored number is (year - 1900) * 10000 + month * 100 + day. 991231 gives "1999/12/31";
// 240305 has year part 24, becomes 1240305 and gives "2024/ 3/ 5", with month and day padded by
// blanks.
QString CKFileDialog::ckFormatDate(int value) {
    if (value == 0) return QString();
    // Stored years 0-49 are 2000-2049.
    if (value / 10000 < 50) value += 1000000;
    const int year = value / 10000 + 1900, month = value / 100 % 100, day = value % 100;
    return QString::asprintf("%4d/%2d/%2d", year, month, day);
}

// From "plan.tvg" with old pattern "*.tvg" and new pattern "*.dxf;*.dwg" the result is "plan.dxf".
// With "plan.v2" the typed ".v2" is not in the old pattern, so it is taken as part of the name and
// gives "plan.v2.dxf". The folder part is carried over unchanged.
QString CKFileDialog::ckTypeRename(const QString& name, const QString& oldPattern, const QString& newPattern) {
    if (name.isEmpty()) return name;
    const QFileInfo info(name);
    const QString dir = name.left(name.size() - info.fileName().size());
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    QString base = dot < 1 ? file : file.left(dot);
    const QString typed = dot < 1 ? QString() : file.mid(dot);
    if (!typed.isEmpty() && oldPattern.toLower().indexOf(typed.toLower()) < 0) base += typed;
    QString first = newPattern.section(QLatin1Char(';'), 0, 0).trimmed();
    if (first.startsWith(QLatin1Char('*'))) first.remove(0, 1);
    // A change to "*.*" adds no extension, so "plan.tvg" becomes "plan".
    if (first == QLatin1String(".*")) first.clear();
    return (dir + base + first).left(780);
}

int CKFileDialog::ckReadAttributes(const QString& path) {
    // All fields are emptied before the file is looked at, so each early return leaves no
    // attributes of the previously selected drawing.
    m_strAttRevision.clear();
    m_strAttProject.clear();
    m_strAttName.clear();
    m_strAttComment.clear();
    m_attPassword = CZlFileAtt();
    m_iAttCreated = m_iAttUpdated = 0;
    m_attPropNames.clear();
    m_attPropValues.clear();
    if (path.isEmpty() || !IsZilDataFile(nullptr, path, 1, 1)) return 0;
    CZlFileAtt att;
    CZlProp prop;
    std::string rev;
    if (!_kLoadZlFileAtt(path, &att, &prop, &rev)) return 0;
    m_strAttRevision = QString::fromLocal8Bit(rev.c_str());
    m_strAttProject = QString::fromUtf16(att.m_szProject);
    m_strAttName = QString::fromUtf16(att.m_szName);
    m_strAttComment = QString::fromUtf16(att.m_szComment);
    // The whole record is copied, but ckWriteBaseAttributes takes just the password digest from
    // it.
    m_attPassword = att;
    m_iAttCreated = att.m_iCreated;
    m_iAttUpdated = att.m_iUpdated;
    for (int i = 0; i < prop.ckGetCn(); ++i) {
        QString n, v;
        // An item that cannot be read is skipped in both lists, which keeps names and values
        // paired by index.
        if (!prop.ckGetItem(i, n, v)) continue;
        m_attPropNames << n;
        m_attPropValues << v;
    }
    return 1;
}

void CKFileDialog::ckTakeBaseAttributes() {
    if (!m_pBase) return;
    // This refers to the drawing's own record, so the dates filled in below are set in the drawing
    // at once, not at the confirmation. A date already present is kept.
    CZlFileAtt& att = m_pBase->theZlFileAtt();
    const int today = kGetCurrentDate();
    if (!att.m_iCreated) att.m_iCreated = today;
    if (!att.m_iUpdated) att.m_iUpdated = today;
    // The revision comes from the drawing's target revision, not from its attribute record; a
    // number without a text gives an empty field.
    const char* rev = CZlHead::s_ckRevisionNumToStr(m_pBase->m_iRevTarget);
    m_strAttRevision = rev ? QString::fromLatin1(rev) : QString();
    m_strAttProject = QString::fromUtf16(att.m_szProject);
    m_strAttName = QString::fromUtf16(att.m_szName);
    m_strAttComment = QString::fromUtf16(att.m_szComment);
    m_attPassword = att;
    m_iAttCreated = att.m_iCreated;
    m_iAttUpdated = att.m_iUpdated;
    m_attPropNames.clear();
    m_attPropValues.clear();
    const CZlProp& prop = m_pBase->theZlProp();
    for (int i = 0; i < prop.ckGetCn(); ++i) {
        QString n, v;
        if (!prop.ckGetItem(i, n, v)) continue;
        m_attPropNames << n;
        m_attPropValues << v;
    }
}

// Const concerns the dialog alone: the drawing behind m_pBase is changed. Project, name, comment,
// password and properties are written; the dates and the revision are not. Without a drawing
// nothing happens.
void CKFileDialog::ckWriteBaseAttributes() const {
    if (!m_pBase) return;
    CZlFileAtt& att = m_pBase->theZlFileAtt();
    // A field holds kTextMax + 1 units. Zeroing all of them first leaves no tail of a longer old
    // text and keeps the last unit as the terminator when the text is cut to full length.
    const auto put = [](char16_t* field, const QString& text) {
        const QString cut = text.left(CZlFileAtt::kTextMax);
        std::fill(field, field + CZlFileAtt::kTextMax + 1, u'\0');
        std::copy(cut.utf16(), cut.utf16() + cut.size(), field);
    };
    put(att.m_szProject, m_strAttProject);
    put(att.m_szName, m_strAttName);
    put(att.m_szComment, m_strAttComment);
    // The password stays a digest: copied as stored, never typed again.
    std::copy(m_attPassword.m_szPassword, m_attPassword.m_szPassword + CZlFileAtt::kTextMax + 1, att.m_szPassword);
    // The old items are removed from the end, so no remaining index shifts, and the list is then
    // rebuilt in the order of the fields.
    CZlProp& prop = m_pBase->theZlProp();
    while (prop.ckGetCn() > 0) prop.ckDel(prop.ckGetCn() - 1);
    for (qsizetype i = 0; i < m_attPropNames.size(); ++i) {
        // The item starts zeroed, so a shorter name or value is followed by zeros. A value missing
        // from the list is stored as an empty text.
        ZlPropItem item{};
        const QString n = m_attPropNames[i].left(CZlProp::kNameMax);
        const QString v = m_attPropValues.value(i).left(CZlProp::kValueMax);
        std::copy(n.utf16(), n.utf16() + n.size(), item.m_szName);
        std::copy(v.utf16(), v.utf16() + v.size(), item.m_szValue);
        prop.ckInc(item);
    }
}

void CKFileDialog::ckAddOptionButtons(plat::FileChooseRequest& request) const {
    bool pdf = false, dxf = false, older = false;
    int drawings = 0;
    for (const FilterPair& pair : filterPairs(m_strFilter))
        for (const QString& pattern : pair.patterns) {
            const QString ext = patternSuffix(pattern).toLower();
            pdf = pdf || ext == QLatin1String("pdf");
            dxf = dxf || ext == QLatin1String("dxf") || ext == QLatin1String("dwg");
            older = older || ext == QLatin1String("piw") || ext == QLatin1String("pi3") || ext == QLatin1String("sy3") ||
                    ext == QLatin1String("syw");
            if (ext == QLatin1String("tvg")) ++drawings;
        }
    // A save offering older revisions of the drawing file.
    older = !m_bOpen && (older || drawings > 1);
    const bool open = m_bOpen != 0;
    const bool symbol = m_nPathType == 5;
    // The callbacks capture plain values instead of this dialog. The chooser passed in becomes the
    // parent of the settings window; if it is no widget, the cast gives null and the window has no
    // parent.
    if (dxf)
        request.options.emplace_back(QStringLiteral("DXF/DWG変換設定..."), [open](QObject* chooser) {
            // The settings of this dialog replace a one-shot parameter file.
            Zilui_SetConvTempFile(QString());
            Zilui_DlgDxfParam(qobject_cast<QWidget*>(chooser), open ? 1 : 0);
        });
    if (older)
        request.options.emplace_back(QStringLiteral("旧ﾌｧｲﾙ保管設定..."), [symbol](QObject* chooser) {
            Zilui_DlgOldVStatus(qobject_cast<QWidget*>(chooser), symbol ? 1 : 0);
        });
    if (pdf)
        request.options.emplace_back(QStringLiteral("PDF設定..."), [](QObject* chooser) {
            CDlgFilePdfParam dlg(qobject_cast<QWidget*>(chooser));
            dlg.DoModal();
        });
}

QString CKFileDialog::GetFileExt() const {
    return m_strPath.isEmpty() ? QString() : QFileInfo(m_strPath).suffix();
}

// The list counts only from two files on. A choice made through ckChoose alone, as a test answer
// does, sets just the path and is returned as a list of one.
QStringList CKFileDialog::GetMultiFile() const {
    if (m_files.size() > 1) return m_files;
    return m_strPath.isEmpty() ? QStringList() : QStringList{m_strPath};
}

void CKFileDialog::ckSetTestAnswer(TestAnswer answer) { testAnswerFileDialog() = std::move(answer); }

void CKFileDialog::ckChoose(const QString& path, int filterIndex) {
    m_strPath = path;
    m_nFilterIndex = filterIndex;
}

// The defaults are written before the key is opened, so a first run finds its values. The result
// does not tell whether the opening worked; the two functions below ask isOpen for that.
int CKFileDialog::dirOpenConvRegKey(plat::RegKey& key) {
    Zilui_WriteConvRegDefaults();
    key.open(plat::RegRoot::CurrentUser, _ZilGetDxfRegPath());
    return 1;
}

// The user's file goes before the default one, and a key that is not open leads straight to the
// file of the style folder. Presence decides, not content: a stored empty text is taken as it is.
void CKFileDialog::convFileRegRead(const plat::RegKey& key, QString& file) {
    std::optional<QString> value;
    if (key.isOpen()) {
        value = key.queryString(QStringLiteral("UserPrmFileName"));
        if (!value) value = key.queryString(QStringLiteral("DefPrmFileName"));
    }
    file = value ? *value : Zilui_GetStylePath() + QString::fromUtf16(kDefaultDxfParamFile);
    file.truncate(259);
}

// A key that is not open is passed over silently, and the file name is then not stored.
void CKFileDialog::convFileRegSave(plat::RegKey& key, const QString& file) {
    if (key.isOpen()) key.setString(QStringLiteral("UserPrmFilename"), file);
}
