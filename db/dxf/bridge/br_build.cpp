// Builders of the bridge's write side: exchange records as records of the engine's write
// database, placed into model space or a block.
#include "db/dxf/bridge/br_write.h"

#include "db/dxf/bridge/bridge.h"

#include <QHash>
#include <QStringView>

#include <cmath>
#include <initializer_list>
#include <map>
#include <vector>

using morrit::RecHeader;
using morrit::RecId;
using morrit::WItem;
using morrit::kNoRec;

// The group code under which each header variable's value is stored.
const BrHeaderVarGroup s_aHeaderVarGroup[] = {
    {u"$ACADVER", 1}, {u"$DIMAPOST", 1}, {u"$DIMBLK", 1}, {u"$DIMBLK1", 1}, {u"$DIMBLK2", 1},
    {u"$DIMPOST", 1}, {u"$MENU", 1}, {u"$DIMLDRBLK", 1},
    {u"$DIMSTYLE", 2}, {u"$PUCSNAME", 2}, {u"$UCSNAME", 2}, {u"$CMLSTYLE", 2},
    {u"$DWGCODEPAGE", 3}, {u"$HANDSEED", 5}, {u"$CELTYPE", 6}, {u"$TEXTSTYLE", 7}, {u"$DIMTXSTY", 7},
    {u"$CLAYER", 8}, {u"$CECOLOR", 62},
    {u"$AXISUNIT", 10}, {u"$EXTMAX", 10}, {u"$EXTMIN", 10}, {u"$INSBASE", 10}, {u"$LIMMAX", 10},
    {u"$LIMMIN", 10}, {u"$PEXTMAX", 10}, {u"$PEXTMIN", 10}, {u"$PLIMMAX", 10}, {u"$PLIMMIN", 10},
    {u"$PUCSORG", 10}, {u"$PUCSXDIR", 10}, {u"$PUCSYDIR", 10}, {u"$UCSORG", 10}, {u"$UCSXDIR", 10},
    {u"$UCSYDIR", 10}, {u"$VIEWCTR", 10}, {u"$VIEWDIR", 10}, {u"$SNAPUNIT", 10}, {u"$SNAPBASE", 10},
    {u"$GRIDUNIT", 10},
    {u"$CHAMFERA", 40}, {u"$CHAMFERB", 40}, {u"$CELTSCALE", 40}, {u"$CELTSCALE", 40}, {u"$DIMALTF", 40},
    {u"$DIMASZ", 40}, {u"$DIMCEN", 40}, {u"$DIMDLE", 40}, {u"$DIMDLI", 40}, {u"$DIMEXE", 40},
    {u"$DIMEXO", 40}, {u"$DIMGAP", 40}, {u"$DIMLFAC", 40}, {u"$DIMRND", 40}, {u"$DIMSCALE", 40},
    {u"$DIMTFAC", 40}, {u"$DIMTM", 40}, {u"$DIMTP", 40}, {u"$DIMTSZ", 40}, {u"$DIMTVP", 40},
    {u"$DIMTXT", 40}, {u"$ELEVATION", 40}, {u"$FILLETRAD", 40}, {u"$LTSCALE", 40}, {u"$PDSIZE", 40},
    {u"$PELEVATION", 40}, {u"$PLINEWID", 40}, {u"$SKETCHINC", 40}, {u"$TDCREATE", 40}, {u"$TDINDWG", 40},
    {u"$TDUPDATE", 40}, {u"$TDUSRTIMER", 40}, {u"$TEXTSIZE", 40}, {u"$THICKNESS", 40}, {u"$TRACEWID", 40},
    {u"$USERR1", 40}, {u"$USERR2", 40}, {u"$USERR3", 40}, {u"$USERR4", 40}, {u"$USERR5", 40},
    {u"$VIEWSIZE", 40}, {u"$CHAMFERC", 40}, {u"$CHAMFERD", 40}, {u"$CMLSCALE", 40}, {u"$DIMALTRND", 40},
    {u"$ANGBASE", 50}, {u"$SNAPANG", 50},
    {u"$ANGDIR", 70}, {u"$ATTDIA", 70}, {u"$ATTMODE", 70}, {u"$ATTREQ", 70}, {u"$AUNITS", 70},
    {u"$AUPREC", 70}, {u"$AXISMODE", 70}, {u"$BLIPMODE", 70}, {u"$COORDS", 70}, {u"$DIMALT", 70},
    {u"$DIMALTD", 70}, {u"$DIMASO", 70}, {u"$DIMCLRD", 70}, {u"$DIMCLRE", 70}, {u"$DIMCLRT", 70},
    {u"$DIMDEC", 70}, {u"$DIMLIM", 70}, {u"$DIMSAH", 70}, {u"$DIMSE1", 70}, {u"$DIMSE2", 70},
    {u"$DIMSHO", 70}, {u"$DIMSOXD", 70}, {u"$DIMTAD", 70}, {u"$DIMTIH", 70}, {u"$DIMTIX", 70},
    {u"$DIMTOFL", 70}, {u"$DIMTOH", 70}, {u"$DIMTOL", 70}, {u"$DIMZIN", 70}, {u"$DRAGMODE", 70},
    {u"$FILLMODE", 70}, {u"$FLATLAND", 70}, {u"$HANDLING", 70}, {u"$LIMCHECK", 70}, {u"$LUNITS", 70},
    {u"$LUPREC", 70}, {u"$MAXACTVP", 70}, {u"$MIRRTEXT", 70}, {u"$ORTHOMODE", 70}, {u"$OSMODE", 70},
    {u"$PDMODE", 70}, {u"$PLIMCHECK", 70}, {u"$PLINEGEN", 70}, {u"$PSLTSCALE", 70}, {u"$QTEXTMODE", 70},
    {u"$REGENMODE", 70}, {u"$SHADEDGE", 70}, {u"$SHADEDIF", 70}, {u"$SKPOLY", 70}, {u"$SPLFRAME", 70},
    {u"$SPLINESEGS", 70}, {u"$SPLINETYPE", 70}, {u"$SURFTAB1", 70}, {u"$SURFTAB2", 70}, {u"$SURFTYPE", 70},
    {u"$SURFU", 70}, {u"$SURFV", 70}, {u"$TILEMODE", 70}, {u"$TREEDEPTH", 70}, {u"$UNITMODE", 70},
    {u"$USERI1", 70}, {u"$USERI2", 70}, {u"$USERI3", 70}, {u"$USERI4", 70}, {u"$USERI5", 70},
    {u"$USRTIMER", 70}, {u"$VISRETAIN", 70}, {u"$WORLDVIEW", 70}, {u"$FASTZOOM", 70}, {u"$GRIDMODE", 70},
    {u"$SNAPISOPAIR", 70}, {u"$SNAPMODE", 70}, {u"$SNAPSTYLE", 70}, {u"$CMLJUST", 70}, {u"$DELOBJ", 70},
    {u"$DIMALTTD", 70}, {u"$DIMALTTZ", 70}, {u"$DIMALTU", 70}, {u"$DIMALTZ", 70}, {u"$DIMAUNIT", 70},
    {u"$DIMFIT", 70}, {u"$DIMJUST", 70}, {u"$DIMSD1", 70}, {u"$DIMSD2", 70}, {u"$DIMTDEC", 70},
    {u"$DIMTOLJ", 70}, {u"$DIMTZIN", 70}, {u"$DIMUNIT", 70}, {u"$DIMUPT", 70}, {u"$DISPSILH", 70},
    {u"$PICKSTYLE", 70}, {u"$SAVEIMAGES", 70}, {u"$ACADMAINTVER", 70}, {u"$MEASUREMENT", 70},
    {u"$PROXYGRAPHICS", 70}, {u"$DIMADEC", 70}, {u"$DIMATFIT", 70}, {u"$DIMAZIN", 70}, {u"$DIMDSEP", 70},
    {u"$DIMFRAC", 70}, {u"$DIMLUNIT", 70}, {u"$DIMLWD", 70}, {u"$DIMLWE", 70}, {u"$DIMTMOVE", 70},
    {u"$ACADMAINTVAR", 70}, {u"$FINGERPRINTGUID", 70}, {u"$HYPERLINKBASE", 70}, {u"$INSUNITS", 70},
    {u"$PSVPSCALE", 70}, {u"$PUCSBASE", 70}, {u"$PUCSORGTOP", 70}, {u"$PUCSORGBACK", 70},
    {u"$PUCSORGBOTTOM", 70}, {u"$PUCSORGFRONT", 70}, {u"$PUCSORGLEFT", 70}, {u"$PUCSORGRIGHT", 70},
    {u"$PUCSORTHOREF", 70}, {u"$PUCSORTHOVIEW", 70}, {u"$STYLESHEET", 70}, {u"$TDUCREATE", 70},
    {u"$TDUUPDATE", 70}, {u"$UCSBASE", 70}, {u"$UCSORGBOTTOM", 70}, {u"$UCSORGBACK", 70},
    {u"$UCSORGFRONT", 70}, {u"$UCSORGLEFT", 70}, {u"$UCSORGRIGHT", 70}, {u"$UCSORGTOP", 70},
    {u"$UCSORTHOREF", 70}, {u"$UCSORTHOVIEW", 70}, {u"$VERSIONGUID", 70},
    {u"$ENDCAPS", 280}, {u"$JOINSTYLE", 280},
    {u"$EXTNAMES", 290}, {u"$LWDISPLAY", 290}, {u"$OLESTARTUP", 290}, {u"$PSTYLEMODE", 290}, {u"$XEDIT", 290},
    {u"$CELWEIGHT", 370}, {u"$CEPSNTYPE", 380}, {u"$CEPSNID", 390},
    {u"", 0},
};

namespace {

// State the builders share between calls. brInitEngineWrite sets the templates and empties the
// map, so it must run first; brBuildBlock adds positions, which brWriteBlockPosition reads back.
struct BuildState {
    RecHeader entityTemplate;
    RecHeader tableTemplate;
    std::map<QString, int64_t> blocks; // upper-cased name -> position in the BLOCK list
};

// One instance for the process, not keyed by ctx, so it serves one write database at a time.
BuildState& buildState() {
    static BuildState s;
    return s;
}

morrit::Context pairOf(uint32_t ctx, uint32_t owner) {
    return morrit::Context{ctx, owner};
}

morrit::TextId textOf(const QString& s) {
    return brMakeText(1, s);
}

// The DXF name a header variable is written under: the tolerance-minus variable keeps its
// converter name "$VEDEZ" only in the converter.
QString dxfHeaderName(const QString& name) {
    // Lookup and written name both go through here: "$VEDEZ" becomes "$DIMTM", for which the table
    // gives group 40.
    return name == QStringLiteral("$VEDEZ") ? QStringLiteral("$DIMTM") : name;
}

// The engine texts of the names given while one write database is built (entities share a
// few layers and line types, often alternating).
struct NameTexts {
    // Starts at 0, which nameText turns away before comparing, so the first real context finds a
    // mismatch and clears the stores.
    uint32_t db = 0;
    QHash<QString, morrit::TextId> ids;
    // Names asked before, found by their characters' address (held here, so unchanged), one
    // per slot of the address.
    static constexpr int kRecent = 16;
    // A held QString shares the buffer of the name it was copied from and keeps it alive, so the
    // address cannot pass to another string meanwhile.
    QString recent[kRecent];
    morrit::TextId recentIds[kRecent] = {};
};

// db: the context of the write database; 0 when there is none or the library is used.
morrit::TextId nameText(NameTexts& cache, const QString& name, uint32_t db) {
    if (db == 0) return textOf(name);
    if (cache.db != db) {
        // Ids of one database are not used in another. The old recentIds may stay, because a
        // cleared QString is null and the slot test below refuses null.
        cache.ids.clear();
        for (QString& s : cache.recent) s.clear();
        cache.db = db;
    }
    const QChar* const chars = name.constData();
    // Heap buffers are usually aligned to 16 bytes, so the low four bits say little. Address
    // 0x1230 gives 0x123, or 291, hence slot 3; a buffer 256 bytes further shares that slot and
    // replaces the name in it.
    const size_t slot = (reinterpret_cast<uintptr_t>(chars) >> 4) % NameTexts::kRecent;
    QString& held = cache.recent[slot];
    // Equal address and size mean equal characters, since a shared buffer is detached before a
    // change. The null test keeps an unfilled slot from answering a null name with an unset id.
    if (held.constData() == chars && held.size() == name.size() && !held.isNull()) return cache.recentIds[slot];
    morrit::TextId id;
    if (const auto it = cache.ids.constFind(name); it != cache.ids.constEnd()) {
        id = *it;
    } else {
        id = textOf(name);
        // Beyond the limit a new name still gets its id and slot but stays out of the hash, which
        // bounds its memory.
        if (cache.ids.size() < 4096) cache.ids.insert(name, id);
    }
    held = name;
    cache.recentIds[slot] = id;
    return id;
}

// Copies the entity template and lays layer, line type, colour, space and weight over it; the rest
// of the template stays. An empty layer name is passed on as it is, while commonItems replaces it
// by "0".
RecHeader headerOf(const CDXFAttr_t& a) {
    static NameTexts layers, lineTypes;
    RecHeader h = buildState().entityTemplate;
    uint32_t db = morrit::engNewDatabase(0).ctx;
    if (db != 0 && brUseLibrary()) db = 0;
    h.layer = nameText(layers, a.m_strLayer, db);
    h.lineType = nameText(lineTypes, a.m_strLineType, db);
    h.color = a.m_nColor;
    h.space = a.m_nSpace;
    // A weight outside the format's values (-3 to 211) is no weight: group 370 is left out.
    h.lineWeight = a.m_nLineWeight >= -3 && a.m_nLineWeight <= 211 ? a.m_nLineWeight : -1;
    return h;
}

void setPoint(RecId r, int group, const Pos3D_t& p) {
    morrit::engSetPoint(r, group, p.x, p.y, p.z);
}

// y and z follow at offsets of 10 and 20: group 11 gives 11, 21 and 31, group 210 gives 210, 220
// and 230.
void addPoint(std::vector<WItem>& items, int group, const Pos3D_t& p) {
    items.push_back(morrit::wItemReal(group, p.x));
    items.push_back(morrit::wItemReal(group + 10, p.y));
    items.push_back(morrit::wItemReal(group + 20, p.z));
}

// The list an entity goes into: model space (-1) or a block's position; false when a block
// name is given and no such block was written.
bool targetOf(const QString* block, int64_t* position) {
    *position = -1;
    // A null pointer and an empty name both mean model space.
    if (!block || block->isEmpty()) return true;
    const int pos = brWriteBlockPosition(*block);
    // Callers ask before creating a record, so an unknown block leaves nothing behind.
    if (pos < 0) return false;
    *position = pos;
    return true;
}

// Places count records (from first) into their list: before a block's ENDBLK, or at the end
// of model space.
void place(RecId first, uint32_t count, int64_t position) {
    if (position < 0) {
        morrit::engInsertIntoList(morrit::kListModel, first, count, morrit::kInsertAppend);
        return;
    }
    const int list = morrit::kListBlockBase + int(position);
    // ENDBLK is the last record of the list. With 5 records it stands at index 4; inserting there
    // moves it to 5, and the new entity follows those built earlier.
    morrit::engInsertIntoList(list, first, count, morrit::kInsertAt, morrit::engListCount(list) - 1);
}

// A typed entity record: made, filled by fill, placed and closed.
template <class Fill>
int buildEntity(uint32_t ctx, uint32_t owner, const CDXFAttr_t& attr, int kind, const QString* block, Fill fill) {
    // fill gets the open record and sets the groups of the entity type, after headerOf has
    // supplied the common attributes. The result is 0 for an unknown block or a failed creation,
    // otherwise 1.
    int64_t position = -1;
    if (!targetOf(block, &position)) return 0;
    const RecHeader h = headerOf(attr);
    morrit::engRegisterKind(kind);
    const RecId r = morrit::engCreateRecord(pairOf(ctx, owner), kind, &h);
    if (r == kNoRec) return 0;
    fill(r);
    place(r, 1, position);
    morrit::engCloseRecord(r, 1);
    return 1;
}

// A typed entity record of reals only (points and values): in model space made in one step.
int buildRealsEntity(uint32_t ctx, uint32_t owner, const CDXFAttr_t& attr, int kind, const QString* block,
                     std::initializer_list<morrit::WReal> reals) {
    // A block takes the longer way, setting the same reals one by one, because the single step
    // below adds to model space.
    if (block && !block->isEmpty())
        return buildEntity(ctx, owner, attr, kind, block, [&](RecId r) {
            for (const morrit::WReal& w : reals) morrit::engSetReal(r, w.group, w.value);
        });
    const RecHeader h = headerOf(attr);
    morrit::engRegisterKind(kind);
    // The span only points at the caller's braced list, which ends with the calling expression, so
    // it must not be kept.
    const std::span<const morrit::WReal> items(reals.begin(), reals.size());
    return morrit::engAddModelEntity(pairOf(ctx, owner), kind, h, items) != kNoRec ? 1 : 0;
}

// An item entity record (SPLINE, HATCH): made from the items and placed.
int buildItemEntity(uint32_t ctx, uint32_t owner, int kind, const RecHeader* h, const std::vector<WItem>& items,
                    const QString* block) {
    // h may be null: both callers pass none, as their items already hold layer, colour and line
    // type.
    int64_t position = -1;
    if (!targetOf(block, &position)) return 0;
    morrit::engRegisterKind(kind);
    const RecId r = morrit::engCreateRecord(pairOf(ctx, owner), kind, h, items);
    if (r == kNoRec) return 0;
    place(r, 1, position);
    if (position < 0) morrit::engCloseRecord(r, 1);
    return 1;
}

// The common items of an item record (SPLINE, HATCH): type, space, colour, layer, line type,
// line weight (an optional item), subclass.
void commonItems(std::vector<WItem>& items, const char* type, const char* subclass, int space, int color,
                 const QString& layer, const QString& lineType, int lineWeight) {
    // The pushing order is the order of the record: the type in group 0 opens it, and the subclass
    // marker in 100 ends the common part, so that the groups of SPLINE or HATCH follow.
    items.push_back(morrit::wItemText(0, textOf(QString::fromLatin1(type))));
    items.push_back(morrit::wItemInt(67, space));
    items.push_back(morrit::wItemInt(62, color));
    // Layer "0" exists in every DXF drawing, so it stands in for a missing name.
    items.push_back(morrit::wItemText(8, textOf(layer.isEmpty() ? QStringLiteral("0") : layer)));
    items.push_back(morrit::wItemText(6, textOf(lineType)));
    // Outside the range the item is left out, where headerOf sets -1 instead.
    if (lineWeight >= -3 && lineWeight <= 211) items.push_back(morrit::wItemInt(370, lineWeight, morrit::kValInt16, -1));
    items.push_back(morrit::wItemText(100, textOf(QString::fromLatin1(subclass))));
}

// A table record: made with the table template, named, filled, listed and closed.
template <class Fill>
int buildTable(uint32_t ctx, uint32_t owner, int kind, int list, const QString& name, Fill fill) {
    // Refused before a record is made. Duplicates are not looked for: a second record of the same
    // name is appended like the first.
    if (name.isEmpty()) return 0;
    const morrit::TextId n = textOf(name);
    morrit::engRegisterKind(kind);
    const RecHeader h = buildState().tableTemplate;
    const RecId r = morrit::engCreateRecord(pairOf(ctx, owner), kind, &h);
    if (r == kNoRec) return 0;
    morrit::engSetText(r, 2, n);
    fill(r);
    morrit::engInsertIntoList(list, r, 1, morrit::kInsertAppend);
    morrit::engCloseRecord(r, 1);
    return 1;
}

// values is a copy because the callers leave its codes at 0; the real ones are set here, once the
// variable's group is known.
int buildHeader(uint32_t ctx, uint32_t owner, const QString& name, std::vector<WItem> values) {
    const int group = brHeaderVarGroup(name);
    if (group == 0) return 0;
    std::vector<WItem> items;
    items.push_back(morrit::wItemText(9, textOf(dxfHeaderName(name))));
    for (size_t i = 0; i < values.size(); ++i) {
        // The three values of $EXTMAX get 10, 20 and 30; the single one of $LTSCALE stays at 40.
        values[i].code = group + 10 * int(i);
        items.push_back(values[i]);
    }
    const RecId r = morrit::engCreateRecord(pairOf(ctx, owner), morrit::kwHeaderVar, nullptr, items);
    if (r == kNoRec) return 0;
    // The engine's insertion answers 0 for success, which becomes the builders' 1.
    return morrit::engInsertIntoList(morrit::kListHeader, r, 1, morrit::kInsertAppend) == 0 ? 1 : 0;
}

} // namespace

// Searches the table up to its closing row, whose name has no characters, so new rows belong
// before it. The comparison is case-sensitive, the first match wins, and 0 means an unknown name,
// for which buildHeader writes nothing.
int brHeaderVarGroup(const QString& name) {
    const QString n = dxfHeaderName(name);
    for (const BrHeaderVarGroup* row = s_aHeaderVarGroup; row->name[0]; ++row)
        if (QStringView(row->name) == n) return row->group;
    return 0;
}

// The key is upper-cased like the one brBuildBlock stores, so "Door" and "DOOR" find the same
// block. The copy is needed because brUpperAscii changes its argument. -1 means no such block was
// built.
int brWriteBlockPosition(const QString& name) {
    QString key = name;
    brUpperAscii(key);
    const auto& blocks = buildState().blocks;
    const auto it = blocks.find(key);
    return it == blocks.end() ? -1 : int(it->second);
}

// Prepares a new write database, before the builders are used: the engine is started and reset,
// the shared state renewed, and the CLASS record that WIPEOUT entities need is listed, whether or
// not one will follow.
void brInitEngineWrite() {
    morrit::engStartup();
    morrit::engResetDatabase();
    brGetEngineRoot();
    BuildState& s = buildState();
    // Positions from before the reset would point into lists that are gone.
    s.blocks.clear();
    s.entityTemplate = morrit::engInitTemplate(1);
    s.tableTemplate = morrit::engInitTemplate(0);
    const morrit::Context none = morrit::engNewDatabase(0);
    const WItem items[] = {
        morrit::wItemText(1, textOf(QStringLiteral("WIPEOUT"))),
        morrit::wItemText(2, textOf(QStringLiteral("AcDbWipeout"))),
        morrit::wItemText(3, textOf(QStringLiteral("\"WipeOut\""))),
        morrit::wItemInt(90, 127, morrit::kValInt32),
        morrit::wItemInt(280, 0),
        morrit::wItemInt(281, 1),
    };
    const RecId r = morrit::engCreateRecord(none, morrit::kwClass, nullptr, items);
    morrit::engInsertIntoList(morrit::kListClasses, r, 1, morrit::kInsertAppend);
    morrit::engCloseRecord(r, 1);
}

// ---- header variables

int brBuildHeaderInt(uint32_t ctx, uint32_t owner, const QString& name, int value) {
    // Code 0 is a placeholder, here and in the next builders, that buildHeader overwrites. The
    // group depends on the name alone and is not checked against the value's type, so the caller
    // must pick the fitting builder.
    return buildHeader(ctx, owner, name, {morrit::wItemInt(0, value)});
}

int brBuildHeaderReal(uint32_t ctx, uint32_t owner, const QString& name, double value) {
    return buildHeader(ctx, owner, name, {morrit::wItemReal(0, value)});
}

int brBuildHeaderText(uint32_t ctx, uint32_t owner, const QString& name, const QString& value) {
    return buildHeader(ctx, owner, name, {morrit::wItemText(0, textOf(value))});
}

int brBuildHeader2D(uint32_t ctx, uint32_t owner, const QString& name, double x, double y) {
    return buildHeader(ctx, owner, name, {morrit::wItemReal(0, x), morrit::wItemReal(0, y)});
}

int brBuildHeader3D(uint32_t ctx, uint32_t owner, const QString& name, double x, double y, double z) {
    return buildHeader(ctx, owner, name, {morrit::wItemReal(0, x), morrit::wItemReal(0, y), morrit::wItemReal(0, z)});
}

// ---- tables

int brBuildLayer(uint32_t ctx, uint32_t owner, const CDXFTabLayerMember_t& rec) {
    return buildTable(ctx, owner, morrit::kwLayer, morrit::kListLayer, rec.m_strName, [&](RecId r) {
        morrit::engSetInt(r, 70, rec.m_nFlags);
        // Passed on with its sign: in DXF a negative colour marks a layer that is switched off.
        morrit::engSetInt(r, 62, rec.m_nColor);
        morrit::engSetText(r, 6, textOf(rec.m_strLineType));
    });
}

int brBuildStyle(uint32_t ctx, uint32_t owner, const CDXFTabStyleMember_t& rec) {
    return buildTable(ctx, owner, morrit::kwStyle, morrit::kListStyle, rec.m_strName, [&](RecId r) {
        morrit::engSetText(r, 3, textOf(rec.m_strFont));
        morrit::engSetText(r, 4, textOf(rec.m_strBigFont));
        morrit::engSetInt(r, 70, rec.m_nFlags);
        morrit::engSetReal(r, 40, rec.m_dHeight);
        morrit::engSetReal(r, 42, rec.m_dLastHeight);
        morrit::engSetReal(r, 41, rec.m_dWidthFactor);
        morrit::engSetReal(r, 50, rec.m_dOblique);
        morrit::engSetInt(r, 71, rec.m_nGenFlags);
        // The full font name travels as extended data. The application name under 1001 must come
        // first, as the values after it belong to it. Without a full name, m_nFontFlags is not
        // written either.
        if (!rec.m_strFullFont.isEmpty()) {
            const WItem xdata[] = {
                morrit::wItemText(1001, textOf(QStringLiteral("ACAD"))),
                morrit::wItemText(1000, textOf(rec.m_strFullFont)),
                morrit::wItemInt(1071, rec.m_nFontFlags, morrit::kValInt32),
            };
            morrit::engSetXData(r, xdata);
        }
    });
}

int brBuildDimStyle(uint32_t ctx, uint32_t owner, const CDXFTabDimStyleMember_t& rec) {
    return buildTable(ctx, owner, morrit::kwDimstyle, morrit::kListDimstyle, rec.m_strName, [&](RecId r) {
        auto i = [&](int g, int v) { morrit::engSetInt(r, g, v); };
        auto d = [&](int g, double v) { morrit::engSetReal(r, g, v); };
        auto t = [&](int g, const QString& v) { morrit::engSetText(r, g, textOf(v)); };
        i(70, rec.m_nFlags);
        t(3, rec.m_strDIMPOST);
        t(4, rec.m_strDIMAPOST);
        t(5, rec.m_strDIMBLK);
        t(6, rec.m_strDIMBLK1);
        t(7, rec.m_strDIMBLK2);
        d(40, rec.m_dDIMSCALE);
        d(41, rec.m_dDIMASZ);
        d(42, rec.m_dDIMEXO);
        d(43, rec.m_dDIMDLI);
        d(44, rec.m_dDIMEXE);
        d(45, rec.m_dDIMRND);
        d(46, rec.m_dDIMDLE);
        d(47, rec.m_dDIMTP);
        d(48, rec.m_dDIMTM);
        d(140, rec.m_dDIMTXT);
        d(141, rec.m_dDIMCEN);
        d(142, rec.m_dDIMTSZ);
        d(143, rec.m_dDIMALTF);
        d(144, rec.m_dDIMLFAC);
        d(145, rec.m_dDIMTVP);
        d(146, rec.m_dDIMTFAC);
        d(147, rec.m_dDIMGAP);
        i(71, rec.m_nDIMTOL);
        i(72, rec.m_nDIMLIM);
        i(73, rec.m_nDIMTIH);
        i(74, rec.m_nDIMTOH);
        i(75, rec.m_nDIMSE1);
        i(76, rec.m_nDIMSE2);
        i(77, rec.m_nDIMTAD);
        i(78, rec.m_nDIMZIN);
        i(170, rec.m_nDIMALT);
        i(171, rec.m_nDIMALTD);
        // 255 leaves group 172 out; other values are written, 0 included.
        if (rec.m_nDIMTOFL != 255) i(172, rec.m_nDIMTOFL);
        i(173, rec.m_nDIMSAH);
        i(174, rec.m_nDIMTIX);
        i(175, rec.m_nDIMSOXD);
        i(176, rec.m_nDIMCLRD);
        i(177, rec.m_nDIMCLRE);
        i(178, rec.m_nDIMCLRT);
        // The later variables, in the record's order.
        i(270, rec.m_nDIMUNIT);
        i(271, rec.m_nDIMDEC);
        i(272, rec.m_nDIMTDEC);
        i(273, rec.m_nDIMALTU);
        i(274, rec.m_nDIMALTTD);
        i(275, rec.m_nDIMAUNIT);
        i(276, rec.m_nDIMFRAC);
        i(277, rec.m_nDIMLUNIT);
        i(278, rec.m_nDIMDSEP);
        i(279, rec.m_nDIMTMOVE);
        i(280, rec.m_nDIMJUST);
        i(281, rec.m_nDIMSD1);
        i(282, rec.m_nDIMSD2);
        i(283, rec.m_nDIMTOLJ);
        i(284, rec.m_nDIMTZIN);
        i(285, rec.m_nDIMALTZ);
        i(286, rec.m_nDIMALTTZ);
        i(287, rec.m_nDIMFIT);
        i(288, rec.m_nDIMUPT);
        i(289, rec.m_nDIMATFIT);
        i(179, rec.m_nDIMADEC);
        i(79, rec.m_nDIMAZIN);
        d(148, rec.m_dDIMALTRND);
        i(371, rec.m_nDIMLWD);
        i(372, rec.m_nDIMLWE);
    });
}

int brBuildVPort(uint32_t ctx, uint32_t owner, const CDXFTabVPortMember_t& rec) {
    return buildTable(ctx, owner, morrit::kwVport, morrit::kListVport, rec.m_strName, [&](RecId r) {
        // Drops z: centre 12 gives groups 12 and 22. View direction and target are 3D and use
        // setPoint.
        auto p2 = [&](int g, const Pos3D_t& p) {
            morrit::engSetReal(r, g, p.x);
            morrit::engSetReal(r, g + 10, p.y);
        };
        morrit::engSetInt(r, 70, 0);
        p2(10, rec.m_posLowerLeft);
        p2(11, rec.m_posUpperRight);
        p2(12, rec.m_posCentre);
        p2(13, rec.m_posSnapBase);
        p2(14, rec.m_posSnapSpacing);
        p2(15, rec.m_posGridSpacing);
        setPoint(r, 16, rec.m_posViewDir);
        setPoint(r, 17, rec.m_posTarget);
        morrit::engSetReal(r, 40, rec.m_dHeight);
        morrit::engSetReal(r, 41, rec.m_dAspect);
        morrit::engSetReal(r, 42, rec.m_dLens);
        morrit::engSetReal(r, 43, rec.m_dFrontClip);
        morrit::engSetReal(r, 50, rec.m_dSnapAngle);
        morrit::engSetReal(r, 51, rec.m_dTwist);
        // The array's order is the group order: m_nViewMode goes to 71, m_nSnap to 75,
        // m_nSnapIsoPair to 78. A value put in the middle would shift those behind it, and the
        // loop's 8 must match.
        const int ints[] = {rec.m_nViewMode, rec.m_nCircleZoom, rec.m_nFastZoom, rec.m_nUcsIcon,
                            rec.m_nSnap,     rec.m_nGrid,       rec.m_nSnapStyle, rec.m_nSnapIsoPair};
        for (int k = 0; k < 8; ++k) morrit::engSetInt(r, 71 + k, ints[k]);
    });
}

int brBuildLtype(uint32_t ctx, uint32_t owner, const CDXFTabLtypeMember_t& rec) {
    return buildTable(ctx, owner, morrit::kwLtype, morrit::kListLtype, rec.m_strName, [&](RecId r) {
        morrit::engSetInt(r, 70, rec.m_nFlags);
        // An empty description is still a group of the record.
        morrit::engSetText(r, 3, rec.m_strDesc.isEmpty() ? morrit::engMakeText(1, std::string_view())
                                                         : textOf(rec.m_strDesc));
        morrit::engSetInt(r, 72, rec.m_nAlign);
        // Every element of the record is written, however many there are.
        const int n = rec.m_nElements > 0 ? int(std::min<size_t>(size_t(rec.m_nElements), rec.m_aElements.size())) : 0;
        // n is the smaller of the stated and held numbers, and 0 for a negative one: 6 stated with
        // 4 held gives 4. So 73 agrees with the 49 groups that follow.
        morrit::engSetInt(r, 73, n);
        morrit::engSetReal(r, 40, rec.m_dLength);
        for (int k = 0; k < n; ++k) morrit::engSetReal(r, 49, rec.m_aElements[size_t(k)]);
    });
}

// Builds a BLOCK and ENDBLK pair, between which place later puts the entities, so a block must be
// built before them. rec is changed: its name comes back in capitals.
int brBuildBlock(uint32_t ctx, uint32_t owner, CDXFBlockMember_t& rec) {
    BuildState& s = buildState();
    // With an empty BLOCK list, positions in the map are left from an earlier state and would make
    // the duplicate test refuse good names.
    if (morrit::engListCount(morrit::kListBlocks) <= 0) s.blocks.clear();
    if (rec.m_strName.isEmpty()) return 0;
    brUpperAscii(rec.m_strName);
    // Names are in capitals by now, so "Door" after "DOOR" is refused and the first block stays.
    if (s.blocks.count(rec.m_strName)) return 0;
    const morrit::Context c = pairOf(ctx, owner);
    // Both records share this header. headerOf is not used, so space and line weight stay those of
    // the template.
    RecHeader h = s.entityTemplate;
    h.color = rec.m_nColor;
    h.layer = textOf(rec.m_strLayer);
    h.lineType = textOf(rec.m_strLineType);
    morrit::engRegisterKind(morrit::kwBlock);
    const RecId b = morrit::engCreateRecord(c, morrit::kwBlock, &h);
    if (b == kNoRec) return 0;
    morrit::engSetText(b, 2, textOf(rec.m_strName));
    morrit::engSetInt(b, 70, rec.m_nFlags);
    // 36 is compared as a whole, so the path is left out when further bits are set.
    if (rec.m_nFlags == 36) morrit::engSetText(b, 1, textOf(rec.m_strXref));
    setPoint(b, 10, rec.m_posBase);
    // The insertion below takes b and the record after it as a run of two, so no other record may
    // be created between BLOCK and ENDBLK.
    morrit::engAddRecord(c);
    const RecId e = morrit::engCreateRecord(c, morrit::kwEndblk, &h);
    if (e == kNoRec) return 0;
    // Neither record is listed before both exist, so a failed ENDBLK leaves no list entry and no
    // position.
    morrit::engInsertIntoList(morrit::kListBlocks, b, 2, morrit::kInsertAppend);
    morrit::engCloseRecord(b, 2);
    // Read after the insertion, when the count includes the new block; place adds it to
    // kListBlockBase to reach the block's own list.
    s.blocks[rec.m_strName] = morrit::engListCount(morrit::kListBlocks) - 1;
    return 1;
}

// ---- entities

int brBuildLine(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString* block) {
    const Pos3D_t& a = rec.m_pos[0];
    const Pos3D_t& b = rec.m_pos[1];
    return buildRealsEntity(ctx, owner, rec, morrit::kwLine, block,
                            {{10, a.x}, {20, a.y}, {30, a.z}, {11, b.x}, {21, b.y}, {31, b.z}});
}

// m_dValue is the radius here; brBuildPoint takes the same record type and does not read it.
int brBuildCirc(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString* block) {
    const Pos3D_t& c = rec.m_pos;
    return buildRealsEntity(ctx, owner, rec, morrit::kwCircle, block,
                            {{10, c.x}, {20, c.y}, {30, c.z}, {40, rec.m_dValue}});
}

// The arc travels in a line record: the first point is the centre, the second holds radius, start
// and end angle in x, y and z. {5, 0, 90} becomes 40 = 5, 50 = 0 and 51 = 90, a quarter circle, as
// DXF arc angles are in degrees.
int brBuildArc(uint32_t ctx, uint32_t owner, const CDXFLineMember_t& rec, const QString* block) {
    const Pos3D_t& c = rec.m_pos[0];
    const Pos3D_t& v = rec.m_pos[1];
    return buildRealsEntity(ctx, owner, rec, morrit::kwArc, block,
                            {{10, c.x}, {20, c.y}, {30, c.z}, {40, v.x}, {50, v.y}, {51, v.z}});
}

int brBuildPoint(uint32_t ctx, uint32_t owner, const CDXFCircMember_t& rec, const QString* block) {
    const Pos3D_t& p = rec.m_pos;
    return buildRealsEntity(ctx, owner, rec, morrit::kwPoint, block, {{10, p.x}, {20, p.y}, {30, p.z}});
}

// rec.m_strBlock is the block shown, block the one the INSERT goes into. The shown name is neither
// looked up nor upper-cased.
int brBuildInsert(uint32_t ctx, uint32_t owner, const CDXFInsertMember_t& rec, const QString* block) {
    return buildEntity(ctx, owner, rec, morrit::kwInsert, block, [&](RecId r) {
        morrit::engSetText(r, 2, textOf(rec.m_strBlock));
        setPoint(r, 10, rec.m_posInsert);
        morrit::engSetReal(r, 41, rec.m_dScaleX);
        morrit::engSetReal(r, 42, rec.m_dScaleY);
        morrit::engSetReal(r, 43, rec.m_dScaleZ);
        morrit::engSetReal(r, 50, rec.m_dRotation);
    });
}

int brBuildSolid(uint32_t ctx, uint32_t owner, const CDXFSolidMember_t& rec, const QString* block) {
    return buildEntity(ctx, owner, rec, morrit::kwSolid, block, [&](RecId r) {
        // Written as they come, under 10 to 13. DXF runs a SOLID's outline first, second, fourth,
        // third, so the record must already be arranged for that.
        for (int k = 0; k < 4; ++k) setPoint(r, 10 + k, rec.m_pos[k]);
        morrit::engSetReal(r, 39, rec.m_dThickness);
        setPoint(r, 210, rec.m_extrusion);
    });
}

int brBuildText(uint32_t ctx, uint32_t owner, const CDXFTextMember_t& rec, const QString* block) {
    return buildEntity(ctx, owner, rec, morrit::kwText, block, [&](RecId r) {
        setPoint(r, 10, rec.m_posAlign1);
        morrit::engSetReal(r, 40, rec.m_dHeight);
        morrit::engSetText(r, 1, rec.m_strText.isEmpty() ? morrit::engMakeText(1, std::string_view())
                                                         : textOf(rec.m_strText));
        morrit::engSetReal(r, 50, rec.m_dRotation);
        morrit::engSetReal(r, 41, rec.m_dWidthFactor);
        morrit::engSetReal(r, 51, rec.m_dOblique);
        morrit::engSetText(r, 7, textOf(rec.m_strStyle.isEmpty() ? QStringLiteral("STANDARD") : rec.m_strStyle));
        morrit::engSetInt(r, 71, rec.m_nGenFlags);
        morrit::engSetInt(r, 72, rec.m_nHJustify);
        // With justification 0 the text hangs on the first point and the second is left out.
        if (rec.m_nHJustify != 0) setPoint(r, 11, rec.m_posAlign2);
    });
}

int brBuildMtext(uint32_t ctx, uint32_t owner, const CDXFMtextMember_t& rec, const QString* block) {
    // Changed in a copy, as rec is const. m_extrusion holds the insertion point in this record and
    // must not go on as the entity's normal, so the copy gets (0, 0, 1).
    CDXFAttr_t attr = rec;
    attr.m_extrusion = Pos3D_t{0.0, 0.0, 1.0};
    return buildEntity(ctx, owner, attr, morrit::kwMtext, block, [&](RecId r) {
        setPoint(r, 10, rec.m_extrusion); // the insertion point travels there
        morrit::engSetReal(r, 40, rec.m_dHeight);
        morrit::engSetReal(r, 41, rec.m_dRefWidth);
        morrit::engSetText(r, 1, rec.m_strText.isEmpty() ? morrit::engMakeText(1, std::string_view())
                                                         : textOf(rec.m_strText));
        morrit::engSetText(r, 7, textOf(rec.m_strStyle.isEmpty() ? QStringLiteral("STANDARD") : rec.m_strStyle));
        // Groups 71 and 72 hold attachment and drawing direction here, not generation flags and
        // justification as in TEXT.
        morrit::engSetInt(r, 71, rec.m_nAttach);
        setPoint(r, 11, rec.m_posXDir);
        morrit::engSetInt(r, 72, rec.m_nDrawDir);
    });
}

int brBuildEllipse(uint32_t ctx, uint32_t owner, const CDXFEllipseMember_t& rec, const QString* block) {
    return buildEntity(ctx, owner, rec, morrit::kwEllipse, block, [&](RecId r) {
        setPoint(r, 10, rec.m_posCentre);
        // In DXF this end of the major axis is measured from the centre, and the two parameters
        // below are radians, unlike the degrees of ARC. Nothing is converted here.
        setPoint(r, 11, rec.m_posMajor);
        morrit::engSetReal(r, 40, rec.m_dRatio);
        morrit::engSetReal(r, 41, rec.m_dStart);
        morrit::engSetReal(r, 42, rec.m_dEnd);
    });
}

// kind decides which groups are written, while group 70 comes from m_nType; the two are not
// compared, so the caller must keep them in step. Kind 1 leaves out 12, 13, 14 and 16, and
// measurement and angles go out for kind 0 alone.
int brBuildDimension(uint32_t ctx, uint32_t owner, const CDXFDimensionMember_t& rec, int kind, const QString* block) {
    return buildEntity(ctx, owner, rec, morrit::kwDimension, block, [&](RecId r) {
        morrit::engSetText(r, 2, textOf(rec.m_strBlock));
        setPoint(r, 10, rec.m_posDef);
        setPoint(r, 11, rec.m_posTextMid);
        if (kind != 1) setPoint(r, 12, rec.m_posClone);
        morrit::engSetInt(r, 70, rec.m_nType);
        if (kind == 0) morrit::engSetReal(r, 42, rec.m_dMeasure);
        // An override text goes out wherever the text stands (bit 7 of the type only moves it).
        if (!rec.m_strText.isEmpty() || (rec.m_nType & 128)) morrit::engSetText(r, 1, textOf(rec.m_strText));
        morrit::engSetText(r, 3, textOf(rec.m_strStyle));
        if (kind == 1) {
            setPoint(r, 15, rec.m_posDef15);
            return;
        }
        setPoint(r, 13, rec.m_posDef13);
        setPoint(r, 14, rec.m_posDef14);
        setPoint(r, 15, rec.m_posDef15);
        setPoint(r, 16, rec.m_posDef16);
        // An m_dAngle of 60 is written under 52; 90, or a value that is not finite, leaves the
        // group out.
        if (kind == 0) {
            morrit::engSetReal(r, 50, rec.m_dRotation);
            morrit::engSetReal(r, 53, rec.m_dTextRot);
            // Slanted extension lines: their angle to the dimension line (90 is none).
            if (std::isfinite(rec.m_dAngle) && std::fabs(rec.m_dAngle - 90.0) > 1e-9)
                morrit::engSetReal(r, 52, rec.m_dAngle);
        }
    });
}

int brBuildLWPolyline(uint32_t ctx, uint32_t owner, const CDXFLWPolylineMember_t& rec, const QString* block) {
    if (rec.m_nVertices < 1 || rec.m_pVertices.empty()) return 0;
    // The smaller number keeps the loop inside the array and makes group 90 agree with the
    // vertices written.
    const size_t n = std::min<size_t>(size_t(rec.m_nVertices), rec.m_pVertices.size());
    return buildEntity(ctx, owner, rec, morrit::kwLwpolyline, block, [&](RecId r) {
        morrit::engSetReal(r, 43, rec.m_dConstWidth);
        morrit::engSetInt(r, 90, int64_t(n));
        morrit::engSetInt(r, 70, rec.m_nFlags);
        morrit::engSetReal(r, 38, rec.m_dElevation);
        morrit::engSetReal(r, 39, rec.m_dThickness);
        // Group 10 opens each vertex, and the widths and bulge after it belong to that vertex, so
        // the order in the loop matters.
        for (size_t k = 0; k < n; ++k) {
            const CDXFLWVertexMember_t& v = rec.m_pVertices[k];
            morrit::engSetReal(r, 10, v.x);
            morrit::engSetReal(r, 20, v.y);
            morrit::engSetReal(r, 40, v.m_dStartWidth);
            morrit::engSetReal(r, 41, v.m_dEndWidth);
            morrit::engSetReal(r, 42, v.m_dBulge);
        }
    });
}

int brBuildLeader(uint32_t ctx, uint32_t owner, const CDXFLeaderMember_t& rec, const QString* block) {
    if (rec.m_nVertices < 1 || rec.m_pVertices.empty()) return 0;
    // Bounded as in brBuildLWPolyline, here for group 76.
    const size_t n = std::min<size_t>(size_t(rec.m_nVertices), rec.m_pVertices.size());
    return buildEntity(ctx, owner, rec, morrit::kwLeader, block, [&](RecId r) {
        morrit::engSetText(r, 3, textOf(rec.m_strStyle));
        morrit::engSetInt(r, 71, rec.m_nArrow ? 1 : 0);
        morrit::engSetInt(r, 72, rec.m_nPathType);
        morrit::engSetInt(r, 73, rec.m_nCreation);
        morrit::engSetInt(r, 74, rec.m_nHookDir);
        morrit::engSetInt(r, 75, rec.m_nHook ? 1 : 0);
        morrit::engSetReal(r, 40, rec.m_dTextHeight);
        morrit::engSetReal(r, 41, rec.m_dTextWidth);
        morrit::engSetInt(r, 76, int64_t(n));
        for (size_t k = 0; k < n; ++k) setPoint(r, 10, rec.m_pVertices[k]);
        morrit::engSetInt(r, 77, rec.m_nColor77);
        morrit::engSetText(r, 340, textOf(rec.m_strAnnotation), 2);
        setPoint(r, 211, rec.m_posHorzDir);
    });
}

int brBuildTolerance(uint32_t ctx, uint32_t owner, const CDXFToleranceMember_t& rec, const QString* block) {
    // A tolerance without text is refused, while TEXT and MTEXT are written with an empty string.
    if (rec.m_strText.isEmpty()) return 0;
    return buildEntity(ctx, owner, rec, morrit::kwTolerance, block, [&](RecId r) {
        morrit::engSetText(r, 3, textOf(rec.m_strStyle));
        setPoint(r, 10, rec.m_posInsert);
        morrit::engSetText(r, 1, textOf(rec.m_strText));
        setPoint(r, 11, rec.m_posXDir);
    });
}

int brBuildWipeout(uint32_t ctx, uint32_t owner, const CDXFWipeoutMember_t& rec, const QString* block) {
    CDXFAttr_t attr = rec;
    // The weight of the record is set aside for a wipeout; rec itself stays as it is.
    attr.m_nLineWeight = -1;
    return buildEntity(ctx, owner, attr, morrit::kwWipeout, block, [&](RecId r) {
        morrit::engSetInt(r, 90, 10);
        setPoint(r, 10, rec.m_posInsert);
        setPoint(r, 11, rec.m_posU);
        setPoint(r, 12, rec.m_posV);
        morrit::engSetInt(r, 70, rec.m_nDisplay);
        morrit::engSetInt(r, 280, rec.m_nClipping);
        morrit::engSetInt(r, 71, 1);
        // max comes before the conversion to size_t, in which -1 would turn into a huge number and
        // let the whole array through. 5 stated with 4 held gives 4.
        const size_t n = std::min<size_t>(size_t(std::max(rec.m_nClipVertices, 0)), rec.m_aClip.size());
        morrit::engSetInt(r, 91, int64_t(n));
        for (size_t k = 0; k < n; ++k) {
            morrit::engSetReal(r, 14, rec.m_aClip[k].x);
            morrit::engSetReal(r, 24, rec.m_aClip[k].y);
        }
    });
}

int brBuildSpline(uint32_t ctx, uint32_t owner, const CDXFSplineMember_t& rec, const QString* block) {
    // The items are counted from the record itself, however its counts relate.
    std::vector<WItem> items;
    // 7 common items, 8 single values and 6 for the tangents make 21, within the 25. A control
    // point with its weight takes 4, a fit point 3 and a knot 1, so the sum is an upper bound.
    items.reserve(25 + 2 * rec.m_aKnots.size() + 4 * rec.m_aControls.size() + 3 * rec.m_aFits.size());
    commonItems(items, "SPLINE", "AcDbSpline", rec.m_nSpace, rec.m_nColor, rec.m_strLayer, rec.m_strLineType,
                rec.m_nLineWeight);
    items.push_back(morrit::wItemInt(70, rec.m_nFlags));
    items.push_back(morrit::wItemInt(71, rec.m_nDegree));
    items.push_back(morrit::wItemInt(72, int64_t(rec.m_aKnots.size())));
    items.push_back(morrit::wItemInt(73, int64_t(rec.m_aControls.size())));
    items.push_back(morrit::wItemInt(74, int64_t(rec.m_aFits.size())));
    items.push_back(morrit::wItemReal(42, rec.m_dKnotTol));
    items.push_back(morrit::wItemReal(43, rec.m_dControlTol));
    items.push_back(morrit::wItemReal(44, rec.m_dFitTol));
    for (double k : rec.m_aKnots) items.push_back(morrit::wItemReal(40, k));
    for (size_t k = 0; k < rec.m_aControls.size(); ++k) {
        addPoint(items, 10, rec.m_aControls[k]);
        // Missing weights become 1.0, the neutral weight: 4 control points with 2 weights get it
        // for the last two.
        items.push_back(morrit::wItemReal(41, k < rec.m_aWeights.size() ? rec.m_aWeights[k] : 1.0));
    }
    for (const Pos3D_t& p : rec.m_aFits) addPoint(items, 11, p);
    // x and y both 0 stand for a tangent not given; z is not asked.
    if (rec.m_posStartTan.x != 0.0 || rec.m_posStartTan.y != 0.0) addPoint(items, 12, rec.m_posStartTan);
    if (rec.m_posEndTan.x != 0.0 || rec.m_posEndTan.y != 0.0) addPoint(items, 13, rec.m_posEndTan);
    return buildItemEntity(ctx, owner, morrit::kwSpline, nullptr, items, block);
}

// One flat run of items in which counts announce what follows: 91 the loops, 93 the edges or
// vertices, 78 the pattern lines, 79 their dashes. A reader relies on them, so an entry added or
// dropped must be matched in its count.
int brBuildHatch(uint32_t ctx, uint32_t owner, const CDXFHatchMember_t& rec, const QString* block) {
    std::vector<WItem> items;
    commonItems(items, "HATCH", "AcDbHatch", rec.m_nSpace, rec.m_nColor, rec.m_strLayer, rec.m_strLineType,
                rec.m_nLineWeight);
    addPoint(items, 10, Pos3D_t{});
    addPoint(items, 210, Pos3D_t{0.0, 0.0, 1.0});
    items.push_back(morrit::wItemText(2, textOf(rec.m_strPattern)));
    items.push_back(morrit::wItemInt(70, rec.m_nSolid));
    items.push_back(morrit::wItemInt(71, 0));
    items.push_back(morrit::wItemInt(91, int64_t(rec.m_aLoops.size()), morrit::kValInt32));
    auto p2 = [&](int g, double x, double y) {
        items.push_back(morrit::wItemReal(g, x));
        items.push_back(morrit::wItemReal(g + 10, y));
    };
    for (const CDXFHatchLoop_t& loop : rec.m_aLoops) {
        items.push_back(morrit::wItemInt(92, loop.m_nFlags, morrit::kValInt32));
        // The bit with value 2 marks a polyline loop, which has no edge count and no edge types.
        // Otherwise 93 gives the number of edges and each starts with its type in 72.
        const bool poly = (loop.m_nFlags & 2) != 0;
        if (!poly) items.push_back(morrit::wItemInt(93, int64_t(loop.m_aEdges.size()), morrit::kValInt32));
        for (const CDXFHatchEdge_t& e : loop.m_aEdges) {
            if (!poly) items.push_back(morrit::wItemInt(72, e.m_nType));
            if (poly || e.m_nType == 99) {
                // A vertex carries its bulge in z. One value other than 0 gives each vertex a
                // group 42: 0, 0.5 and 0 write 72 = 1 and three bulges, three zeros write 72 = 0
                // and none.
                bool bulges = false;
                for (const Pos3D_t& v : e.m_aVertices) bulges = bulges || v.z != 0.0;
                items.push_back(morrit::wItemInt(72, bulges ? 1 : 0));
                items.push_back(morrit::wItemInt(73, e.m_bClosed));
                items.push_back(morrit::wItemInt(93, int64_t(e.m_aVertices.size()), morrit::kValInt32));
                for (const Pos3D_t& v : e.m_aVertices) {
                    p2(10, v.x, v.y);
                    if (bulges) items.push_back(morrit::wItemReal(42, v.z));
                }
                continue;
            }
            // In DXF 1 is a line, 2 a circular arc, 3 an elliptic arc and 4 a spline. The type is
            // already written above, so the cases add the data alone.
            switch (e.m_nType) {
            case 1:
                p2(10, e.m_pos[0].x, e.m_pos[0].y);
                p2(11, e.m_pos[1].x, e.m_pos[1].y);
                break;
            case 2:
                p2(10, e.m_pos[0].x, e.m_pos[0].y);
                items.push_back(morrit::wItemReal(40, e.m_dRadius));
                items.push_back(morrit::wItemReal(50, e.m_dStart));
                items.push_back(morrit::wItemReal(51, e.m_dEnd));
                items.push_back(morrit::wItemInt(73, e.m_bCounterClockwise));
                break;
            case 3:
                p2(10, e.m_pos[0].x, e.m_pos[0].y);
                // For an ellipse this is the end of the major axis from the centre, and m_dRadius
                // goes out where DXF expects the ratio of minor to major axis.
                p2(11, e.m_pos[1].x, e.m_pos[1].y);
                items.push_back(morrit::wItemReal(40, e.m_dRadius));
                items.push_back(morrit::wItemReal(50, e.m_dStart));
                items.push_back(morrit::wItemReal(51, e.m_dEnd));
                items.push_back(morrit::wItemInt(73, e.m_bCounterClockwise));
                break;
            case 4:
                items.push_back(morrit::wItemInt(94, e.m_nDegree, morrit::kValInt32));
                items.push_back(morrit::wItemInt(73, e.m_bRational));
                items.push_back(morrit::wItemInt(74, e.m_bPeriodic));
                items.push_back(morrit::wItemInt(95, int64_t(e.m_aKnots.size()), morrit::kValInt32));
                items.push_back(morrit::wItemInt(96, int64_t(e.m_aControls.size()), morrit::kValInt32));
                for (double k : e.m_aKnots) items.push_back(morrit::wItemReal(40, k));
                for (const Pos2D_t& c : e.m_aControls) p2(10, c.x, c.y);
                // The weights come after the last control point, not one behind each as in
                // brBuildSpline.
                for (size_t k = 0; k < e.m_aControls.size(); ++k)
                    items.push_back(morrit::wItemReal(42, k < e.m_aWeights.size() ? e.m_aWeights[k] : 1.0));
                break;
            default: break;
            }
        }
        // 0 source objects: the hatch is not tied to boundary entities.
        items.push_back(morrit::wItemInt(97, 0, morrit::kValInt32));
    }
    items.push_back(morrit::wItemInt(75, 0));
    items.push_back(morrit::wItemInt(76, rec.m_nPatternType));
    // The definition is left out for type 1 named "SOLID" in capitals; m_nSolid is not asked.
    if (!(rec.m_nPatternType == 1 && rec.m_strPattern == QStringLiteral("SOLID"))) {
        items.push_back(morrit::wItemReal(52, rec.m_dPatternAngle));
        items.push_back(morrit::wItemReal(41, rec.m_dPatternScale));
        items.push_back(morrit::wItemInt(77, rec.m_nDouble));
        items.push_back(morrit::wItemInt(78, int64_t(rec.m_aPatternLines.size())));
        // Every dash of every pattern line, however many.
        for (const CDXFHatchPatternLine_t& pl : rec.m_aPatternLines) {
            items.push_back(morrit::wItemReal(53, pl.m_dAngle));
            items.push_back(morrit::wItemReal(43, pl.m_posBase.x));
            items.push_back(morrit::wItemReal(44, pl.m_posBase.y));
            items.push_back(morrit::wItemReal(45, pl.m_posOffset.x));
            items.push_back(morrit::wItemReal(46, pl.m_posOffset.y));
            items.push_back(morrit::wItemInt(79, int64_t(pl.m_aDashes.size())));
            // Dashes are held as text and passed on as text, without a conversion to a number
            // here.
            for (const QString& d : pl.m_aDashes) items.push_back(morrit::wItemText(49, textOf(d)));
        }
    }
    // Announces one seed point, written at the origin.
    items.push_back(morrit::wItemInt(98, 1, morrit::kValInt32));
    p2(10, 0.0, 0.0);
    // The layer, colour and line type come from the common items, as for SPLINE.
    return buildItemEntity(ctx, owner, morrit::kwHatch, nullptr, items, block);
}

// Builds a chain of POLYLINE, VERTEX and SEQEND records. In a block each is placed and closed as
// it is made, before the ENDBLK, which keeps their order; in model space they are placed together
// at the end, so they must be created in an unbroken run.
int brBuildSplinePolyline(uint32_t ctx, uint32_t owner, const CDXFPolylineMember_t& rec, const QString* block) {
    int64_t position = -1;
    if (!targetOf(block, &position)) return 0;
    const morrit::Context c = pairOf(ctx, owner);
    const RecHeader h = headerOf(rec);
    const RecId first = morrit::engCreateRecord(c, morrit::kwPolyline, &h);
    if (first == kNoRec) return 0;
    morrit::engSetInt(first, 66, 1);
    setPoint(first, 10, rec.m_posElev);
    morrit::engSetInt(first, 70, rec.m_nFlags);
    morrit::engSetReal(first, 40, rec.m_dStartWidth);
    morrit::engSetReal(first, 41, rec.m_dEndWidth);
    morrit::engSetInt(first, 75, rec.m_nCurveType);
    // Counts POLYLINE and SEQEND too: 4 vertices give 6.
    uint32_t count = 1;
    if (position >= 0) {
        place(first, 1, position);
        morrit::engCloseRecord(first, 1);
    }
    morrit::engAddRecord(c);
    for (const CDXFVertexMember_t& v : rec.m_pVertices) {
        // A vertex has attributes of its own, so its layer or colour can differ from the
        // polyline's.
        const RecHeader vh = headerOf(v);
        const RecId r = morrit::engCreateRecord(c, morrit::kwVertex, &vh);
        if (r == kNoRec) return 0;
        setPoint(r, 10, v.m_pos);
        morrit::engSetReal(r, 42, v.m_dBulge);
        morrit::engSetInt(r, 70, v.m_nFlags);
        if (position >= 0) {
            place(r, 1, position);
            morrit::engCloseRecord(r, 1);
        }
        morrit::engAddRecord(c);
        ++count;
    }
    // SEQEND takes the bare template, without the polyline's layer or colour.
    const RecHeader plain = buildState().entityTemplate;
    const RecId end = morrit::engCreateRecord(c, morrit::kwSeqend, &plain);
    if (end == kNoRec) return 0;
    ++count;
    if (position >= 0) {
        place(end, 1, position);
        morrit::engCloseRecord(end, 1);
    } else {
        // One insertion for the whole chain; -1 is model space.
        place(first, count, -1);
        morrit::engCloseRecord(end, int(count));
    }
    return 1;
}
