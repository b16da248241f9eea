/*
 * Keeps what the program recalls between sessions in "ZilWork.ini": last folders, print options,
 * window places, search terms, symbol manager state and entered texts. Folders, options, places
 * and search terms name their section in each call, so their methods can be called in any order.
 * The entered texts instead go through the section selected with SetCurSection: readTextList
 * selects it, and the writes that pass an empty section depend on that choice. Lists are stored as
 * numbered keys and end either at a stored count or at the first empty text. Adding an entered
 * text is a read, change and write done under a file lock.
 */
#include "ui/settings/profile_work_memo.h"

#include "db/core/str_util.h"
#include "platform/file_lock.h"
#include "platform/numfmt.h"
#include "ui/settings/profile_scan.h"
#include "ui/settings/stack_txt.h"
#include "ui/settings/ui_paths.h"

#include <algorithm>

namespace {

constexpr char16_t kLastPath[] = u"LastPath";
constexpr char16_t kPrintOption[] = u"PrintOption";
constexpr char16_t kWndInf[] = u"WndInf";
constexpr char16_t kFileSearch[] = u"FileSrhOpt";
constexpr char16_t kSymbManProfileWorkMemo[] = u"SymbMan";
// The entered texts and the dimension texts use the same numbered keys, so only the section tells
// the two lists apart.
constexpr char16_t kInText[] = u"文字入力";
constexpr char16_t kTolrText[] = u"寸法文字";

QString suffixed(QStringView name, const char* suffix) {
    return name.toString() + QLatin1String(suffix);
}

// A count stored in the file, kept within what a list may hold.
int boundedCount(UINT stored, int max) {
    // The comparison is unsigned, so a count of -1 arrives as 4294967295 and is cut to max instead
    // of passing as a small number.
    return int(std::min<UINT>(stored, UINT(max)));
}

} // namespace

CkProfileWorkMemo::CkProfileWorkMemo() : CkProfile(nullptr, u"ZilWork.ini") {}
CkProfileWorkMemo::~CkProfileWorkMemo() = default;

// ---------------------------------------------------------------- last folders

QString CkProfileWorkMemo::lastPath(QStringView key, bool separator, const QString& fallback) {
    // An empty value counts as missing. The fallback is returned as it stands, without a separator
    // being added; a stored "C:\data" with separator set comes back as "C:\data/".
    QString value = ReadString(kLastPath, key);
    if (value.isEmpty()) return fallback;
    if (separator && !value.endsWith(QLatin1Char('/')) && !value.endsWith(QLatin1Char('\\')))
        value += QLatin1Char('/');
    return value;
}

QString CkProfileWorkMemo::GetLastDataPath() { return lastPath(u"DataPath", true, Zilui_GetDataPath(1)); }
void CkProfileWorkMemo::WriteLastDataPath(QStringView folder) { WriteText(kLastPath, u"DataPath", folder); }
QString CkProfileWorkMemo::GetLastDataPathSave() {
    // The fallback is itself a lookup: without a folder of its own, saving starts in the last data
    // folder, and without that in Zilui_GetDataPath(1). The add and attribute folders follow the
    // same chain.
    return lastPath(u"DataPathSave", false, GetLastDataPath());
}
// The overload with an argument stores the folder, the one without reads it; the same holds for
// the Add and Attr pairs below.
void CkProfileWorkMemo::GetLastDataPathSave(QStringView folder) { WriteText(kLastPath, u"DataPathSave", folder); }
QString CkProfileWorkMemo::GetLastDataPathAdd() { return lastPath(u"DataPathAdd", false, GetLastDataPath()); }
void CkProfileWorkMemo::GetLastDataPathAdd(QStringView folder) { WriteText(kLastPath, u"DataPathAdd", folder); }
QString CkProfileWorkMemo::GetLastDataPathAttr() { return lastPath(u"DataPathAttr", false, GetLastDataPath()); }
void CkProfileWorkMemo::GetLastDataPathAttr(QStringView folder) { WriteText(kLastPath, u"DataPathAttr", folder); }
QString CkProfileWorkMemo::GetLastSymDataPath() { return lastPath(u"SymPath", true, Zilui_GetDataPath(1)); }
void CkProfileWorkMemo::WriteLastSymDataPath(QStringView folder) { WriteText(kLastPath, u"SymPath", folder); }
QString CkProfileWorkMemo::GetLastSymDataPathSave() {
    return lastPath(u"SymPathSave", false, GetLastSymDataPath());
}
void CkProfileWorkMemo::WriteLastSymDataPathSave(QStringView folder) { WriteText(kLastPath, u"SymPathSave", folder); }
QString CkProfileWorkMemo::GetLastTextDataPath() { return lastPath(u"TextPath", false, Zilui_GetDataPath(1)); }
void CkProfileWorkMemo::WriteLastTextDataPath(QStringView folder) { WriteText(kLastPath, u"TextPath", folder); }
QString CkProfileWorkMemo::GetLastImageDataPath() { return lastPath(u"ImagePath", false, Zilui_GetDataPath(1)); }
void CkProfileWorkMemo::WriteLastImageDataPath(QStringView folder) { WriteText(kLastPath, u"ImagePath", folder); }

QString CkProfileWorkMemo::GetLastStylePath(unsigned kind) {
    // Each kind has its own key, such as "StylePath_3". There is no default folder, so an empty
    // result tells the caller that none is stored.
    return lastPath(QStringLiteral("StylePath_%1").arg(kind), false, QString());
}
void CkProfileWorkMemo::WriteLastStylePath(unsigned kind, QStringView folder) {
    WriteText(kLastPath, QStringLiteral("StylePath_%1").arg(kind), folder);
}

// ---------------------------------------------------------------- print options

int CkProfileWorkMemo::printOption(QStringView key, int defaultValue) {
    // Any number other than 0 reads as 1. The writers store the value unchanged, so a written 5
    // stays 5 in the file but comes back as 1.
    return ReadInt(kPrintOption, key, defaultValue) != 0 ? 1 : 0;
}

int CkProfileWorkMemo::GetPrtOpt_PenCol() { return printOption(u"FixPenCol", 0); }
void CkProfileWorkMemo::WritePrtOpt_PenCol(int value) { WriteInt(kPrintOption, u"FixPenCol", value); }
int CkProfileWorkMemo::GetPrtOpt_BlackWhite() { return printOption(u"BlackWhite", 0); }
void CkProfileWorkMemo::WritePrtOpt_BlackWhite(int value) { WriteInt(kPrintOption, u"BlackWhite", value); }
int CkProfileWorkMemo::GetPrtOpt_GrayScale() { return printOption(u"GrayScale", 0); }
void CkProfileWorkMemo::WritePrtOpt_GrayScale(int value) { WriteInt(kPrintOption, u"GrayScale", value); }
int CkProfileWorkMemo::GetPrtOpt_PenWidth() { return printOption(u"PenWidth", 0); }
void CkProfileWorkMemo::WritePrtOpt_PenWidth(int value) { WriteInt(kPrintOption, u"PenWidth", value); }
int CkProfileWorkMemo::GetPrtOpt_RasterOut() { return printOption(u"RasterOut", 1); }
void CkProfileWorkMemo::WritePrtOpt_RasterOut(int value) { WriteInt(kPrintOption, u"RasterOut", value); }

// ---------------------------------------------------------------- windows and bars

CPoint CkProfileWorkMemo::GetWindowPos(QStringView name) {
    // A window without stored keys gives 0,0, which cannot be told from a window really stored at
    // the origin.
    return CPoint(LONG(ReadInt(kWndInf, suffixed(name, "_PosX"), 0)), LONG(ReadInt(kWndInf, suffixed(name, "_PosY"), 0)));
}

void CkProfileWorkMemo::WriteWindowPos(const CPoint& pos, QStringView name) {
    WriteInt(kWndInf, suffixed(name, "_PosX"), pos.x);
    WriteInt(kWndInf, suffixed(name, "_PosY"), pos.y);
}

CSize CkProfileWorkMemo::GetWindowSize(QStringView name) {
    return CSize(LONG(ReadInt(kWndInf, suffixed(name, "_PosCX"), 0)),
                 LONG(ReadInt(kWndInf, suffixed(name, "_PosCY"), 0)));
}

void CkProfileWorkMemo::WriteWindowSize(const CSize& size, QStringView name) {
    WriteInt(kWndInf, suffixed(name, "_PosCX"), size.cx);
    WriteInt(kWndInf, suffixed(name, "_PosCY"), size.cy);
}

void CkProfileWorkMemo::ReadWndBarInfo(int n, CSize& floating, CSize& docked) {
    // Each bar has a section of its own, such as "WBar_2", holding its floating (F) and docked (D)
    // sizes; missing values read as 0.
    const QString section = QStringLiteral("WBar_%1").arg(n);
    floating = CSize(LONG(ReadInt(section, u"FCX", 0)), LONG(ReadInt(section, u"FCY", 0)));
    docked = CSize(LONG(ReadInt(section, u"DCX", 0)), LONG(ReadInt(section, u"DCY", 0)));
}

void CkProfileWorkMemo::WriteWndBarInfo(int n, const CSize& floating, const CSize& docked) {
    const QString section = QStringLiteral("WBar_%1").arg(n);
    WriteInt(section, u"FCX", floating.cx);
    WriteInt(section, u"FCY", floating.cy);
    WriteInt(section, u"DCX", docked.cx);
    WriteInt(section, u"DCY", docked.cy);
}

// ---------------------------------------------------------------- drawing-file search

DWORD CkProfileWorkMemo::ReadFileSearchOpt() {
    const QString text = ReadText(kFileSearch, u"FSOption");
    // Text without the lower-case "0x" prefix, a missing key included, means no options.
    if (!text.startsWith(QLatin1String("0x"))) return 0;
    // "%8x": blanks, then at most eight hexadecimal digits.
    qsizetype i = 2;
    // The writer pads with blanks, not zeros, so these must be skipped: for "0x      1f" six
    // blanks are passed, then 1 and 1 * 16 + 15 give 31.
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    DWORD value = 0;
    // Eight digits fill the 32 bits of the result, so the multiplication below cannot push any
    // digit out.
    for (int n = 0; n < 8 && i < text.size(); ++n, ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        // The first other character ends the number and the digits before it count; with no digits
        // at all the result is 0.
        if (digit < 0) break;
        value = value * 16u + DWORD(digit);
    }
    return value;
}

void CkProfileWorkMemo::WriteFileSearchOpt(DWORD value) {
    // The width of 8 pads on the left with blanks, so 31 is stored as "0x", six blanks and "1f".
    // ReadFileSearchOpt relies on this form.
    WriteText(kFileSearch, u"FSOption", plat::formatW(u"0x%8x", unsigned(value)));
}

void CkProfileWorkMemo::ReadFileSearchStrings(QStringList& list) {
    const int count = boundedCount(ReadInt(kFileSearch, u"FSStringNum", 0), kMaxSearchItems);
    list.clear();
    // Empty texts are kept, so every entry holds its position; the stored count, not an empty key,
    // ends the list.
    for (int n = 1; n <= count; ++n)
        list.append(ReadString(kFileSearch, tvui::numberedKey(u"FSString", n)));
}

void CkProfileWorkMemo::WriteFileSearchStrings(const QStringList& list) {
    // The count is what makes a shorter list take effect: keys with higher numbers from an
    // earlier, longer list are not removed, but the reader no longer reaches them.
    WriteInt(kFileSearch, u"FSStringNum", int(list.size()));
    for (qsizetype n = 1; n <= list.size(); ++n)
        WriteText(kFileSearch, tvui::numberedKey(u"FSString", n), list[n - 1]);
}

void CkProfileWorkMemo::ReadFileSearchProp(QStringList& names, QStringList& values) {
    // The stored number counts single texts, two per pair. Halving drops an odd one: 5 gives 2
    // pairs, read from keys 1 to 4.
    const int pairs = boundedCount(ReadInt(kFileSearch, u"FSPropNum", 0), 2 * kMaxSearchItems) / 2;
    names.clear();
    values.clear();
    for (int k = 1; k <= pairs; ++k) {
        // Names take the odd numbers and values the even ones, so pair 2 is in keys 3 and 4. The
        // writer must keep this numbering.
        names.append(ReadString(kFileSearch, tvui::numberedKey(u"FSProp", 2 * k - 1)));
        values.append(ReadString(kFileSearch, tvui::numberedKey(u"FSProp", 2 * k)));
    }
}

void CkProfileWorkMemo::WriteFileSearchProp(const QStringList& names, const QStringList& values) {
    // Lists of different length cannot be paired; the stored pairs then stay as they were.
    if (names.size() != values.size()) return;
    WriteInt(kFileSearch, u"FSPropNum", int(2 * names.size()));
    for (qsizetype k = 1; k <= names.size(); ++k) {
        WriteText(kFileSearch, tvui::numberedKey(u"FSProp", 2 * k - 1), names[k - 1]);
        WriteText(kFileSearch, tvui::numberedKey(u"FSProp", 2 * k), values[k - 1]);
    }
}

// ---------------------------------------------------------------- symbol manager

int CkProfileWorkMemo::ReadSymbManIconKind() {
    return int(ReadInt(kSymbManProfileWorkMemo, u"SymbMan_Icon", 1));
}
void CkProfileWorkMemo::WriteSymbManIconKind(int kind) {
    WriteInt(kSymbManProfileWorkMemo, u"SymbMan_Icon", kind);
}

void CkProfileWorkMemo::ReadSymbManState(int& a, int& b, int& c, int& d, int& e, int& f) {
    // The caller's values are the defaults: whatever scanInts does not fill comes back unchanged.
    // The six arguments must therefore be set before the call.
    int v[6] = {a, b, c, d, e, f};
    tvui::scanInts(ReadText(kSymbManProfileWorkMemo, u"SymbMan_State"), u',', v, 6);
    a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5];
}

void CkProfileWorkMemo::WriteSymbManState(int a, int b, int c, int d, int e, int f) {
    WriteText(kSymbManProfileWorkMemo, u"SymbMan_State",
              QStringLiteral("%1,%2,%3,%4,%5,%6").arg(a).arg(b).arg(c).arg(d).arg(e).arg(f));
}

void CkProfileWorkMemo::ReadSymbManPos(int& first, CRect& rect, int& last) {
    // As in ReadSymbManState, the values passed in serve as defaults. The order first, left, top,
    // right, bottom, last must match WriteSymbManPos.
    int v[6] = {first, int(rect.left), int(rect.top), int(rect.right), int(rect.bottom), last};
    tvui::scanInts(ReadText(kSymbManProfileWorkMemo, u"SymbMan_Pos"), u',', v, 6);
    first = v[0];
    rect.left = v[1], rect.top = v[2], rect.right = v[3], rect.bottom = v[4];
    last = v[5];
}

void CkProfileWorkMemo::WriteSymbManPos(int first, const CRect& rect, int last) {
    WriteText(kSymbManProfileWorkMemo, u"SymbMan_Pos",
              QStringLiteral("%1,%2,%3,%4,%5,%6")
                  .arg(first)
                  .arg(rect.left)
                  .arg(rect.top)
                  .arg(rect.right)
                  .arg(rect.bottom)
                  .arg(last));
}

// ---------------------------------------------------------------- entered texts

void CkProfileWorkMemo::readTextList(QStringView section, QStringList& list) {
    SetCurSection(section);
    for (int n = 1; n <= kMaxInTexts; ++n) {
        const QString text = ReadString({}, tvui::numberedKey(u"文字列", n));
        if (text.isEmpty()) break;
        list.append(text);
    }
}

void CkProfileWorkMemo::ReadInTextList(QStringList& list) { readTextList(kInText, list); }

void CkProfileWorkMemo::WriteInTextList(const QStringList& list) {
    // Writes to the current section, which the caller must have selected. Empty texts use up no
    // number, because a gap would end the list on reading: "A", "", "B" become texts 1 and 2.
    // Higher numbers already in the file are left alone.
    int n = 0;
    for (const QString& text : list)
        if (!text.isEmpty()) WriteText({}, tvui::numberedKey(u"文字列", ++n), text);
}

void CkProfileWorkMemo::ClearInTextList() {
    QStringList found;
    // Reading first does two jobs: it finds how many texts there are to blank and it selects the
    // section that the writes below go to.
    readTextList(kInText, found);
    for (qsizetype n = 1; n <= found.size(); ++n)
        WriteText({}, tvui::numberedKey(u"文字列", n), u"");
}

void CkProfileWorkMemo::ReadTolrTxtList(QStringList& list) { readTextList(kTolrText, list); }

void CkProfileWorkMemo::WriteTolrTxtList(const QStringList& list) {
    // Removing the whole section first keeps texts of a longer earlier list from showing up behind
    // the new ones.
    RemoveSection(kTolrText);
    // WriteInTextList has no section of its own, so it is pointed at the dimension texts here. The
    // choice outlasts this call; a later write of entered texts through the same object needs its
    // section selected again.
    SetCurSection(kTolrText);
    WriteInTextList(list);
}

// Puts the text at the front of the stored list. Returns 0 for an empty text, when there is no
// file name or when the lock is not obtained in time; 1 means the write was carried out, not that
// its result was checked.
int CkProfileWorkMemo::AddInTextString(const QString& text, int convert) {
    if (text.isEmpty()) return 0;
    QString entry = text;
    if (convert) muStrReplace(text, entry, u"\r\n", QStringView(&kInTextLineBreak, 1));
    CkProfileWorkMemo memo;
    const QString file = memo.GetProfileName();
    if (file.isEmpty()) return 0;
    // Read, change and write back as one step for every running instance. The lock file is
    // not the one each single write takes.
    plat::FileLock lock(plat::lockPathOf(file + QStringLiteral(".texts")), plat::storeLockTimeoutMs(), 0644);
    if (!lock.locked()) return 0;
    QStringList list;
    // Also selects the section that WriteInTextList writes to below, so this call must come first.
    memo.ReadInTextList(list);
    // An entry used again moves to the front instead of appearing twice: adding "B" to "A", "B",
    // "C" gives "B", "A", "C".
    list.removeOne(entry);
    list.prepend(entry);
    // A loop, since the file may hold more than one text beyond the limit; the oldest are at the
    // end and go first.
    while (list.size() > kKeptInTexts)
        list.removeLast();
    memo.WriteInTextList(list);
    return 1;
}

void CkProfileWorkMemo::ClearInText() {
    CkProfileWorkMemo().ClearInTextList();
}
