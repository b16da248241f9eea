// Drawing a group for an OLE container that shows an embedded drawing: every member in its
// plain style, in class order, without symbols and construction lines; while the selection is
// being saved, only the selected members.

#include "db/core/base.h"
#include "db/core/ent_read.h"
#include "db/core/ent_grp.h"
#include "db/core/int_array.h"
#include "db/draw/draw_db.h"
#include "db/draw/kdc.h"

#include <initializer_list>

// Returns 1 on each path, also for a null dc or an empty group, so the result does not tell
// whether something was drawn.
int CZlEntGrp::ckDrawOLEServer(CKDC* dc) {
    const int count = ckGetEntCn();
    if (!dc || count == 0) return 1;
    CZlEntGrp* grp = this;
    CZlBase* base = thisDbBase();
    CZlEnt** ents = zlReadEnts(*this);
    zldraw::CZlClipStack stack;
    zldraw::ckClipStack(grp, dc, stack, base ? base->ckGetCZlEnv()->kIsEnvRefDisp() : 0, 0, 0, -1);
    const int disp = zldraw::ckDispSwitch(grp);
    CKIntAr shown;
    int partly = 0;
    const CKIntAr* members = nullptr;
    // With the switch off, members stays null and the drawing below goes on without a filter; with
    // it on, an empty list skips the drawing.
    if (disp) {
        zldraw::ckRegClipEx(grp, ents, count, nullptr, shown, nullptr, dc->m_regGuard, 1, partly);
        members = &shown;
    }
    if (!members || shown.ckGetCn() > 0) {
        const int oldPass = dc->kSetDrawClipText(1);
        CKIntAr lists[zldraw::CLASS_CN];
        zldraw::ckSplitGrp(grp, ents, count, members, lists);
        const int selOnly = base ? base->m_bSelOnly : 0;
        // The flag is cleared while the entities draw and put back after the last pass; selOnly
        // keeps its value for the choice of lists. An early return in between would leave it
        // cleared.
        if (base) base->m_bSelOnly = 0;
        auto draw = [&](int cls) {
            // An odd class number marks a selected list, so the numbering of the classes must keep
            // to that.
            const bool selected = (cls & 1) != 0;
            if (selected || !selOnly) zldraw::ckDrawLayerEnts(grp, dc, ents, lists[cls]);
        };
        using namespace zldraw;
        // What is drawn later covers what came before, so this order is the stacking order.
        for (int cls : {OLE_UNDER, OLE_UNDER_SEL, IMG_UNDER, IMG_UNDER_SEL, PAINT, PAINT_SEL, OTHER, IMG_OVER,
                        OLE_OVER, IMG_OVER_SEL, OLE_OVER_SEL, OTHER_SEL})
            draw(cls);
        dc->kSetDrawClipText(2);
        CKIntAr clipShown;
        const int nClip = int(stack.size());
        const CKIntAr* clipList = nullptr;
        if (disp) {
            zldraw::ckRegClipEx(grp, stack.data(), nClip, nullptr, clipShown, nullptr, dc->m_regGuard, 1, partly);
            clipList = &clipShown;
        }
        CKIntAr unsel;
        CKIntAr sel;
        // Without clip entities to show, both lists stay empty.
        if (nClip > 0 && (!clipList || clipShown.ckGetCn() > 0))
            zldraw::ckSplitGrpClipTxt(grp, stack.data(), nClip, clipList, unsel, sel);
        if (!selOnly) zldraw::ckDrawClipArea(grp, dc, stack.data(), unsel);
        zldraw::ckDrawClipArea(grp, dc, stack.data(), sel);
        if (!selOnly) zldraw::ckDrawLayerEnts(grp, dc, stack.data(), unsel);
        zldraw::ckDrawLayerEnts(grp, dc, stack.data(), sel);
        dc->kSetDrawClipText(oldPass);
        if (base) base->m_bSelOnly = selOnly;
    }
    // Runs also when nothing was shown.
    zldraw::ckClipStackFree(stack);
    return 1;
}
