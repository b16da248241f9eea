/*
 * Assembles the dispatch table of the automation facade from eight lists of member rows, and
 * supplies the core rows itself: defaults of new entities, entity lookup, object factories, undo
 * mode and number parsing. A name's position in kNames fixes its place in the table, so the lists
 * may hold their rows in whatever order suits them. Handlers reach the database through the
 * facade's weak handle and test it on each call, because it can turn null between two calls.
 * Property setters here drop a refused value and still return P_S_OK, while undo mode and the
 * environment flag return P_E_FAIL without a database.
 */
#include "automation/base_x.h"

#include "automation/base_x_parts.h"
#include "automation/base_x_util.h"
#include "automation/ent_attr_x.h"
#include "automation/entity_x.h"
#include "automation/int_ar_x.h"
#include "automation/sub_ent_grp_x.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/pic_info.h"
#include "ui/frame/frame_msgs.h"
#include "ui/settings/numeric_entry.h"

#include <array>
#include <cstring>
#include <mutex>

using namespace bx;
using plat::PArgs;
using plat::PDispatch;
using plat::PDispRef;
using plat::PHResult;
using plat::PKind;
using plat::PVariant;
using plat::pGet;
using plat::pGetPut;
using plat::pMethod;

namespace {

// The members in their interface order: a member's dispatch id is its position here (from 1).
constexpr std::array<const char*, CTvBaseX::kMemberCount> kNames = {
    "DefLayer", "DefColor", "DefColorEx", "DefLineStyle", "DefPen", "DefConst", "EntCount", "DefDimnColor",
    "DefDimnColorEx", "DefDimnPen", "DefDTxtColor", "DefDTxtColorEx", "DefDTxtPen", "DefPterColor",
    "DefPterColorEx", "DefPterPen", "DefPTxtColor", "DefPTxtColorEx", "DefPTxtPen", "NewIndexArray",
    "NewEntAttr", "NewSubEntGrp", "putLine", "putCircle", "putArc", "GetDefDCspec", "SetDefDCspec",
    "GetDefDLspec", "SetDefDLspec", "GetDefDspec", "SetDefDspec", "GetLayerCom", "SetLayerCom", "GetLayerDisp",
    "SetLayerDisp", "GetLayerStat", "GetEnvPscale", "SetEnvPscale", "GetDefPCspec", "SetDefPCspec",
    "GetDefSTCspec", "SetDefSTCspec", "GetDefTCspec", "SetDefTCspec", "SetDefJust", "SetDefDFont",
    "SetDefPFont", "SetDefTFont", "SetDefSTRota", "PushDefStat", "PopDefStat", "PushEnvStat", "PopEnvStat",
    "ReadDefStyleFile", "WriteDefStyleFile", "ReadEnvStyleFile", "WriteEnvStyleFile", "putClin", "putBaln",
    "putDimnAlen", "putDimnAngl", "putDimnAnglNext", "putDimnCrun", "putDimnCrunNext", "putDimnCstd",
    "putDimnCstdNext", "putDimnCut", "putDimnDhaf", "putDimnDhafNext", "putDimnDiam", "putDimnDstd",
    "putDimnDstdNext", "putDimnOrdd", "putDimnOrddNext", "putDimnRad", "putDimnSstd", "putHole", "putEarc",
    "putOval", "putLlin", "putLtex", "putMakr", "putPoint", "putSpln", "putSytx", "putText", "putValue",
    "SetUndoMode", "CmdSChxAntScale", "CmdChxAntScale", "CmdSCopyInLayer", "CmdCopyInLayer", "CmdSCopyMi2pts",
    "CmdCopyMi2pts", "CmdSCopyMiHorz", "CmdCopyMiHorz", "CmdSCopyMiVert", "CmdCopyMiVert", "CmdSCopyPaMlti",
    "CmdCopyPaMlti", "CmdSCopyRoMagl", "CmdCopyRoMagl", "CmdSCopyScale", "CmdCopyScale", "CmdSCopySymbArry",
    "CmdSCopySymbFloat", "CmdSCopySymbMagl", "CmdSCopySymbMlti", "CmdSMoveInLayer", "CmdMoveInLayer",
    "CmdSMoveMi2pts", "CmdMoveMi2pts", "CmdSMoveMiHorz", "CmdMoveMiHorz", "CmdSMoveMiVert", "CmdMoveMiVert",
    "CmdSMovePaMlti", "CmdMovePaMlti", "CmdSMoveRoCpa", "CmdMoveRoCpa", "CmdSMoveScale", "CmdMoveScale",
    "CmdSMoveSymbFloat", "CmdSMoveSymbMagl", "CmdSMoveSymbMlti", "CmdSDel", "CmdDel", "CmdSChxSymbMode",
    "CmdSDelSymb", "CmdDelSymb", "CmdSseprSymb", "GetEntIdAt", "GetEntObjAt", "CmdSChxEntAttr", "CmdChxEntAttr",
    "CmdChxEntAttrAt", "GetSelCount", "SelOnEnt", "SelOffEnt", "SelOnBetween", "SelOffBetween", "SelOnArray",
    "SelOffArray", "SelOnSymbMember", "SelOnAll", "SelOffAll", "IsSelectedAt", "SetSelConstSw", "GetSelConstSw",
    "SelColor", "SelColorEx", "SelEntType", "SelEntId", "SelGroup", "SelLayer", "SelLType", "SelPen",
    "GetSelRect", "GetSelAt", "SelectAll", "DeselectAll", "SelectRect", "DeselectRect", "SelectSingle",
    "SetSFilterColor", "SetSFilterColorEx", "SetSFilterEntType", "SetSFilterGroup", "SetSFilterLayer",
    "SetSFilterLType", "SetSFilterPen", "SetSFilterProp", "ClearSFilter", "SetEnvModified", "FindEntAll",
    "FindEntArea", "FindEntPoint", "CmdSDynaSymb", "putFill", "putPaint", "CmdSChxStr", "CmdChxStr",
    "SDelPropItem", "SSetPropArray", "CmdFillet1", "CmdFillet2", "CmdChamfer1", "CmdChamfer2", "putPic",
    "putSymb", "putRefPic", "putRefSymb", "GetDefJust", "GetDefDFont", "GetDefPFont", "GetDefTFont",
    "GetDefSTRota", "putParamPic", "putParamSymb", "putOffset", "GetPointExist", "CmdChxDimTxPosAt",
    "CalSLoopArea", "CalSLength", "GetSubEntGrpFromSelLoop", "GetSubEntGrpFromSelOutLine", "CmdTrimToEntAtP",
    "CmdTrimToEntAtP2", "CmdTrimToPntAt", "CmdPartEraseEntAt", "CmdSChxDimStr", "CmdChxDimStr",
    "GetDefPlistCspec", "GetDefPlistTCspec", "SetDefPlistCspec", "SetDefPlistTCspec", "GetDefPlistFont",
    "SetDefPlistFont", "GetDefPlistTFont", "SetDefPlistTFont", "GetDefPlistFrameStyle", "SetDefPlistFrameStyle",
    "GetDefPlistRulerStyle", "SetDefPlistRulerStyle", "GetDefPlistBoundStyle", "SetDefPlistBoundStyle",
    "GetDefPlistTitleStyle", "SetDefPlistTitleStyle", "GetDefPlistValueStyle", "SetDefPlistValueStyle",
    "GetDefPlistJust", "SetDefPlistJust", "GetDefPlistTitleDir", "SetDefPlistTitleDir", "GetDefPlistTitleDispFg",
    "SetDefPlistTitleDispFg", "GetDefPlistValueDispFg", "SetDefPlistValueDispFg", "GetDefPlistFrameDispFg",
    "SetDefPlistFrameDispFg", "GetDefPlistRulerDispFg", "SetDefPlistRulerDispFg", "GetDefPlistBoundDispFg",
    "SetDefPlistBoundDispFg", "GetDrawingName", "SetDrawingName", "GetProjectName", "SetProjectName",
    "GetCommentStr", "SetCommentStr", "SetFilePropArrayEx", "GetCreateTime", "GetModifiTime", "putImage",
    "GetDefZen", "SetDefZen", "picBmp", "saveBmp", "GetDefDimScale", "SetDefDimScale", "GetDefDimScaleStr",
    "SetDefDimScaleStr", "putBalnEx", "putMakrEx", "putBaln2Ex", "putMakr2Ex", "StrToNum", "putBlock",
    "putNurbs", "GetBlockPos",
};

// The assembled table; filled from the member files the first time it is asked for.
plat::PMember g_table[CTvBaseX::kMemberCount] = {};
// Shared by the load-time initialiser below and the constructor; whichever comes first fills the
// table and the other finds it done. A once_flag is constant-initialised, so it is usable even by
// a facade made from another file's static initialiser.
std::once_flag g_tableOnce;

// A row no member file gave (a fault the table test catches): it fails every call.
PHResult bxMissing(PDispatch&, PArgs, PVariant&) { return plat::P_E_FAIL; }

// Looks up each name of kNames in all the lists and copies the row found to the same position.
// "DefLayer" stands at index 0 and so gets id 1, "DefColor" at index 1 gets id 2. Inserting a name
// anywhere but at the end therefore shifts the ids of all the names after it.
void bxBuildTable() {
    const std::span<const plat::PMember> files[] = {bxCoreMembers(), bxDefaultsMembers(), bxBmpMembers(),
                                                    bxPutMembers(),  bxDimMembers(),      bxCmdMembers(),
                                                    bxSelMembers(),  bxFileMembers()};
    for (size_t i = 0; i < kNames.size(); ++i) {
        const plat::PMember* found = nullptr;
        // The search does not stop at the first match, so when two rows carry the same name the
        // last one read wins.
        for (std::span<const plat::PMember> f : files)
            for (const plat::PMember& m : f)
                if (std::strcmp(m.name, kNames[i]) == 0) found = &m;
        // A name without a row still fills its place, which keeps the ids of the members after it
        // right. The reverse case leaves no trace: a row whose name is not in kNames is simply not
        // copied.
        g_table[i] = found ? *found : pMethod(kNames[i], PKind::Void, {}, bxMissing);
    }
}

// Built when the library loads, and again (once) by the first facade made.
[[maybe_unused]] const bool g_tableAtLoad = (std::call_once(g_tableOnce, bxBuildTable), true);

// ---- attributes of new entities ----

// The layer record when the number is a layer (1-255).
CZlLayer* bxLayer(CZlBase* db, int n) { return db->ckGetCZlPicInfo()->ckGetLayer(n); }

// Gives 0 without a database, a number the setter below would refuse.
PHResult bxGetDefLayer(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    return retShort(r, db ? db->ckGetCurLayer() : 0);
}
// A number outside 1-255, a layer without a record and a closed layer are all ignored without an
// error, so a client that must know whether the layer changed has to read the property back.
PHResult bxPutDefLayer(PDispatch& d, const PVariant& v) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || v.i2 < 1 || v.i2 > 255) return plat::P_S_OK;
    const CZlLayer* layer = bxLayer(db, v.i2);
    if (!layer || bxLayerClosed(*layer)) return plat::P_S_OK;
    db->ckSetCurLayer(v.i2);
    // Posted, not sent: the setter returns without waiting for the frame to react.
    CTvBaseX::s_ckNotifyDefChanged(false);
    return plat::P_S_OK;
}

// Which colour of the defaults a property reaches.
enum class BxCol { Ent, Dimn, DTxt, Pter, PTxt };

// Returns the address of the colour inside the live defaults record, so that getter and setter
// work on the same field. The pointer belongs to the database and is meant for use at once, not
// for keeping.
MCOLOR* bxColour(CZlDef* def, BxCol which) {
    switch (which) {
    case BxCol::Ent: return &def->m_mcColor;
    case BxCol::Dimn: return &def->ckGetDefDim()->m_mcColor;
    case BxCol::DTxt: return &def->ckGetDefDimTx()->m_mcColor;
    case BxCol::Pter: return &def->ckGetDefPointer()->m_mcColorPtr;
    case BxCol::PTxt: return &def->ckGetDefPointer()->m_mcColorTx;
    }
    // Reached only by a value outside the enumerators. The callers use the pointer without a test,
    // so a new enumerator needs its case here and in bxPen.
    return nullptr;
}
// The pen counterpart of bxColour, with the same five cases and the same rule about a new
// enumerator.
BYTE* bxPen(CZlDef* def, BxCol which) {
    switch (which) {
    case BxCol::Ent: return &def->m_byPen;
    case BxCol::Dimn: return &def->ckGetDefDim()->m_byPen;
    case BxCol::DTxt: return &def->ckGetDefDimTx()->m_byPen;
    case BxCol::Pter: return &def->ckGetDefPointer()->m_byPenPtr;
    case BxCol::PTxt: return &def->ckGetDefPointer()->m_byPenTx;
    }
    return nullptr;
}

// The colour and the numbering are template arguments because a table row takes a plain function:
// each combination becomes a function of its own. Ex only chooses how the stored index is
// converted for the client; both properties read the same stored colour.
template <BxCol W, bool Ex>
PHResult bxGetColour(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return retShort(r, 0);
    const MCOLOR* c = bxColour(db->thisDef(), W);
    return retShort(r, Ex ? bxColorExOut(*c) : bxColorOut(*c));
}
// The two numberings write the same field, so setting DefColorEx also changes what DefColor reads.
template <BxCol W, bool Ex>
PHResult bxPutColour(PDispatch& d, const PVariant& v) {
    CZlBase* db = self(d).GetZlBase();
    // An index of 0 marks a number that the conversion refused; it must not reach setIndex.
    const int index = Ex ? bxColorExIn(v.i2) : bxColorIn(v.i2);
    if (!db || index == 0) return plat::P_S_OK;
    bxColour(db->thisDef(), W)->setIndex(index);
    // Only the entity colour is announced to the main window; the dimension and pointer colours
    // change without a message.
    if (W == BxCol::Ent) CTvBaseX::s_ckNotifyDefChanged(false);
    return plat::P_S_OK;
}
template <BxCol W>
PHResult bxGetPen(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    return retShort(r, db ? *bxPen(db->thisDef(), W) : 0);
}
// Pens run from 1 to 8. The test is made on the short, before the narrowing to BYTE: 257 would
// otherwise become pen 1 and be accepted.
template <BxCol W>
PHResult bxPutPen(PDispatch& d, const PVariant& v) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || v.i2 < 1 || v.i2 > 8) return plat::P_S_OK;
    *bxPen(db->thisDef(), W) = BYTE(v.i2);
    if (W == BxCol::Ent) CTvBaseX::s_ckNotifyDefChanged(false);
    return plat::P_S_OK;
}

PHResult bxGetDefLineStyle(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    return retShort(r, db ? db->thisDef()->ckGetDefLType() : 0);
}
// Takes 1 to 16; 17 leaves the line style as it was, and the call still returns P_S_OK.
PHResult bxPutDefLineStyle(PDispatch& d, const PVariant& v) {
    CZlBase* db = self(d).GetZlBase();
    if (!db || v.i2 < 1 || v.i2 > 16) return plat::P_S_OK;
    db->thisDef()->ckSetDefLType(BYTE(v.i2));
    CTvBaseX::s_ckNotifyDefChanged(false);
    return plat::P_S_OK;
}

// Only mode 2 reads as true. The setter below writes 2 for true and 1 for false, so a value
// written through it reads back the same.
PHResult bxGetDefConst(PDispatch& d, PArgs, PVariant& r) {
    CZlBase* db = self(d).GetZlBase();
    return retBool(r, db && db->thisDef()->ckGetDefRCmode() == 2);
}
PHResult bxPutDefConst(PDispatch& d, const PVariant& v) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return plat::P_S_OK;
    db->thisDef()->ckSetDefRCMode(v.b ? 2 : 1);
    CTvBaseX::s_ckNotifyDefChanged(false);
    return plat::P_S_OK;
}

PHResult bxGetEntCount(PDispatch& d, PArgs, PVariant& r) {
    CZlEntGrp* grp = self(d).thisEntGrp();
    return retLong(r, grp ? grp->ckGetEntCn() : 0);
}

// ---- factories: the client holds the only reference ----

template <class T>
PHResult bxNew(PDispatch&, PArgs, PVariant& r) {
    // Each call makes a new object and uses nothing of the facade, so the factories work before a
    // database is attached.
    return ret(r, PVariant::fromObject(PDispRef::adopt(new T)));
}

// ---- undo mode, entities, environment flag, numbers ----

PHResult bxSetUndoMode(PDispatch& d, PArgs a, PVariant&) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return plat::P_E_FAIL;
    // Governs the edits that follow: ckChainFlag asks the database about this mode each time an
    // edit starts, so the change takes effect from the next edit on.
    db->ckSetUndoMode(a[0].i2);
    return plat::P_S_OK;
}

// The entity at an index of the current group, or null.
CZlEnt* bxEntAt(CTvBaseX& x, long index) {
    // The bounds are tested on the long, before the narrowing to int. With three entities the
    // indexes 0, 1 and 2 pass, while -1 and 3 give null.
    CZlEntGrp* grp = x.thisEntGrp();
    if (!grp || index < 0 || index >= grp->ckGetEntCn()) return nullptr;
    return grp->ckGetEntAt(int(index));
}

// Answers -1 when the index names no entity or no group is there.
PHResult bxGetEntIdAt(PDispatch& d, PArgs a, PVariant& r) {
    CZlEnt* e = bxEntAt(self(d), a[0].i4);
    return retLong(r, e ? int32_t(e->ckGetID()) : -1);
}

PHResult bxGetEntObjAt(PDispatch& d, PArgs a, PVariant& r) {
    CTvBaseX& x = self(d);
    // bxEntAt serves only as the test of the index; the object is made from the database and the
    // index, not from the entity's address. A refused index leaves a null pointer to be wrapped.
    CxEntity* obj = bxEntAt(x, a[0].i4) ? CxEntity::s_ckCreateRefObj(x.GetZlBase(), a[0].i4) : nullptr;
    return ret(r, PVariant::fromObject(PDispRef::adopt(obj)));
}

PHResult bxSetEnvModified(PDispatch& d, PArgs a, PVariant&) {
    CZlBase* db = self(d).GetZlBase();
    if (!db) return plat::P_E_FAIL;
    db->ckSetEnvModified(a[0].b ? 1 : 0);
    return plat::P_S_OK;
}

PHResult bxStrToNum(PDispatch&, PArgs a, PVariant& r) {
    double v = 0.0;
    const std::u16string text = a[0].str.toStdU16String();
    // The value is set back to 0.0 after a failed parse, so that nothing the parser may have left
    // in it reaches the client. Unreadable text and the text "0" thus give the same answer.
    if (text.empty() || !strtoans(text.c_str(), &v)) v = 0.0;
    return retDouble(r, v);
}

} // namespace

// The rows are static because the span returned must outlive the call. Each name has to match its
// entry in kNames letter for letter, and the kind must fit the field its setter reads: v.i2 for
// Short, v.b for Bool.
std::span<const plat::PMember> bxCoreMembers() {
    static constexpr plat::PMember kMembers[] = {
        pGetPut("DefLayer", PKind::Short, bxGetDefLayer, bxPutDefLayer),
        pGetPut("DefColor", PKind::Short, bxGetColour<BxCol::Ent, false>, bxPutColour<BxCol::Ent, false>),
        pGetPut("DefColorEx", PKind::Short, bxGetColour<BxCol::Ent, true>, bxPutColour<BxCol::Ent, true>),
        pGetPut("DefLineStyle", PKind::Short, bxGetDefLineStyle, bxPutDefLineStyle),
        pGetPut("DefPen", PKind::Short, bxGetPen<BxCol::Ent>, bxPutPen<BxCol::Ent>),
        pGetPut("DefConst", PKind::Bool, bxGetDefConst, bxPutDefConst),
        pGet("EntCount", PKind::Long, bxGetEntCount),
        pGetPut("DefDimnColor", PKind::Short, bxGetColour<BxCol::Dimn, false>, bxPutColour<BxCol::Dimn, false>),
        pGetPut("DefDimnColorEx", PKind::Short, bxGetColour<BxCol::Dimn, true>, bxPutColour<BxCol::Dimn, true>),
        pGetPut("DefDimnPen", PKind::Short, bxGetPen<BxCol::Dimn>, bxPutPen<BxCol::Dimn>),
        pGetPut("DefDTxtColor", PKind::Short, bxGetColour<BxCol::DTxt, false>, bxPutColour<BxCol::DTxt, false>),
        pGetPut("DefDTxtColorEx", PKind::Short, bxGetColour<BxCol::DTxt, true>, bxPutColour<BxCol::DTxt, true>),
        pGetPut("DefDTxtPen", PKind::Short, bxGetPen<BxCol::DTxt>, bxPutPen<BxCol::DTxt>),
        pGetPut("DefPterColor", PKind::Short, bxGetColour<BxCol::Pter, false>, bxPutColour<BxCol::Pter, false>),
        pGetPut("DefPterColorEx", PKind::Short, bxGetColour<BxCol::Pter, true>, bxPutColour<BxCol::Pter, true>),
        pGetPut("DefPterPen", PKind::Short, bxGetPen<BxCol::Pter>, bxPutPen<BxCol::Pter>),
        pGetPut("DefPTxtColor", PKind::Short, bxGetColour<BxCol::PTxt, false>, bxPutColour<BxCol::PTxt, false>),
        pGetPut("DefPTxtColorEx", PKind::Short, bxGetColour<BxCol::PTxt, true>, bxPutColour<BxCol::PTxt, true>),
        pGetPut("DefPTxtPen", PKind::Short, bxGetPen<BxCol::PTxt>, bxPutPen<BxCol::PTxt>),
        pGet("NewIndexArray", PKind::Object, bxNew<CXIntAr>),
        pGet("NewEntAttr", PKind::Object, bxNew<CxEntAttr>),
        pGet("NewSubEntGrp", PKind::Object, bxNew<CxSubEntGrp>),
        pMethod("SetUndoMode", PKind::Void, {kS}, bxSetUndoMode),
        pMethod("GetEntIdAt", PKind::Long, {kL}, bxGetEntIdAt),
        pMethod("GetEntObjAt", PKind::Object, {kL}, bxGetEntObjAt),
        pMethod("SetEnvModified", PKind::Void, {kB}, bxSetEnvModified),
        pMethod("StrToNum", PKind::Double, {kT}, bxStrToNum),
    };
    return kMembers;
}

// Refers to g_table by address, so the table may still be unfilled when this object is
// initialised. It has to be filled before the first lookup, which the constructor sees to.
const plat::PClassInfo CTvBaseX::s_info{"CTvBaseX", nullptr, {g_table, CTvBaseX::kMemberCount}};

// Needed for a facade made before this file's own statics have run. call_once also holds back a
// second thread until the table is complete.
CTvBaseX::CTvBaseX() { std::call_once(g_tableOnce, bxBuildTable); }

CTvBaseX::~CTvBaseX() {
    // The handle gives null for a database that has gone already, so one deleted elsewhere is not
    // deleted a second time here.
    CZlBase* db = m_base.get();
    if (db && db->ckIsWorkDB()) delete db;
}

const plat::PClassInfo& CTvBaseX::ckClassInfo() const { return s_info; }

// Passing null frees an attached work database and leaves the facade detached.
void CTvBaseX::Init(CZlBase* db) {
    CZlBase* old = m_base.get();
    // Without the comparison, attaching the same work database again would delete the very object
    // that is then stored.
    if (old && old != db && old->ckIsWorkDB()) delete old;
    m_base.reset(db);
}

CZlEntGrp* CTvBaseX::thisEntGrp() const {
    CZlBase* db = m_base.get();
    return db ? db->thisEntGrp() : nullptr;
}

void CTvBaseX::SetModifiedFlag(int modified) {
    CZlBase* db = m_base.get();
    if (db && db->thisDbDoc()) db->thisDbDoc()->SetModifiedFlag(modified);
}

// Without a database the flag is 0, which asks for an undo step that is not chained.
int CTvBaseX::ckChainFlag() const {
    CZlBase* db = m_base.get();
    return db ? db->ckIsChildUndoMode() : 0;
}

// Takes over the entity on every path: it ends up in the group or is destroyed, so the caller must
// not use or free it after a result of -1.
long CTvBaseX::ckCmdPut(CZlEnt* ent) {
    if (!ent) return -1;
    CZlEntGrp* grp = thisEntGrp();
    if (!grp) {
        ent->ckDel();
        return -1;
    }
    // Read before the insertion, because the new entity goes to the end: with 5 entities in the
    // group it gets index 5, and 5 is returned.
    const int count = grp->ckGetEntCn();
    if (!grp->ckCmdInc(ent, 1, ckChainFlag())) return -1; // the group destroyed the entity
    SetModifiedFlag(1);
    return count;
}

// Static, since the message carries only the command id and no database. Every accepted setter
// call posts a command of its own; they are not merged here.
void CTvBaseX::s_ckNotifyDefChanged(bool wait) {
    zilmsg::FrameCommand cmd;
    cmd.id = zilmsg::FrameCommand::kDefStyleChanged;
    if (wait)
        zilmsg::send(cmd);
    else
        zilmsg::post(cmd);
}
