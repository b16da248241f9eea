/*
 * Maps several small settings files to lists, records and single values, one CkProfile subclass
 * per kind of file. The outside commands are held in the object between ReadData and WriteData;
 * the old-format save settings move to and from a record of the caller through one table of keys
 * and offsets. The PDF, button colour, parts-list and value-list classes hand values straight
 * between the caller and the profile calls. Value lists and form lists are stored as
 * comma-separated text, and the form lists add quoting for pieces that hold commas.
 */
#include "ui/settings/profile_small.h"

#include "ui/settings/profile_scan.h"

#include <QStringList>

#include <cstring>
#include <vector>

namespace tvui {

// Empty pieces inside the list are kept, but one trailing comma adds none: "a,,b," gives a, an
// empty piece and b. The pieces are appended, so the caller clears items when it wants a fresh
// list.
void appendCommaPieces(const QString& text, QStringList& items) {
    QStringList pieces = text.split(QLatin1Char(','));
    if (pieces.size() > 1 && pieces.last().isEmpty()) pieces.removeLast();
    items += pieces;
}

} // namespace tvui

using tvui::numberedKey;

// ---------------------------------------------------------------- outside commands

namespace {
constexpr char16_t kOutsideSection[] = u"OutsideCmd";
} // namespace

CkProfileOutsideCmd::CkProfileOutsideCmd() = default;
CkProfileOutsideCmd::~CkProfileOutsideCmd() = default;

void CkProfileOutsideCmd::placeFile(QStringView file) {
    SetProfilePath(file.isEmpty() ? QStringView(u"ZilOutCm.ini") : file);
}

int CkProfileOutsideCmd::ReadData(QStringView file) {
    // The three lists run in parallel, command n at index n - 1, and each pass of the loop appends
    // one entry to each of them, even for a command the file lacks.
    m_cmdLines.clear();
    m_names.clear();
    m_iconUse.clear();
    placeFile(file);
    for (int n = 1; n <= kCommands; ++n) {
        QString name = ReadString(kOutsideSection, numberedKey(u"ComName", n));
        QString command = ReadString(kOutsideSection, numberedKey(u"Command", n));
        if (name.isEmpty()) name = QStringLiteral("外部ｺﾏﾝﾄﾞ%1").arg(n);
        // Quoted as a whole, a program path with blanks stays one argument.
        if (!command.isEmpty() && !command.contains(QLatin1Char('"')))
            command = QLatin1Char('"') + command + QLatin1Char('"');
        // The limit counts UTF-16 units and applies to names from the file; SetCmdName stores its
        // text uncut.
        if (name.size() > kMaxNameLength) name.truncate(kMaxNameLength);
        int icon = 0;
        ReadInt(kOutsideSection, numberedKey(u"IconUse", n), 0, icon);
        m_cmdLines.append(command);
        m_names.append(name);
        m_iconUse.append(WORD(icon));
    }
    return 1;
}

int CkProfileOutsideCmd::WriteData(QStringView file) {
    if (GetDataCount() < kCommands) return 0; // nothing was read to write back
    placeFile(file);
    _MakeNewFileAsUnicode();
    for (int n = 1; n <= kCommands; ++n) {
        if (!WriteText(kOutsideSection, numberedKey(u"ComName", n), m_names[n - 1])) return 0;
        if (!WriteText(kOutsideSection, numberedKey(u"Command", n), m_cmdLines[n - 1])) return 0;
        if (!WriteInt(kOutsideSection, numberedKey(u"IconUse", n), m_iconUse[n - 1])) return 0;
    }
    return 1;
}

// out is emptied first, so an out-of-range n does not leave the caller's old text in it. The
// result is 0 both for such an n and for a command without a line.
int CkProfileOutsideCmd::GetCmdLine(int n, QString& out) const {
    out.clear();
    if (!inRange(n)) return 0;
    out = m_cmdLines[n - 1];
    return out.isEmpty() ? 0 : 1;
}

int CkProfileOutsideCmd::GetCmdName(int n, QString& out, int plain) const {
    out.clear();
    if (!inRange(n)) return 0;
    out = m_names[n - 1];
    // The suffix for a command without a line is added to the returned copy alone; the stored name
    // that WriteData uses stays plain. A non-zero plain asks for the name without it.
    if (!plain && m_cmdLines[n - 1].isEmpty()) out += QStringLiteral("(未登録)");
    return out.isEmpty() ? 0 : 1;
}

WORD CkProfileOutsideCmd::GetIconUse(int n) const {
    return inRange(n) ? m_iconUse[n - 1] : 0;
}

// No quoting is added here, unlike in ReadData; a text without quotes gets them when the file is
// read again.
void CkProfileOutsideCmd::SetCmdLine(int n, const QString& text) {
    if (inRange(n)) m_cmdLines[n - 1] = text;
}

void CkProfileOutsideCmd::SetCmdName(int n, const QString& text) {
    if (inRange(n)) m_names[n - 1] = text;
}

void CkProfileOutsideCmd::SetIconUse(int n, int use) {
    if (inRange(n)) m_iconUse[n - 1] = WORD(use);
}

// ---------------------------------------------------------------- old-format save settings

namespace {

// One key of the record: a protect bit, a byte or a real at its offset.
struct OvfField {
    // Bit entries share byte 0 of the record and differ by bit; Byte and Real entries are located
    // by offset alone.
    enum Kind { Bit, Byte, Real } kind;
    const char16_t* section;
    QString key;
    size_t offset;
    BYTE bit;
};

// The 64 keys in file order.
const std::vector<OvfField>& ovfFields() {
    // Built once at the first call and shared afterwards. ReadData and WriteData both walk this
    // one table, so a changed key or offset takes effect in both directions.
    static const std::vector<OvfField> fields = [] {
        std::vector<OvfField> f;
        // The bits do not follow the key numbers: Attr1 is 0x20, Attr3 is 0x02 and Attr6 is 0x01.
        // Together they make 0x3F, which is kProtectBits.
        const BYTE bits[6] = {0x20, 0x10, 0x02, 0x04, 0x08, 0x01};
        for (int i = 0; i < 6; ++i)
            f.push_back({OvfField::Bit, u"PROTECT", numberedKey(u"Attr", i + 1), 0, bits[i]});
        // Section and key names are part of the file format, so their spelling has to stay as it
        // is for stored values to be found. The offsets leave gaps, such as 13, 15 and 42-49;
        // ReadData passes those bytes on unchanged.
        f.push_back({OvfField::Byte, u"DEFFAULT", QStringLiteral("DimnColor"), 1, 0});
        f.push_back({OvfField::Byte, u"DEFFAULT", QStringLiteral("TextColor"), 2, 0});
        f.push_back({OvfField::Byte, u"DEFFAULT", QStringLiteral("Type"), 3, 0});
        f.push_back({OvfField::Byte, u"ENVIRONMENT", QStringLiteral("ClineColor"), 4, 0});
        for (int i = 0; i < 8; ++i)
            f.push_back({OvfField::Byte, u"ENVIRONMENT", numberedKey(u"Pen", i), size_t(5 + i), 0});
        f.push_back({OvfField::Byte, u"PAINT", QStringLiteral("PaintFigure"), 14, 0});
        f.push_back({OvfField::Byte, u"PAINT", QStringLiteral("Fill"), 16, 0});
        f.push_back({OvfField::Real, u"PAINT", QStringLiteral("Angle1"), 18, 0});
        f.push_back({OvfField::Real, u"PAINT", QStringLiteral("Angle2"), 26, 0});
        f.push_back({OvfField::Real, u"PAINT", QStringLiteral("Span1"), 34, 0});
        // Each run is eight consecutive bytes, with keys numbered from 0: UserColor3 lies at 58 +
        // 3 = 61.
        const struct {
            const char16_t* section;
            const char16_t* key;
            size_t offset;
        } runs[] = {{u"COLOR", u"Color", 50},     {u"COLOR", u"UserColor", 58}, {u"LINE", u"Line", 67},
                    {u"LINE", u"UserLine", 75},   {u"CLINECOLOR", u"ClineColor", 84}};
        for (const auto& r : runs)
            for (int i = 0; i < 8; ++i)
                f.push_back({OvfField::Byte, r.section, numberedKey(r.key, i), r.offset + size_t(i), 0});
        f.push_back({OvfField::Byte, u"ConvHist", QStringLiteral("convHistoryFlag"), 93, 0});
        return f;
    }();
    return fields;
}

// The two high bits of byte 0 have no key and survive a read.
constexpr BYTE kProtectBits = 0x3F;

} // namespace

CkProfileOvfStatus::CkProfileOvfStatus() = default;
CkProfileOvfStatus::~CkProfileOvfStatus() = default;

// A null name picks the default file, whereas an empty one has no dot and is refused.
bool CkProfileOvfStatus::placeFile(QStringView file) {
    if (file.isNull()) {
        SetProfilePath(u"ZilOvfS.ini");
        return true;
    }
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return false;
    const QStringView ext = file.mid(dot + 1);
    if (ext.compare(u"ov5", Qt::CaseInsensitive) != 0 && ext.compare(u"ini", Qt::CaseInsensitive) != 0)
        return false;
    SetProfilePath(file);
    return true;
}

int CkProfileOvfStatus::ReadData(void* record, QStringView file) {
    if (!placeFile(file) || !record) return 0;
    // The values are gathered in a copy and reach the record in one step at the end, so a failed
    // read leaves the caller's record as it was.
    BYTE copy[sizeof(tagOvfStatus)];
    std::memcpy(copy, record, sizeof copy);
    // Cleared first because the loop below just sets bits: a key whose value is not 1 must end up
    // as a cleared bit.
    copy[0] &= BYTE(~kProtectBits);
    for (const OvfField& f : ovfFields()) {
        if (f.kind == OvfField::Real) {
            double v = 0.0;
            if (!ReadFloat(f.section, f.key, 0.0, v)) return 0;
            // The reals lie at offsets 18, 26 and 34, which are not multiples of 8, so they are
            // copied bytewise instead of through a double pointer.
            std::memcpy(copy + f.offset, &v, sizeof v);
            continue;
        }
        int v = 0;
        if (!ReadInt(f.section, f.key, 0, v)) return 0;
        if (f.kind == OvfField::Bit) {
            if (v == 1) copy[0] |= f.bit;
        } else {
            // Only the low byte is kept: 300 is stored as 44.
            copy[f.offset] = BYTE(v);
        }
    }
    std::memcpy(record, copy, sizeof copy);
    return 1;
}

int CkProfileOvfStatus::WriteData(const void* record, QStringView file) {
    if (!placeFile(file) || !record) return 0;
    if (!CheckFileSize(900)) return 0;
    _MakeNewFileAsUnicode();
    const BYTE* bytes = static_cast<const BYTE*>(record);
    for (const OvfField& f : ovfFields()) {
        BOOL ok;
        if (f.kind == OvfField::Real) {
            double v;
            std::memcpy(&v, bytes + f.offset, sizeof v);
            ok = WriteFloat(f.section, f.key, v);
        } else if (f.kind == OvfField::Bit) {
            ok = WriteInt(f.section, f.key, (bytes[0] & f.bit) ? 1 : 0);
        } else {
            ok = WriteInt(f.section, f.key, bytes[f.offset]);
        }
        if (!ok) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------- PDF output parameters

namespace {
constexpr char16_t kPdfSection[] = u"PDFCVPRM";
} // namespace

CkProfilePdfParam::CkProfilePdfParam() : CkProfile(nullptr, u"PdfParam.ini") {}
CkProfilePdfParam::~CkProfilePdfParam() = default;

// v starts with the default, so the result is defined whatever ReadInt reports. The number is
// returned as read, not reduced to 0 or 1, which the colour keys with their default of 250 need.
int CkProfilePdfParam::readFlag(QStringView key, int defaultValue) {
    int v = defaultValue;
    ReadInt(kPdfSection, key, defaultValue, v);
    return v;
}

WORD CkProfilePdfParam::ReadPaperType() { return WORD(ReadInt(kPdfSection, u"PAPER", 0)); }
void CkProfilePdfParam::WritePaperType(WORD type) { WriteInt(kPdfSection, u"PAPER", type); }
QString CkProfilePdfParam::ReadViewName() { return ReadString(kPdfSection, u"VIEW", u""); }
void CkProfilePdfParam::WriteViewName(QStringView name) { WriteText(kPdfSection, u"VIEW", name); }

// 210 by 297 mm is A4 upright. The default stands both in v and in the call, so the value holds
// even when ReadFloat does not set v.
double CkProfilePdfParam::ReadPaperWidth() {
    double v = 210.0;
    ReadFloat(kPdfSection, u"WIDTH", 210.0, v);
    return v;
}
void CkProfilePdfParam::WritePaperWidth(double mm) { WriteFloat(kPdfSection, u"WIDTH", mm); }

double CkProfilePdfParam::ReadPaperHeight() {
    double v = 297.0;
    ReadFloat(kPdfSection, u"HEIGHT", 297.0, v);
    return v;
}
void CkProfilePdfParam::WritePaperHeight(double mm) { WriteFloat(kPdfSection, u"HEIGHT", mm); }

QString CkProfilePdfParam::ReadTitle() { return ReadString(kPdfSection, u"TITLE", u""); }
void CkProfilePdfParam::WriteTitle(QStringView text) { WriteText(kPdfSection, u"TITLE", text); }
QString CkProfilePdfParam::ReadAuthor() { return ReadString(kPdfSection, u"AUTHOR", u""); }
void CkProfilePdfParam::WriteAuthor(QStringView text) { WriteText(kPdfSection, u"AUTHOR", text); }
QString CkProfilePdfParam::ReadSubject() { return ReadString(kPdfSection, u"SUBJECT", u""); }
void CkProfilePdfParam::WriteSubject(QStringView text) { WriteText(kPdfSection, u"SUBJECT", text); }
QString CkProfilePdfParam::ReadKeyword() { return ReadString(kPdfSection, u"KEYWORD", u""); }
void CkProfilePdfParam::WriteKeyword(QStringView text) { WriteText(kPdfSection, u"KEYWORD", text); }

// A file without the key gives 1 here and for the three layer keys, but 0 for LWIDTH and
// MONOCHROME.
int CkProfilePdfParam::ReadStroke2Polyline() { return readFlag(u"STROKE2POLY", 1); }
void CkProfilePdfParam::WriteStroke2Polyline(int value) { WriteInt(kPdfSection, u"STROKE2POLY", value); }
QString CkProfilePdfParam::ReadStroke2TTF_Name() { return ReadString(kPdfSection, u"STROKE2TTF", u"ＭＳ ゴシック"); }
void CkProfilePdfParam::WriteStroke2TTF_Name(QStringView face) { WriteText(kPdfSection, u"STROKE2TTF", face); }
int CkProfilePdfParam::ReadEnableLayer() { return readFlag(u"LAYER", 1); }
void CkProfilePdfParam::WriteEnableLayer(int value) { WriteInt(kPdfSection, u"LAYER", value); }
int CkProfilePdfParam::ReadOutHideLayer() { return readFlag(u"OUTHIDELAYER", 1); }
void CkProfilePdfParam::WriteOutHideLayer(int value) { WriteInt(kPdfSection, u"OUTHIDELAYER", value); }
int CkProfilePdfParam::ReadOffLayer() { return readFlag(u"OFFLAYER", 1); }
void CkProfilePdfParam::WriteOffLayer(int value) { WriteInt(kPdfSection, u"OFFLAYER", value); }
int CkProfilePdfParam::ReadEnableLWidth() { return readFlag(u"LWIDTH", 0); }
void CkProfilePdfParam::WriteEnableLWidth(int value) { WriteInt(kPdfSection, u"LWIDTH", value); }
int CkProfilePdfParam::ReadMonochrome() { return readFlag(u"MONOCHROME", 0); }
void CkProfilePdfParam::WriteMonochrome(int value) { WriteInt(kPdfSection, u"MONOCHROME", value); }
int CkProfilePdfParam::ReadFillColor() { return readFlag(u"FILLCOLOR", 250); }
void CkProfilePdfParam::WriteFillColor(int value) { WriteInt(kPdfSection, u"FILLCOLOR", value); }
int CkProfilePdfParam::ReadHatchColor() { return readFlag(u"HATCHCOLOR", 250); }
void CkProfilePdfParam::WriteHatchColor(int value) { WriteInt(kPdfSection, u"HATCHCOLOR", value); }

double CkProfilePdfParam::ReadLTypeRatio() {
    double v = 1.5;
    ReadFloat(kPdfSection, u"LTYPERATIO", 1.5, v);
    return v;
}

// ---------------------------------------------------------------- quick-button colours

namespace {

constexpr char16_t kQBSection[] = u"QButtonsColor";

// Index n - 1 is button n; kQBPush follows the same order with a lighter shade of each face
// colour.
constexpr COLORREF kQBFace[CkProfileQBColor::kButtons] = {
    RGB(180, 0, 0),     RGB(255, 128, 128), RGB(255, 0, 255), RGB(128, 128, 255), RGB(0, 128, 255),  RGB(0, 242, 191),
    RGB(0, 255, 0),     RGB(255, 255, 0),   RGB(255, 159, 64), RGB(196, 196, 0),  RGB(192, 192, 192)};
constexpr COLORREF kQBPush[CkProfileQBColor::kButtons] = {
    RGB(255, 20, 20),   RGB(255, 166, 166), RGB(255, 120, 255), RGB(170, 170, 255), RGB(74, 165, 255),
    RGB(119, 255, 227), RGB(111, 255, 111), RGB(255, 255, 117), RGB(255, 188, 121), RGB(213, 213, 0),
    RGB(213, 213, 213)};

bool isButton(int n) {
    return n >= 1 && n <= CkProfileQBColor::kButtons;
}

} // namespace

CkProfileQBColor::CkProfileQBColor() : CkProfile(nullptr, u"QBColr.ini") {}
CkProfileQBColor::CkProfileQBColor(CkAppProfile* app, QStringView fileName) : CkProfile(app, fileName) {}
CkProfileQBColor::~CkProfileQBColor() = default;

// A number outside the buttons falls back to the colours of button 1, which keeps the index inside
// the table.
COLORREF CkProfileQBColor::DefaultFaceColor(int n) { return kQBFace[isButton(n) ? n - 1 : 0]; }
COLORREF CkProfileQBColor::DefaultPushColor(int n) { return kQBPush[isButton(n) ? n - 1 : 0]; }

void CkProfileQBColor::readColor(QStringView prefix, int n, COLORREF builtIn, COLORREF& color) {
    if (!isButton(n)) {
        color = builtIn;
        return;
    }
    // Two-digit numbers make keys such as "QBFaceCol03"; writeColor must build them the same way.
    const QString text = ReadText(kQBSection, prefix.toString() + QString::asprintf("%02d", n), u"");
    if (text.isEmpty()) {
        color = builtIn;
        return;
    }
    // Parts that cannot be scanned stay 0: "255,128" gives 255, 128, 0.
    int rgb[3] = {0, 0, 0};
    tvui::scanInts(text, u',', rgb, 3);
    color = RGB(rgb[0], rgb[1], rgb[2]);
}

void CkProfileQBColor::writeColor(QStringView prefix, int n, COLORREF color) {
    if (!isButton(n)) return;
    WriteText(kQBSection, prefix.toString() + QString::asprintf("%02d", n),
              QStringLiteral("%1,%2,%3").arg(GetRValue(color)).arg(GetGValue(color)).arg(GetBValue(color)));
}

void CkProfileQBColor::ReadQBtnFaceColor(int n, COLORREF& color) { readColor(u"QBFaceCol", n, DefaultFaceColor(n), color); }
void CkProfileQBColor::ReadQBtnPushColor(int n, COLORREF& color) { readColor(u"QBPushCol", n, DefaultPushColor(n), color); }
void CkProfileQBColor::WriteQBtnFaceColor(int n, COLORREF color) { writeColor(u"QBFaceCol", n, color); }
void CkProfileQBColor::WriteQBtnPushColor(int n, COLORREF color) { writeColor(u"QBPushCol", n, color); }

// ---------------------------------------------------------------- parts-list forms

CkProfilePListForm::CkProfilePListForm() : CkProfile(nullptr, u"ZilPList.ini") {}
CkProfilePListForm::~CkProfilePListForm() = default;

QString CkProfilePListForm::formSection() {
    // The default name is stored in the member as well, so later calls use it too. The pointer is
    // to a static literal and needs no release.
    if (!m_pszFormName || !*m_pszFormName) m_pszFormName = u"標準";
    return QString::fromUtf16(m_pszFormName);
}

int CkProfilePListForm::ReadSectionList(QStringList& names) {
    int index = 0;
    return ReadStringList(u"FormList", u"Forms", names, index);
}

int CkProfilePListForm::WriteSectionList(const QStringList& names) {
    return WriteStringList(u"FormList", u"Forms", names, 0) ? 1 : 0;
}

namespace {

// A form's names and titles are a comma list. A piece holding a comma or starting with a
// double quote is written in double quotes with its quotes doubled; pieces without them are
// written as they are, so lists written before read the same.
QString joinFormPieces(const QStringList& items) {
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items) {
        // A quote inside a piece needs no quoting by itself, as the reader looks for an opening
        // one at the start of a piece alone: 3" stays as it is, while 3",A becomes "3"",A".
        if (!item.contains(QLatin1Char(',')) && !item.startsWith(QLatin1Char('"'))) {
            out << item;
            continue;
        }
        QString quoted = item;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return out.join(QLatin1Char(','));
}

// The pieces of such a list. A quote that opens a piece but is never closed is read as text.
void appendFormPieces(const QString& text, QStringList& items) {
    QStringList pieces;
    qsizetype at = 0;
    // at may equal the size, so that an empty piece after a last comma is seen; a quoted piece at
    // the end sets at to size + 1 and stops the loop.
    while (at <= text.size()) {
        if (at < text.size() && text[at] == QLatin1Char('"')) {
            QString piece;
            qsizetype i = at + 1;
            bool closed = false;
            while (i < text.size()) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                        piece += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    // A quote closes the piece just before a comma or at the end of the text. In
                    // "a"b,c the second quote does neither, so the piece is read again below as
                    // plain text, quotes included.
                    closed = i + 1 == text.size() || text[i + 1] == QLatin1Char(',');
                    break;
                }
                piece += text[i++];
            }
            if (closed) {
                pieces << piece;
                // i is the closing quote and i + 1 the comma: for "a,b",c the quote is at 4 and
                // the next piece starts at 6.
                at = i + 2;
                continue;
            }
        }
        qsizetype comma = text.indexOf(QLatin1Char(','), at);
        if (comma < 0) comma = text.size();
        pieces << text.mid(at, comma - at);
        at = comma + 1;
    }
    if (pieces.size() > 1 && pieces.last().isEmpty()) pieces.removeLast();
    items += pieces;
}

} // namespace

int CkProfilePListForm::ReadKeyList(QStringView key, QStringList& items) {
    const QString text = ReadText(formSection(), key);
    if (text.isEmpty()) return 0;
    appendFormPieces(text, items);
    return 1;
}

// The empty section name stands for the section last given to SetCurSection, which WriteEntryList
// calls first; ReadKeyList names the section itself.
int CkProfilePListForm::WriteKeyList(QStringView key, const QStringList& items) {
    return WriteText({}, key, joinFormPieces(items)) ? 1 : 0;
}

int CkProfilePListForm::ReadEntryList(QStringList& properties, QStringList& titles, int& columns) {
    const QString section = formSection();
    SetCurSection(section);
    // The column count is cut to 16 bits and is set even when the lists then turn out to be
    // missing.
    columns = int(WORD(ReadInt({}, u"NumCols", 0)));
    if (!ReadKeyList(u"ValueProp", properties)) return 0;
    return ReadKeyList(u"TitleName", titles);
}

int CkProfilePListForm::WriteEntryList(const QStringList& properties, const QStringList& titles, int& columns) {
    const QString section = formSection();
    // The section is removed because an empty list writes no key; the old list would otherwise
    // remain.
    RemoveSection(section);
    SetCurSection(section);
    if (!WriteInt({}, u"NumCols", columns)) return 0;
    if (!properties.isEmpty() && !WriteKeyList(u"ValueProp", properties)) return 0;
    if (!titles.isEmpty() && !WriteKeyList(u"TitleName", titles)) return 0;
    return 1;
}

// ---------------------------------------------------------------- value lists

CkProfileValList::CkProfileValList() : CkProfile(nullptr, u"ZilVList.ini") {}
CkProfileValList::~CkProfileValList() = default;

int CkProfileValList::ReadValList(QStringView name, QStringList& items) {
    const QString text = ReadText(u"ValList", name);
    if (text.isEmpty()) return 0;
    tvui::appendCommaPieces(text, items);
    return 1;
}

// Nothing is quoted here, unlike in the form lists, so the values must hold no comma: one that
// does is read back as two.
int CkProfileValList::WriteValList(QStringView name, const QStringList& items) {
    return WriteText(u"ValList", name, items.join(QLatin1Char(','))) ? 1 : 0;
}
