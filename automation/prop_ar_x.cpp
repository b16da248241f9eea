/*
 * Gives automation clients a property list of name and value texts, and shows the two dialogs that
 * edit it or pick from it. Handlers reach the list held in their object and pass the texts
 * straight to it. Success, failure and counts travel back as a short result, while the call status
 * itself stays success. The dialog functions take a plain list, so C++ code can call them without
 * an automation object.
 */
#include "automation/prop_ar_x.h"

#include "ui/dialogs/prop_edit_dialog.h"
#include "ui/dialogs/prop_sel_dialog.h"
#include "ui/kit/kit_wnd.h"

#include <QString>

using plat::PArgs;
using plat::PDispatch;
using plat::PHResult;
using plat::PKind;
using namespace plat::pk;
using plat::PVariant;

int xdPropEditDialog(CZlProp& prop) {
    CxDlgPropEdit dlg(tvui::mainWindow());
    dlg.m_pProp = &prop;
    return dlg.DoModal() == IDOK ? 1 : 0;
}

int xdPropSelDialog(const CZlProp& prop, QString& name, QString& value) {
    if (prop.ckGetCn() == 0)
        return 0;
    CxDlgPropSel dlg(tvui::mainWindow());
    // The dialog's pointer is not const, so the cast is needed to hand it a list that this
    // function promises not to change.
    dlg.m_pProp = const_cast<CZlProp*>(&prop);
    // OK with no row selected counts as a cancel, because -1 names no item to fetch.
    if (dlg.DoModal() != IDOK || dlg.m_nSel < 0)
        return 0;
    return prop.ckGetItem(dlg.m_nSel, name, value) ? 1 : 0;
}

namespace {

CZlProp& xpProp(PDispatch& self) { return static_cast<CxPropAr&>(self).thisProp(); }

// The pointer leads into the variant's own string, so it holds only while that string lives and is
// unchanged; use it within the call.
const char16_t* xpText(const PVariant& v) { return reinterpret_cast<const char16_t*>(v.str.utf16()); }

PHResult xpShort(PVariant& r, int v) {
    r = PVariant::fromShort(int16_t(v));
    return plat::P_S_OK;
}

PHResult xpAddItem(PDispatch& self, PArgs a, PVariant& r) {
    return xpShort(r, xpProp(self).ckAddItem(xpText(a[0]), xpText(a[1])) ? 1 : 0);
}

PHResult xpDelItem(PDispatch& self, PArgs a, PVariant& r) {
    return xpShort(r, xpProp(self).ckDelItem(xpText(a[0])) ? 1 : 0);
}

PHResult xpGetCount(PDispatch& self, PArgs, PVariant& r) { return xpShort(r, xpProp(self).ckGetCn()); }

PHResult xpGetItem(PDispatch& self, PArgs a, PVariant& r) {
    QString name, value;
    // The item is fetched into locals first, so the client's two strings stay untouched when there
    // is none.
    if (!xpProp(self).ckGetItem(a[0].i2, name, value))
        return xpShort(r, 0);
    *a[1].pStr = name;
    *a[2].pStr = value;
    return xpShort(r, 1);
}

PHResult xpInsItem(PDispatch& self, PArgs a, PVariant& r) {
    // The index counts as unsigned 16-bit: a negative one appends.
    const int index = uint16_t(a[0].i2);
    // The conversion turns -1 into 65535 and -32768 into 32768, so ckInsItem gets no negative
    // index.
    return xpShort(r, xpProp(self).ckInsItem(index, xpText(a[1]), xpText(a[2])) ? 1 : 0);
}

// Here the index keeps its sign, unlike in xpInsItem: -1 reaches ckChxItem as -1.
PHResult xpChxItem(PDispatch& self, PArgs a, PVariant& r) {
    return xpShort(r, xpProp(self).ckChxItem(a[0].i2, xpText(a[1]), xpText(a[2])) ? 1 : 0);
}

PHResult xpChxName(PDispatch& self, PArgs a, PVariant& r) {
    return xpShort(r, xpProp(self).ckChxName(xpText(a[0]), xpText(a[1])) ? 1 : 0);
}

PHResult xpRemoveAll(PDispatch& self, PArgs, PVariant&) {
    xpProp(self).ckEmpty();
    return plat::P_S_OK;
}

PHResult xpDlgEdit(PDispatch& self, PArgs, PVariant& r) { return xpShort(r, xdPropEditDialog(xpProp(self))); }

PHResult xpDlgSelItem(PDispatch& self, PArgs a, PVariant& r) {
    QString name, value;
    if (!xdPropSelDialog(xpProp(self), name, value))
        return xpShort(r, 0);
    *a[0].pStr = name;
    *a[1].pStr = value;
    return xpShort(r, 1);
}


// The argument kinds must match the fields the handlers read: kS goes with i2, kT with str and
// kOutT with pStr.
const plat::PMember kXpMembers[] = {
    plat::pMethod("AddItem", PKind::Short, {kT, kT}, xpAddItem),
    plat::pMethod("DelItem", PKind::Short, {kT}, xpDelItem),
    plat::pMethod("GetCount", PKind::Short, {}, xpGetCount),
    plat::pMethod("GetItem", PKind::Short, {kS, kOutT, kOutT}, xpGetItem),
    plat::pMethod("InsItem", PKind::Short, {kS, kT, kT}, xpInsItem),
    plat::pMethod("ChxItem", PKind::Short, {kS, kT, kT}, xpChxItem),
    plat::pMethod("ChxName", PKind::Short, {kT, kT}, xpChxName),
    plat::pMethod("RemoveAll", PKind::Void, {}, xpRemoveAll),
    plat::pMethod("DlgEdit", PKind::Short, {}, xpDlgEdit),
    plat::pMethod("DlgSelItem", PKind::Short, {kOutT, kOutT}, xpDlgSelItem),
};

} // namespace

const plat::PClassInfo CxPropAr::s_info{"CxPropAr", nullptr, kXpMembers};

CxPropAr::CxPropAr() = default;
