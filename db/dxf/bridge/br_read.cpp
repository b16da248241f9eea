/*
 * Turns database records, which are lists of group code and value items, into typed structures for
 * the header, tables, blocks and entities. An entity call takes an index and an optional block
 * name; locate finds the record through recordList and checks its kind, and readEntity then fills
 * the common attributes and runs the fill function of that entity. The current block is shared
 * state: reading with a block name makes that block current, and later calls with the same name
 * reuse it. While brUseLibrary() is true the readers find nothing, apart from the text style
 * reader, which hands over to kervun. Readers that return int mostly answer 1 for success and 0
 * for nothing read.
 */
#include "db/dxf/bridge/br_read.h"

#include "db/dxf/bridge/bridge.h"
#include "db/dxf/bridge/kervun.h"
#include "db/dxf/read/text_codes.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

using morrit::Item;
using morrit::ItemType;
using morrit::Record;

namespace {

constexpr int kSpace = 1;
constexpr int kMaxDimText = 254;

// The test is written as a negated range so that NaN, which fails each comparison, also ends in 0;
// converting a double outside the int range would be undefined. Both bounds are exclusive. Inside
// them the fraction is cut off, so 2.9 gives 2 and -2.9 gives -2.
int toInt(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return 0;
    return int(v);
}
// A value that does not fit gives 0 and is neither clipped nor wrapped: 4294967297 answers 0,
// where a plain cast would give 1.
int toInt(int64_t v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return 0;
    return int(v);
}
// A real item is cut to an integer by the double overload; the other types are read from the
// integer member, which for a handle is its number.
int itemInt(const Item& it) {
    return it.type == ItemType::Real ? toInt(it.real) : toInt(it.integer);
}
double itemReal(const Item& it) {
    return it.type == ItemType::Real ? it.real : double(it.integer);
}
// Text of an item; a handle answers its hexadecimal text.
QString itemText(const Item& it) {
    // A handle is kept as a number, so 31 answers "1F". Items that are neither handle nor text
    // answer an empty string, so numbers have to go through itemInt or itemReal.
    if (it.type == ItemType::Handle) return QString::number(qulonglong(it.integer), 16).toUpper();
    return it.type == ItemType::Text ? brGetText(kSpace, it.text) : QString();
}

int getInt(const Record& r, int group, int def = 0) {
    return toInt(morrit::engGetItemInt(r, group, def));
}
double getReal(const Record& r, int group, double def = 0.0) {
    return morrit::engGetItemReal(r, group, def);
}
QString getText(const Record& r, int group) {
    return brGetText(kSpace, morrit::engGetItemText(r, group));
}
QString getDecoded(const Record& r, int group) {
    return brDecodeDxfText(getText(r, group));
}
// The scan ends where the extended data starts, so a code that occurs there does not count as a
// group of the record itself.
bool has(const Record& r, int group) {
    for (size_t i = 0, n = r.xdataStart(); i < n; ++i)
        if (r.item(i).code == group) return true;
    return false;
}

// A record with the positions of its groups, found in one pass: the entity readers ask each
// record for many groups. Answers as the lookups on the record itself.
class Rec {
public:
    explicit Rec(const Record& r) : m_groups(r) {}
    // Lets a Rec go where a plain Record is expected, such as scanOverrides or engGetItemList,
    // which walk the items themselves.
    operator const Record&() const { return m_groups.record(); }
    size_t itemCount() const { return m_groups.record().itemCount(); }
    size_t xdataStart() const { return m_groups.xdataStart(); }
    Item item(size_t i) const { return m_groups.record().item(i); }
    std::optional<Item> first(int group) const { return m_groups.first(group); }
    double real(int group, double def) const { return m_groups.real(group, def); }
    int64_t integer(int group, int64_t def) const { return m_groups.integer(group, def); }
    // A position at or past the start of the extended data counts as absent, the same limit that
    // the scan over a plain Record keeps.
    bool has(int group) const { return m_groups.position(group) < xdataStart(); }

private:
    morrit::GroupIndex m_groups;
};

// The lookups below are inlined where the group is a constant: the group's type is then known
// and a lookup is a few loads.
[[gnu::always_inline]] inline int getInt(const Rec& r, int group, int def = 0) {
    return toInt(r.integer(group, def));
}
[[gnu::always_inline]] inline double getReal(const Rec& r, int group, double def = 0.0) {
    return r.real(group, def);
}
// A missing group answers id 0. A group that is present but not stored as text, such as a handle,
// takes the second path, where the engine supplies the text id; reading group 5 or 340 through
// getText relies on this.
[[gnu::always_inline]] inline morrit::TextId getTextId(const Rec& r, int group) {
    const std::optional<Item> it = r.first(group);
    if (!it) return 0;
    return it->type == ItemType::Text ? it->text : morrit::engGetItemText(r, group);
}
QString getText(const Rec& r, int group) {
    return brGetText(kSpace, getTextId(r, group));
}
QString getDecoded(const Rec& r, int group) {
    return brDecodeDxfText(getText(r, group));
}
// A name (layer, line type): decoded once per text of the database.
QString getName(const Rec& r, int group) {
    return brGetDecodedText(kSpace, getTextId(r, group));
}
[[gnu::always_inline]] inline bool has(const Rec& r, int group) {
    return r.has(group);
}

// Works for Record and Rec alike through the getReal overloads. The y and z groups lie 10 and 20
// above the x group, so group 11 reads 11, 21 and 31. Each coordinate falls back by itself: a
// point with 10 and 20 but no 30 takes just def.z.
template <class R>
[[gnu::always_inline]] inline Pos3D_t getPos(const R& r, int group, const Pos3D_t& def = {}) {
    return {getReal(r, group, def.x), getReal(r, group + 10, def.y), getReal(r, group + 20, def.z)};
}
// A record without group 210 gets the positive Z axis, which in DXF means that the entity lies
// parallel to the world XY plane.
template <class R>
[[gnu::always_inline]] inline Pos3D_t getExtrusion(const R& r) {
    return getPos(r, 210, {0.0, 0.0, 1.0});
}

// The record list of the model space or of a block (which becomes the current block).
const morrit::RecordList* recordList(const QString* block) {
    // A null block pointer selects the model space and leaves the current block alone. The answer
    // is null when the space or the named block is not found.
    if (!block) {
        // The root lives as long as the process: asked for once.
        static const morrit::Root& root = brEngineRoot();
        const morrit::Space* sp = root.space(kSpace);
        return sp ? &sp->modelSpace : nullptr;
    }
    // Each entity read passes here, so a repeated name skips the block lookup. The second test is
    // needed because the name may match while no block is set, and the return below dereferences
    // the current block.
    if (*block != brCurrentBlockName() || !brCurrentBlock()) {
        QString key = *block;
        const morrit::BlockEntry* entry = brFindBlock(kSpace, key);
        if (!entry) return nullptr;
        // The caller's own spelling is stored, not the key that went through the lookup, because
        // the comparison above is made with the caller's spelling on the next call.
        brSetCurrentBlock(entry, *block);
    }
    return &brCurrentBlock()->records;
}

// Answers an empty Record when the index, the block or the kind does not fit, so callers just test
// the result. A negative index must be dropped before the cast to size_t, which would turn it into
// a huge position.
Record locate(int index, int kind, const QString* block) {
    if (brUseLibrary() || index < 0) return {};
    const morrit::RecordList* list = recordList(block);
    if (!list) return {};
    // The kind is compared before the record is fetched, so asking for the wrong kind costs no
    // record access.
    return list->kindAt(size_t(index)) == kind ? list->at(size_t(index)) : Record();
}

void readAttrBrRead(const Rec& r, CDXFAttr_t& a) {
    a.m_nSpace = getInt(r, 67);
    // A record without a colour group is BYLAYER, as DXF defines it.
    a.m_nColor = getInt(r, 62, 256);
    // Line weight, layer and line type keep what the structure already held when their group is
    // missing, whereas space, colour, visibility and extrusion are reset to defaults. A structure
    // reused for several records therefore carries the first three over.
    a.m_nLineWeight = getInt(r, 370, a.m_nLineWeight);
    a.m_bInvisible = getInt(r, 60);
    if (has(r, 8)) a.m_strLayer = getName(r, 8);
    if (has(r, 6)) a.m_strLineType = getName(r, 6);
    a.m_extrusion = getExtrusion(r);
}

// Reads into a copy, so that a failure leaves the record as it was; a fill that cannot fail
// (answers std::true_type) reads into the record itself.
template <class R, class F>
int readEntity(int index, int kind, R& rec, const QString* block, F fill) {
    const Record found = locate(index, kind, block);
    if (!found) return 0;
    const Rec r(found);
    // The choice depends on the declared result type and not on the value. A fill that returns a
    // plain bool still works on the copy even if it always answers true; to skip the copy it must
    // return std::true_type, and then it must have no way to fail.
    if constexpr (std::is_same_v<std::invoke_result_t<F&, const Rec&, R&>, std::true_type>) {
        readAttrBrRead(r, rec);
        fill(r, rec);
        return 1;
    }
    R tmp = rec;
    // The common attributes have to be in place before the fill runs, since readLwPolyline copies
    // them from the structure into its vertices.
    readAttrBrRead(r, tmp);
    if (!fill(r, tmp)) return 0;
    rec = std::move(tmp);
    return 1;
}

// The name of a table record given by its handle text; empty when none.
QString nameOfHandle(int kind, const QString& hex) {
    if (hex.isEmpty()) return {};
    // The string view passed below points into this byte array, so the array must stay alive until
    // the lookup has returned.
    const QByteArray b = hex.toLatin1();
    const Record r = morrit::engGetTableRecord(kSpace, kind, std::string_view(b.constData(), size_t(b.size())));
    return r ? getDecoded(r, 2) : QString();
}

// The pairs (variable code, value) between the 1002 "{" and "}" items of the extended data.
template <class F>
void scanOverrides(const Record& r, F onPair) {
    // The items between the braces alternate between code and value, and code is -1 while a code
    // is awaited. The items 1002 "{", 1070 40, 1040 2.5, 1070 271, 1070 3, 1002 "}" call onPair
    // with (40, 2.5) and (271, 3).
    bool inside = false;
    int code = -1;
    for (size_t i = r.xdataStart(), n = r.itemCount(); i < n; ++i) {
        const Item it = r.item(i);
        if (it.code == 1002) {
            const QString t = itemText(it);
            // Any 1002 text other than an opening brace ends the list. Resetting the code drops a
            // variable code whose value had not arrived, so it cannot pair with an item of a later
            // list.
            inside = t == QStringLiteral("{");
            code = -1;
            continue;
        }
        if (!inside) continue;
        if (code < 0) {
            // Where a code is due, an item other than 1070 is skipped and the scan keeps waiting.
            // This lets it find its step again after an unexpected item.
            code = it.code == 1070 ? itemInt(it) : -1;
            continue;
        }
        // A value of another type is not reported, but it still uses up its code, so the next pair
        // starts in step.
        if (it.code == 1000 || it.code == 1005 || it.code == 1040 || it.code == 1070) onPair(code, it);
        code = -1;
    }
}

// Types other than real and integer become text, so a handle ends up as its hexadecimal digits.
std::variant<int, double, QString> itemValue(const Item& it) {
    switch (it.type) {
    case ItemType::Real:
        return it.real;
    case ItemType::Int:
        return itemInt(it);
    default:
        return itemText(it);
    }
}

// DIMSTYLE variables by group code.
using DS = CDXFTabDimStyleMember_t;
// Ties a group code to a field through a pointer to member. Which alternative the variant holds
// tells how an item is converted for the field and which type comes back out.
struct DimStyleVar {
    int group;
    std::variant<QString DS::*, int DS::*, double DS::*> field;
};
// Used in both directions: brReadDxfTableDimStyle stores items by it and styleValue reads the
// fields back. Each group has one row, so the order of rows does not matter. Groups 340 to 344
// hold handles that must first be turned into names, so they are handled apart and have no row
// here.
const DimStyleVar kDimStyleVars[] = {
    {3, &DS::m_strDIMPOST},   {4, &DS::m_strDIMAPOST}, {5, &DS::m_strDIMBLK},
    {6, &DS::m_strDIMBLK1},   {7, &DS::m_strDIMBLK2},  {40, &DS::m_dDIMSCALE},
    {41, &DS::m_dDIMASZ},     {42, &DS::m_dDIMEXO},    {43, &DS::m_dDIMDLI},
    {44, &DS::m_dDIMEXE},     {45, &DS::m_dDIMRND},    {46, &DS::m_dDIMDLE},
    {47, &DS::m_dDIMTP},      {48, &DS::m_dDIMTM},     {140, &DS::m_dDIMTXT},
    {141, &DS::m_dDIMCEN},    {142, &DS::m_dDIMTSZ},   {143, &DS::m_dDIMALTF},
    {144, &DS::m_dDIMLFAC},   {145, &DS::m_dDIMTVP},   {146, &DS::m_dDIMTFAC},
    {147, &DS::m_dDIMGAP},    {148, &DS::m_dDIMALTRND}, {71, &DS::m_nDIMTOL},
    {72, &DS::m_nDIMLIM},     {73, &DS::m_nDIMTIH},    {74, &DS::m_nDIMTOH},
    {75, &DS::m_nDIMSE1},     {76, &DS::m_nDIMSE2},    {77, &DS::m_nDIMTAD},
    {78, &DS::m_nDIMZIN},     {79, &DS::m_nDIMAZIN},   {170, &DS::m_nDIMALT},
    {171, &DS::m_nDIMALTD},   {172, &DS::m_nDIMTOFL},  {173, &DS::m_nDIMSAH},
    {174, &DS::m_nDIMTIX},    {175, &DS::m_nDIMSOXD},  {176, &DS::m_nDIMCLRD},
    {177, &DS::m_nDIMCLRE},   {178, &DS::m_nDIMCLRT},  {179, &DS::m_nDIMADEC},
    {270, &DS::m_nDIMUNIT},   {271, &DS::m_nDIMDEC},   {272, &DS::m_nDIMTDEC},
    {273, &DS::m_nDIMALTU},   {274, &DS::m_nDIMALTTD}, {275, &DS::m_nDIMAUNIT},
    {276, &DS::m_nDIMFRAC},   {277, &DS::m_nDIMLUNIT}, {278, &DS::m_nDIMDSEP},
    {279, &DS::m_nDIMTMOVE},  {280, &DS::m_nDIMJUST},  {281, &DS::m_nDIMSD1},
    {282, &DS::m_nDIMSD2},    {283, &DS::m_nDIMTOLJ},  {284, &DS::m_nDIMTZIN},
    {285, &DS::m_nDIMALTZ},   {286, &DS::m_nDIMALTTZ}, {287, &DS::m_nDIMFIT},
    {288, &DS::m_nDIMUPT},    {289, &DS::m_nDIMATFIT}, {371, &DS::m_nDIMLWD},
    {372, &DS::m_nDIMLWE},
};

// The value of a DIMSTYLE field as an optional value of a dimension.
std::variant<int, double, QString> styleValue(const DS& s, int group) {
    for (const auto& v : kDimStyleVars) {
        if (v.group != group) continue;
        // get_if answers a pointer to the stored member pointer, hence the two stars: one to reach
        // the member pointer and one to apply it to s.
        if (auto p = std::get_if<QString DS::*>(&v.field)) return s.**p;
        if (auto p = std::get_if<int DS::*>(&v.field)) return s.**p;
        return s.*std::get<double DS::*>(v.field);
    }
    // A group without a row answers the integer 0. Group 340 would end here, so callers take the
    // text style name directly.
    return 0;
}

} // namespace

int brReadDxfHeader(CDXFHeaderMember_t& rec) {
    if (brUseLibrary()) return 0;
    // Variables that the drawing does not have keep the value the caller passed in.
    CDXFHeaderMember_t h = rec;
    for (const DxfHeaderVar& v : dxfHeaderVars()) {
        const auto get = [&v](int group) { return morrit::engGetHeaderVar(kSpace, v.name, group); };
        if (auto p = std::get_if<Pos3D_t CDXFHeaderMember_t::*>(&v.field)) {
            // A point variable comes as groups 10, 20 and 30, each optional. For a variable with
            // two dimensions z is left as it was.
            Pos3D_t& pos = h.**p;
            if (auto it = get(10)) pos.x = itemReal(*it);
            if (auto it = get(20)) pos.y = itemReal(*it);
            if (v.dims == 3)
                if (auto it = get(30)) pos.z = itemReal(*it);
            continue;
        }
        const std::optional<Item> it = get(v.group);
        if (!it) continue;
        // The type of the field decides the conversion. A variable under group 5 is a handle, so
        // its number is taken directly from the integer member.
        if (auto p = std::get_if<QString CDXFHeaderMember_t::*>(&v.field))
            h.**p = itemText(*it);
        else if (auto p = std::get_if<int CDXFHeaderMember_t::*>(&v.field))
            h.**p = v.group == 5 ? toInt(it->integer) : itemInt(*it);
        else
            h.*std::get<double CDXFHeaderMember_t::*>(v.field) = itemReal(*it);
    }
    // In DXF, 256 means by layer and 0 by block. Neither is a colour of its own, so the header
    // answers 7 for both.
    if (h.m_nCECOLOR == 256 || h.m_nCECOLOR == 0) h.m_nCECOLOR = 7;
    // Just these six texts are decoded; the other text variables stay as itemText gave them. A
    // newly added name variable that needs decoding has to be listed here.
    for (QString* t : {&h.m_strCELTYPE, &h.m_strCLAYER, &h.m_strDWGCODEPAGE, &h.m_strMENU,
                       &h.m_strPUCSNAME, &h.m_strUCSNAME})
        *t = brDecodeDxfText(*t);
    rec = std::move(h);
    return 1;
}

namespace {
void readLayer(const Record& r, CDXFTabLayerMember_t& rec) {
    rec.m_strName = getDecoded(r, 2);
    rec.m_nFlags = getInt(r, 70);
    // The sign is kept: in DXF a negative colour marks a layer that is switched off, and its
    // absolute value is the colour.
    rec.m_nColor = getInt(r, 62);
    rec.m_strLineType = getDecoded(r, 6);
    // Without group 370 the value the caller set beforehand remains.
    rec.m_nLineWeight = getInt(r, 370, rec.m_nLineWeight);
}
} // namespace

// Positions start at 0. A position may answer no record even below the table count, so a loop over
// brGetLayerCount should test the result each time, as brGetLayerNames does.
int brReadDxfTableLayerAt(int position, CDXFTabLayerMember_t& rec) {
    if (brUseLibrary() || position < 0) return 0;
    const Record r = morrit::engGetTableRecordAt(kSpace, morrit::kTabLayer, size_t(position));
    if (!r) return 0;
    readLayer(r, rec);
    return 1;
}

int brGetLayerCount() {
    if (brUseLibrary()) return 0;
    const size_t n = morrit::engGetTableCount(kSpace, morrit::kTabLayer);
    // A count too large for int is held at the largest int, since a plain cast could turn it
    // negative.
    return n > size_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(n);
}

int brReadDxfTableLayer(const QString& name, CDXFTabLayerMember_t& rec) {
    if (brUseLibrary()) return 0;
    const Record r = brFindTableRecord(kSpace, morrit::kTabLayer, name);
    if (!r) return 0;
    readLayer(r, rec);
    return 1;
}

// Names are appended to the list without clearing it first. The result tells whether the table has
// entries, not how many names were added.
int brGetLayerNames(QStringList& names) {
    if (brUseLibrary()) return 0;
    const size_t n = morrit::engGetTableCount(kSpace, morrit::kTabLayer);
    for (size_t i = 0; i < n; ++i)
        if (const Record r = morrit::engGetTableRecordAt(kSpace, morrit::kTabLayer, i))
            names << getDecoded(r, 2);
    return n > 0 ? 1 : 0;
}

int brReadDxfTableStyleData(const QString& name, CDXFTabStyleMember_t& rec) {
    if (brUseLibrary()) return kervun::odReadDxfTableStyleData(name, rec);
    const Record r = brFindTableRecordEx(kSpace, morrit::kTabStyle, name);
    if (!r) return 0;
    rec.m_strName = getDecoded(r, 2);
    rec.m_nFlags = getInt(r, 70);
    rec.m_dHeight = getReal(r, 40);
    rec.m_dWidthFactor = getReal(r, 41);
    rec.m_dOblique = getReal(r, 50);
    rec.m_nGenFlags = getInt(r, 71);
    rec.m_dLastHeight = getReal(r, 42);
    rec.m_strFont = getDecoded(r, 3);
    rec.m_strBigFont = getDecoded(r, 4);
    // Both fields are reset because a style need not have extended data, and values from an
    // earlier read would otherwise remain.
    rec.m_strFullFont.clear();
    rec.m_nFontFlags = 0;
    bool haveFull = false;
    // The first 1000 item gives the full font name and the first 1071 item its flags. The flags
    // end the scan, so a name that came after them would not be read.
    for (size_t i = r.xdataStart(), n = r.itemCount(); i < n; ++i) {
        const Item it = r.item(i);
        if (it.code == 1000 && !haveFull) {
            rec.m_strFullFont = brDecodeDxfText(itemText(it));
            haveFull = true;
            // With an empty font name the scan stops before the flags, which then stay 0.
            if (rec.m_strFullFont.isEmpty()) break;
        } else if (it.code == 1071) {
            rec.m_nFontFlags = itemInt(it);
            break;
        }
    }
    return 1;
}

int brReadDxfTableDimStyle(const QString& name, CDXFTabDimStyleMember_t& rec,
                           CDXFDimensionMember_t* dim) {
    if (brUseLibrary()) return 0;
    const Record r = brFindTableRecord(kSpace, morrit::kTabDimstyle, name);
    if (!r) return 0;
    // The copy starts from the caller's values, so variables the style does not list keep them.
    // The codes the style does list are collected in present, which later decides what goes to the
    // dimension.
    DS s = rec;
    s.m_strName = getDecoded(r, 2);
    s.m_nFlags = getInt(r, 70);
    std::vector<int> present;
    for (size_t i = 0, n = r.xdataStart(); i < n; ++i) {
        const Item it = r.item(i);
        switch (it.code) {
        case 340:
            // The item is a handle, and the field takes the name of the text style it points to.
            // The continue statements in this switch move on to the next item and so skip the
            // table search below.
            s.m_strDIMTXSTY = nameOfHandle(morrit::kTabStyle, itemText(it));
            present.push_back(340);
            continue;
        case 341:
            // This code is not added to present, so the leader block reaches the style structure
            // but sets no override on the dimension.
            s.m_strDIMLDRBLK = nameOfHandle(morrit::kTabBlockRecord, itemText(it));
            continue;
        case 342:
        case 343:
        case 344: {
            const QString block = nameOfHandle(morrit::kTabBlockRecord, itemText(it));
            (it.code == 342 ? s.m_strDIMBLK : it.code == 343 ? s.m_strDIMBLK1 : s.m_strDIMBLK2) = block;
            // Subtracting 337 turns 342, 343 and 344 into 5, 6 and 7. Arrow blocks given by handle
            // thus share the override codes of those given by name, and styleValue finds their
            // fields in the table.
            present.push_back(it.code - 337); // as group 5, 6, 7
            continue;
        }
        default:
            break;
        }
        for (const auto& v : kDimStyleVars) {
            if (v.group != it.code) continue;
            if (auto p = std::get_if<QString DS::*>(&v.field))
                s.**p = itemText(it);
            else if (auto p = std::get_if<int DS::*>(&v.field))
                s.**p = itemInt(it);
            else
                s.*std::get<double DS::*>(v.field) = itemReal(it);
            present.push_back(it.code);
            break;
        }
    }
    if (dim) {
        // Values the style lists become overrides of the dimension, as far as isOverrideCode
        // accepts them. Group 340 takes its own branch because the table has no row for it.
        for (int code : present)
            if (code == 340)
                dim->setOverride(340, s.m_strDIMTXSTY);
            else if (CDXFDimensionMember_t::isOverrideCode(code))
                dim->setOverride(code, styleValue(s, code));
        // DIMDEC only when the style has it (R12 styles have not): the drawn value text gives
        // the decimals then.
        for (int code : {179, 271, 279, 289})
            if (code != 271 || std::find(present.begin(), present.end(), 271) != present.end())
                dim->setOverride(code, styleValue(s, code));
    }
    rec = std::move(s);
    return 1;
}

int brSelectBlockList(const QString* block) {
    return brSelectBlock(block);
}

int brGetRecordKind(int index, const QString* block) {
    if (brUseLibrary()) return morrit::kNoRecord;
    const morrit::RecordList* list = recordList(block);
    // The list is fetched before the index is tested, so a call with a block name makes that block
    // current even when the index is negative. In locate the index is tested first.
    if (!list || index < 0) return morrit::kNoRecord;
    return list->kindAt(size_t(index));
}

QString brGetRecordTypeName(int index, const QString* block) {
    if (brUseLibrary() || index < 0) return {};
    const morrit::RecordList* list = recordList(block);
    const std::string_view t = list ? list->at(size_t(index)).typeName() : std::string_view();
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

// Answers the index of the record this one was made from, or -1 when there is none. In that case
// typeName is left untouched, so the caller should test the result before using it.
int64_t brGetRecordMadeFrom(int index, const QString* block, QString* typeName) {
    if (brUseLibrary() || index < 0) return -1;
    const morrit::RecordList* list = recordList(block);
    if (!list) return -1;
    const Record source = list->at(size_t(index)).madeFrom();
    if (!source) return -1;
    if (typeName) {
        const std::string_view t = source.typeName();
        *typeName = QString::fromLatin1(t.data(), qsizetype(t.size()));
    }
    return int64_t(source.index());
}

int brReadDxfBlockHeader(int /*ignored*/, const QString& block, CDXFBlockMember_t& rec) {
    if (brUseLibrary()) return 0;
    QString key = block;
    const morrit::BlockEntry* entry = brFindBlock(kSpace, key);
    if (!entry || !entry->block) return 0;
    const Record& r = entry->block;
    // The structure is filled in place, without a copy. Colour, layer and line type keep the
    // caller's values when the block record lacks them.
    rec.m_nColor = getInt(r, 62, rec.m_nColor);
    if (has(r, 8)) rec.m_strLayer = getDecoded(r, 8);
    if (has(r, 6)) rec.m_strLineType = getDecoded(r, 6);
    // The name stays undecoded, in the same form in which brReadDxfInsert stores the block name of
    // an insert, whereas the other texts here are decoded.
    rec.m_strName = getText(r, 2);
    rec.m_nFlags = getInt(r, 70);
    rec.m_posBase = getPos(r, 10);
    rec.m_strName2 = getDecoded(r, 3);
    rec.m_strXref = getDecoded(r, 1);
    return 1;
}

int brReadDxfLine(int index, CDXFLineMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kLine, rec, block, [](const Rec& r, CDXFLineMember_t& t) {
        t.m_dThickness = getReal(r, 39);
        t.m_pos[0] = getPos(r, 10);
        t.m_pos[1] = getPos(r, 11);
        return std::true_type{};
    });
}

int brReadDxfArc(int index, CDXFLineMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kArc, rec, block, [](const Rec& r, CDXFLineMember_t& t) {
        t.m_dThickness = getReal(r, 39);
        t.m_pos[0] = getPos(r, 10);
        // An arc shares the structure of a line: the second position holds radius, start angle and
        // end angle, the angles in degrees. Radius 5 from 0 to 90 is stored as (5, 0, 90).
        t.m_pos[1] = {getReal(r, 40), getReal(r, 50), getReal(r, 51)};
        return std::true_type{};
    });
}

int brReadDxfCirc(int index, CDXFCircMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kCircle, rec, block, [](const Rec& r, CDXFCircMember_t& t) {
        t.m_dThickness = getReal(r, 39);
        t.m_pos = getPos(r, 10);
        // Here the value is the radius. brReadDxfPoint fills the same structure but stores an
        // angle in this field.
        t.m_dValue = getReal(r, 40);
        return std::true_type{};
    });
}

int brReadDxfPoint(int index, CDXFCircMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kPoint, rec, block, [](const Rec& r, CDXFCircMember_t& t) {
        t.m_pos = getPos(r, 10);
        t.m_dThickness = getReal(r, 39);
        t.m_dValue = getReal(r, 50);
        return std::true_type{};
    });
}

int brReadDxf3DFace(int index, CDXF3DFaceMember_t& rec, const QString* block) {
    return readEntity(index, morrit::k3DFace, rec, block, [](const Rec& r, CDXF3DFaceMember_t& t) {
        // Corner i uses the groups 10 + i, 20 + i and 30 + i, so the third corner comes from 12,
        // 22 and 32.
        for (int i = 0; i < 4; ++i) t.m_pos[i] = getPos(r, 10 + i);
        t.m_nEdgeFlags = getInt(r, 70);
        return true;
    });
}

int brReadDxfAttrib(int index, CDXFAttribMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kAttrib, rec, block, [](const Rec& r, CDXFAttribMember_t& t) {
        t.m_dThickness = getReal(r, 39);
        t.m_posStart = getPos(r, 10);
        t.m_dHeight = getReal(r, 40);
        t.m_strValue = getDecoded(r, 1);
        t.m_strTag = getDecoded(r, 2);
        t.m_nFlags = getInt(r, 70);
        t.m_dRotation = getReal(r, 50);
        // DXF may omit a width factor of 1, so a missing group has to answer 1.0; zero would
        // squeeze the text to nothing.
        t.m_dWidthFactor = getReal(r, 41, 1.0);
        t.m_dOblique = getReal(r, 51);
        t.m_strStyle = getDecoded(r, 7);
        t.m_nGenFlags = getInt(r, 71);
        t.m_nHJustify = getInt(r, 72);
        t.m_posAlign = getPos(r, 11);
        // An attribute has its vertical alignment in group 74, while TEXT uses 73. The two readers
        // look alike but cannot share this line.
        t.m_nVJustify = getInt(r, 74);
        return true;
    });
}

int brReadDxfInsert(int index, CDXFInsertMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kInsert, rec, block, [](const Rec& r, CDXFInsertMember_t& t) {
        t.m_strBlock = getText(r, 2);
        QString key = t.m_strBlock;
        const morrit::BlockEntry* entry = key.isEmpty() ? nullptr : brFindBlock(kSpace, key);
        // An insert of an unknown or unnamed block is still read successfully; it just reports 0
        // records. A caller can thus tell that there is nothing to draw without looking the block
        // up again.
        t.m_nBlockRecords = entry ? int(entry->records.count()) : 0;
        t.m_posInsert = getPos(r, 10);
        t.m_dScaleX = getReal(r, 41, 1.0);
        t.m_dScaleY = getReal(r, 42, 1.0);
        t.m_dScaleZ = getReal(r, 43, 1.0);
        t.m_dRotation = getReal(r, 50);
        // Columns and rows default to 1, as the scales do, so an insert without these groups is a
        // single copy at normal size and not an empty grid.
        t.m_nColumns = getInt(r, 70, 1);
        t.m_nRows = getInt(r, 71, 1);
        t.m_dColSpacing = getReal(r, 44);
        t.m_dRowSpacing = getReal(r, 45);
        t.m_bAttribsFollow = getInt(r, 66);
        return true;
    });
}

namespace {
// SOLID and TRACE use the same groups and share this fill. The corners stay in DXF order, in which
// the outline runs through corners 0, 1, 3, 2.
bool fillSolid(const Rec& r, CDXFSolidMember_t& t) {
    for (int i = 0; i < 4; ++i) t.m_pos[i] = getPos(r, 10 + i);
    t.m_dThickness = getReal(r, 39);
    return true;
}
} // namespace

int brReadDxfSolid(int index, CDXFSolidMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kSolid, rec, block, fillSolid);
}

int brReadDxfTrace(int index, CDXFSolidMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kTrace, rec, block, fillSolid);
}

int brReadDxfText(int index, CDXFTextMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kText, rec, block, [](const Rec& r, CDXFTextMember_t& t) {
        t.m_dThickness = getReal(r, 39);
        t.m_posAlign1 = getPos(r, 10);
        t.m_dHeight = getReal(r, 40);
        // Text and style name are kept undecoded here, while brReadDxfAttrib decodes both. Code
        // that handles the two kinds together has to allow for that.
        t.m_strText = getText(r, 1);
        t.m_dRotation = getReal(r, 50);
        t.m_dWidthFactor = getReal(r, 41, 1.0);
        t.m_dOblique = getReal(r, 51);
        t.m_strStyle = getText(r, 7);
        t.m_nGenFlags = getInt(r, 71);
        t.m_nHJustify = getInt(r, 72);
        t.m_posAlign2 = getPos(r, 11);
        t.m_nVJustify = getInt(r, 73);
        return std::true_type{};
    });
}

int brReadDxfMtext(int index, CDXFMtextMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kMtext, rec, block, [](const Rec& r, CDXFMtextMember_t& t) {
        t.m_extrusion = getPos(r, 10);
        t.m_dHeight = getReal(r, 40);
        t.m_dRefWidth = getReal(r, 41);
        QString text;
        // DXF splits a long text into pieces: the leading ones in repeated 3 groups and the last
        // one in group 1. The 3 groups must therefore be joined in record order before group 1 is
        // added.
        for (const Item& it : morrit::engGetItemList(r, 3)) text += itemText(it);
        t.m_strText = text + getText(r, 1);
        t.m_strStyle = getText(r, 7);
        t.m_nAttach = getInt(r, 71);
        t.m_posXDir = getPos(r, 11);
        t.m_nDrawDir = getInt(r, 72);
        return true;
    });
}

// LWPOLYLINE: the vertices are the record's own 10/20 groups, each with the widths and
// bulge that follow it; every vertex takes the polyline's header.
static int readLwPolyline(int index, CDXFPolylineMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kLwpolyline, rec, block, [](const Rec& r, CDXFPolylineMember_t& t) {
        t.m_bLw = 1;
        t.m_bVerticesFollow = 0;
        t.m_dThickness = getReal(r, 39);
        t.m_nFlags = getInt(r, 70);
        t.m_dStartWidth = t.m_dEndWidth = getReal(r, 43);
        t.m_pVertices.clear();
        t.m_nSkipped = 0;
        // This is the template for each vertex: the common attributes of the polyline, the
        // elevation from group 38 as z, and flag 1. The cast to the base class copies just the
        // shared attribute part.
        CDXFVertexMember_t head;
        static_cast<CDXFAttr_t&>(head) = static_cast<const CDXFAttr_t&>(t);
        head.m_pos.z = getReal(r, 38);
        head.m_nFlags = 1;
        // Group 10 opens a vertex and the groups after it belong to that vertex until the next 10.
        // The items 10=0, 20=0, 42=1, 10=5, 20=0 give vertices (0, 0) and (5, 0), with the bulge
        // on the first. Codes that come before the first 10 are passed over, as there is no vertex
        // to take them.
        for (size_t i = 0, n = r.xdataStart(); i < n; ++i) {
            const Item it = r.item(i);
            if (it.code == 10) {
                t.m_pVertices.push_back(head);
                t.m_pVertices.back().m_pos.x = itemReal(it);
            } else if (!t.m_pVertices.empty()) {
                CDXFVertexMember_t& v = t.m_pVertices.back();
                if (it.code == 20) v.m_pos.y = itemReal(it);
                else if (it.code == 40) v.m_dStartWidth = itemReal(it);
                else if (it.code == 41) v.m_dEndWidth = itemReal(it);
                else if (it.code == 42) v.m_dBulge = itemReal(it);
            }
        }
        t.m_nVertices = int(t.m_pVertices.size());
        return true;
    });
}

int brReadDxfPolyline(int index, CDXFPolylineMember_t& rec, const QString* block) {
    // Callers use this one call for both kinds of polyline and tell them apart by m_bLw. The light
    // kind keeps its vertices inside its own record, the other one in the records that follow it.
    if (locate(index, morrit::kLwpolyline, block)) return readLwPolyline(index, rec, block);
    const morrit::RecordList* list = nullptr;
    if (!locate(index, morrit::kPolyline, block)) return 0;
    // The fill needs the list itself, because it reads on past the header record. The locate call
    // above has already shown that the list exists.
    list = recordList(block);
    return readEntity(index, morrit::kPolyline, rec, block,
                      [list, index](const Rec& r, CDXFPolylineMember_t& t) {
        t.m_bLw = 0;
        t.m_bVerticesFollow = getInt(r, 66);
        t.m_posElev = getPos(r, 10);
        t.m_dThickness = getReal(r, 39);
        t.m_nFlags = getInt(r, 70);
        t.m_dStartWidth = getReal(r, 40);
        t.m_dEndWidth = getReal(r, 41);
        t.m_nMeshM = getInt(r, 71);
        t.m_nMeshN = getInt(r, 72);
        t.m_nSmoothM = getInt(r, 73);
        t.m_nSmoothN = getInt(r, 74);
        t.m_nCurveType = getInt(r, 75);
        t.m_pVertices.clear();
        t.m_nSkipped = 0;
        // Vertices are the records directly after the header. The loop ends at the first record of
        // another kind or at the end of the list, so it does not depend on a closing record.
        for (size_t i = size_t(index) + 1; i < list->count() && list->kindAt(i) == morrit::kVertex; ++i) {
            const Rec v(list->at(i));
            const int flags = getInt(v, 70);
            // Bit 16 marks a control point of a spline frame, which is not on the drawn curve. It
            // is counted but not stored, so callers can still find the record after the vertices:
            // with the header at 10, four vertices stored and one skipped, it is 10 + 1 + 4 + 1 =
            // 16.
            if (flags & 16) {
                ++t.m_nSkipped;
                continue;
            }
            CDXFVertexMember_t vx;
            readAttrBrRead(v, vx);
            vx.m_pos = getPos(v, 10);
            vx.m_dStartWidth = getReal(v, 40);
            vx.m_dEndWidth = getReal(v, 41);
            vx.m_dBulge = getReal(v, 42);
            vx.m_nFlags = flags;
            vx.m_dTangent = getReal(v, 50);
            // Groups 71 to 74 hold the vertex numbers of a polyface mesh face. The sign is kept,
            // since DXF uses a negative number for an invisible edge.
            for (int k = 0; k < 4; ++k) vx.m_nIndex[k] = getInt(v, 71 + k);
            t.m_pVertices.push_back(std::move(vx));
        }
        t.m_nVertices = int(t.m_pVertices.size());
        return true;
    });
}

int brReadDxfEllipse(int index, CDXFEllipseMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kEllipse, rec, block, [](const Rec& r, CDXFEllipseMember_t& t) {
        t.m_posCentre = getPos(r, 10);
        // The end of the major axis is given relative to the centre, not as a point of the
        // drawing.
        t.m_posMajor = getPos(r, 11);
        t.m_dRatio = getReal(r, 40);
        // Start and end are ellipse parameters in radians, unlike the degrees of an arc; a full
        // ellipse runs from 0 to 2 pi.
        t.m_dStart = getReal(r, 41);
        t.m_dEnd = getReal(r, 42);
        return true;
    });
}

int brReadDxfSpline(int index, CDXFSplineMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kSpline, rec, block, [](const Rec& r, CDXFSplineMember_t& t) {
        t.m_nFlags = getInt(r, 70, 8);
        t.m_nDegree = getInt(r, 71, 3);
        t.m_nKnots = getInt(r, 72);
        t.m_nControls = getInt(r, 73);
        t.m_nFits = getInt(r, 74);
        t.m_dKnotTol = getReal(r, 42, 1e-7);
        t.m_dControlTol = getReal(r, 43, 1e-7);
        t.m_dFitTol = getReal(r, 44, 1e-10);
        t.m_posStartTan = getPos(r, 12);
        t.m_posEndTan = getPos(r, 13);
        // The fill works on a copy of the caller's structure, which may still hold an earlier
        // spline, so the arrays are emptied before anything is added.
        t.m_aKnots.clear();
        t.m_aWeights.clear();
        t.m_aControls.clear();
        t.m_aFits.clear();
        for (const Item& it : morrit::engGetItemList(r, 40)) t.m_aKnots.push_back(itemReal(it));
        // Points: x starts a point, y and z follow; a weight follows its control point.
        const size_t n = r.xdataStart();
        for (size_t i = 0; i < n; ++i) {
            const Item it = r.item(i);
            if (it.code != 10 && it.code != 11) continue;
            Pos3D_t p{itemReal(it), 0.0, 0.0};
            // j runs ahead over the groups that belong to this point, and each is taken only if it
            // comes next. With 10, 20, 30 and 41 at positions 4 to 7, j ends at 8.
            size_t j = i + 1;
            if (j < n && r.item(j).code == it.code + 10) p.y = itemReal(r.item(j++));
            if (j < n && r.item(j).code == it.code + 20) p.z = itemReal(r.item(j++));
            if (it.code == 10) {
                t.m_aControls.push_back(p);
                // Each control point adds one weight, so the two arrays keep the same length. A
                // value of 0.0 stands for a point without a weight group directly behind it.
                t.m_aWeights.push_back(j < n && r.item(j).code == 41 ? itemReal(r.item(j++)) : 0.0);
            } else {
                t.m_aFits.push_back(p);
            }
            // Leaves i on the last group used, as the loop then adds one: with j at 8, i becomes 7
            // and the next round starts at 8.
            i = j - 1;
        }
        // The read fails, and the caller's structure stays as it was, when a count is declared but
        // no such item is found. A mere difference passes: 5 control points declared and 4 found
        // is a success, so loops should go by the array sizes.
        return !((t.m_nKnots > 0 && t.m_aKnots.empty()) || (t.m_nControls > 0 && t.m_aControls.empty()) ||
                 (t.m_nFits > 0 && t.m_aFits.empty()));
    });
}

int brReadDxfDimension(int index, CDXFDimensionMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kDimension, rec, block, [](const Rec& r, CDXFDimensionMember_t& t) {
        t.m_strBlock = getText(r, 2);
        t.m_posDef = getPos(r, 10);
        t.m_posTextMid = getPos(r, 11);
        t.m_posClone = getPos(r, 12);
        t.m_nType = getInt(r, 70);
        t.m_dMeasure = getReal(r, 42);
        t.m_strText = getText(r, 1).left(kMaxDimText);
        t.m_dAngle = getReal(r, 52, 90.0);
        t.m_dTextRot = getReal(r, 53);
        // A dimension without group 3 keeps the style name the caller had set.
        if (has(r, 3)) t.m_strStyle = getText(r, 3);
        t.m_dHorzDir = getReal(r, 51);
        t.m_posDef13 = getPos(r, 13);
        t.m_posDef14 = getPos(r, 14);
        t.m_posDef15 = getPos(r, 15);
        t.m_posDef16 = getPos(r, 16);
        t.m_dLeaderLen = getReal(r, 40);
        t.m_dRotation = getReal(r, 50);
        scanOverrides(r, [&t](int code, const Item& it) {
            if (!CDXFDimensionMember_t::isOverrideCode(code)) return;
            if (code == 340) {
                const QString hex = itemText(it);
                const QString style = nameOfHandle(morrit::kTabStyle, hex);
                // If the handle names no text style, its hexadecimal text is stored in place of
                // the name, so the override is not lost.
                t.setOverride(340, style.isEmpty() ? hex : style);
            } else if (code == 5 || code == 6 || code == 7) {
                const QString v = itemText(it);
                // The arrow block may come as a handle or directly as a name; just the handle
                // needs the table lookup. A handle that matches no record gives an empty name.
                const QString block = it.type == ItemType::Handle ? nameOfHandle(morrit::kTabBlockRecord, v) : v;
                t.setOverride(code, block);
            } else {
                t.setOverride(code, itemValue(it));
            }
        });
        return true;
    });
}

int brReadDxfTolerance(int index, CDXFToleranceMember_t& rec, QString* handle, const QString* block) {
    // This entity has no kind number of its own and is recognised by its type name. readEntity
    // compares just the kind, so its steps are repeated here: read into a copy, and hand it over
    // at the end.
    const Record found = locate(index, morrit::kKindOther, block);
    if (!found || found.typeName() != "TOLERANCE") return 0;
    const Rec r(found);
    CDXFToleranceMember_t t = rec;
    readAttrBrRead(r, t);
    if (has(r, 3)) t.m_strStyle = getText(r, 3);
    t.m_posInsert = getPos(r, 10);
    t.m_strText = brDecodeDxfText(getText(r, 1));
    t.m_posXDir = getPos(r, 11, {1.0, 0.0, 0.0});
    // The handle goes out through its own optional parameter, and it is written only once the
    // record has been recognised.
    if (handle) *handle = getText(r, 5);
    rec = std::move(t);
    return 1;
}

int brReadDxfLeader(int index, CDXFLeaderMember_t& rec, const QString* block) {
    return readEntity(index, morrit::kLeader, rec, block, [](const Rec& r, CDXFLeaderMember_t& t) {
        if (has(r, 3)) t.m_strStyle = getText(r, 3);
        t.m_nArrow = getInt(r, 71, 1);
        t.m_nPathType = getInt(r, 72);
        t.m_nCreation = getInt(r, 73);
        t.m_nHookDir = getInt(r, 74);
        t.m_nHook = getInt(r, 75);
        t.m_dTextHeight = getReal(r, 40);
        t.m_dTextWidth = getReal(r, 41);
        t.m_pVertices.clear();
        const size_t n = r.xdataStart();
        // Each group 10 starts a vertex; y and z are taken when they follow directly, and ++i
        // steps over them. A vertex without a z group gets 0.
        for (size_t i = 0; i < n; ++i) {
            const Item it = r.item(i);
            if (it.code != 10) continue;
            Pos3D_t p{itemReal(it), 0.0, 0.0};
            if (i + 1 < n && r.item(i + 1).code == 20) p.y = itemReal(r.item(++i));
            if (i + 1 < n && r.item(i + 1).code == 30) p.z = itemReal(r.item(++i));
            t.m_pVertices.push_back(p);
        }
        t.m_nVertices = int(t.m_pVertices.size());
        t.m_nColor77 = getInt(r, 77);
        t.m_strAnnotation = brDecodeDxfText(getText(r, 340));
        t.m_posHorzDir = getPos(r, 211, {1.0, 0.0, 0.0});
        t.m_posBlockOffset = getPos(r, 212);
        t.m_posAnnoOffset = getPos(r, 213);
        // The text position comes first from the dimension style and may then be replaced by code
        // 77 in the leader's own overrides, so the style has to be read before the scan. It stays
        // 0 when the style is not found.
        int dimtad = 0;
        if (!t.m_strStyle.isEmpty()) {
            CDXFTabDimStyleMember_t style;
            if (brReadDxfTableDimStyle(t.m_strStyle, style)) dimtad = style.m_nDIMTAD;
        }
        scanOverrides(r, [&t, &dimtad](int code, const Item& it) {
            if (code == 5) {
                const QString v = itemText(it);
                t.setArrowBlock(it.type == ItemType::Handle ? nameOfHandle(morrit::kTabBlockRecord, v) : v);
            } else if (code == 41) {
                // The arrow size is set only when the leader overrides it; otherwise the optional
                // keeps its state, and the caller can tell that no size was given here.
                dxfSetOptional(t.m_pArrowSize, itemReal(it));
            } else if (code == 77) {
                dimtad = itemInt(it);
            }
        });
        const int count = t.m_nVertices;
        // When the text sits off the dimension line, a leader of path type 0 with two to five
        // vertices has its last segment lengthened along the text. At least two vertices are
        // needed, as the direction comes from the last two.
        if (dimtad != 0 && t.m_nPathType == 0 && count >= 2 && count <= 5) {
            Pos3D_t& last = t.m_pVertices[size_t(count - 1)];
            const Pos3D_t& prev = t.m_pVertices[size_t(count - 2)];
            const double dx = last.x - prev.x, dy = last.y - prev.y;
            const double len = std::hypot(dx, dy);
            // Two coinciding points have no direction, and dividing by their distance of zero
            // would spoil the coordinates.
            if (len > 0.0) {
                // The last point moves on by 1.1 text widths in its own direction. From (0, 0) to
                // (3, 4) with width 10, the length is 5 and the move 11, so the end becomes (9.6,
                // 12.8). The z coordinate takes no part.
                const double move = 1.1 * t.m_dTextWidth;
                last.x += dx / len * move;
                last.y += dy / len * move;
            }
        }
        return true;
    });
}
