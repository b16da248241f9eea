// Remembered option values of a command: the packet exchange at start and end, the requests of
// the drag menu and the value commands, and the option string.

#include "cmd/ops/core/operate.h"
#include "cmd/ops/core/option_string.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/doc.h"
#include "cmd/ops/core/cmd_pack.h"
#include "db/core/base.h"
#include "db/core/def.h"
#include "db/core/ent_attr.h"
#include "db/core/env.h"
#include "platform/codepage.h"
#include "platform/numfmt.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/numeric_entry.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Valid ranges of the attribute fields an option string carries.
constexpr int kLTypeMax = 16;
constexpr int kPenMax = 8;
constexpr int kLayerMax = 255;
constexpr int kColorCFirst = 17, kColorCLast = 24;

bool inside(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The eight integers of an option string.
struct OptionHead {
    // ltype, layer and pen are held one below the attribute's number and colorC is counted from
    // 17, so each of these starts at 0; the units and color are not shifted.
    int unitLen, unitAng, ltype, color, colorC, layer, rc, pen;
};

} // namespace

int CKOperate::ckGetCmdParamKey() {
    // The select command keeps one set per selection kind.
    return m_nCmdID == int(ID_SELECT) ? int(ID_SELECT_PRM_BASE) + ckGetSelKind() : m_nCmdID;
}

int CKOperate::ckLoadCmdParam(int direction, int refresh) {
    return ckLoadCmdParamAs(ckGetCmdParamKey(), direction, refresh);
}

// A positive direction saves the command's values under key, zero or a negative one loads them. If
// the document answers 0 to the load, neither the command nor the property sheet is touched.
int CKOperate::ckLoadCmdParamAs(int key, int direction, int refresh) {
    if (!m_pDoc) return 0;
    CKCmdPack pack(CKCmdPack::kLoad, -1, key);
    if (direction > 0) {
        // Values the command does not write keep what was stored.
        m_pDoc->ckCommandParam(UINT(key), &pack);
        // The packet was filled in load mode above; only now does the command see it, in store
        // mode, and put its own values over the stored ones.
        pack.m_nMode = CKCmdPack::kStore;
        ckOnCmdParam(&pack);
        return m_pDoc->ckCommandParam(UINT(key), &pack);
    }
    if (!m_pDoc->ckCommandParam(UINT(key), &pack)) return 0;
    pack.m_nIndex = direction < 0 ? -1 : 0;
    ckOnCmdParam(&pack);
    if (refresh) ckRefreshPropSheet(1, 1);
    return 1;
}

int CKOperate::ckOnCmdParam(CKCmdPack* pack) {
    (void)pack;
    return 0;
}


void CKOperate::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    (void)index;
    if (cmdUI) cmdUI->Enable(1);
}

int CKOperate::ckExecCmdPack(int base, CKCmdPack* pack) {
    // The packet's index is already relative to the caller's base id.
    (void)base;
    if (!pack || !pack->m_pValues) return 0;
    switch (pack->m_nMode) {
    case 0: // describe: the command's values into the packet
        // The mode is switched to store for the call, so the command fills the packet as it does
        // when saving, and is then put back to 0 for the caller.
        pack->m_nMode = CKCmdPack::kStore;
        ckOnCmdParam(pack);
        pack->m_nMode = 0;
        return 1;
    case 2:
        ckOnCmdParam(pack);
        ckSetCmdValue(pack->m_nIndex, 0.0, 1);
        return 1;
    case 3:
    case 4:
    case 5:
        ckOnCmdParam(pack);
        return 1;
    case 6: {
        // The probe starts enabled, so a command that leaves it alone counts as enabled. The
        // answer overwrites the packet's index: a caller that needs the index again must keep a
        // copy.
        CCmdUI probe;
        probe.m_bEnabled = 1;
        ckUpdateCmdUI(pack->m_nIndex, &probe);
        pack->m_nIndex = probe.m_bEnabled ? 1 : 0;
        return 1;
    }
    case 7: {
        const int i = pack->m_nIndex;
        // An index outside the slots still reaches ckSetCmdValue, with 0.0 as its value.
        const double v = (i >= 0 && i < CKCmdPrmValue::kSlots) ? pack->m_pValues->m_dValues[size_t(i)] : 0.0;
        ckSetCmdValue(i, v, 0);
        return 1;
    }
    default:
        return 0;
    }
}

// Takes the values from the entity attribute, or from the drawing's defaults when there is none.
// Line type 3, colorC 17, layer 1 and pen 2 become 2, 0, 0 and 1. The head ends in '_', so the
// scale text of the tail follows directly. Without a base, environment or defaults the text stays
// empty and 0 is returned.
BOOL CKOperate::ckGetOptionString(QString& text) {
    text.clear();
    CZlEnv* env = m_pBase ? m_pBase->ckGetCZlEnv() : nullptr;
    CZlDef* def = m_pBase ? m_pBase->thisDef() : nullptr;
    if (!env || !def) return 0;
    OptionHead h{};
    h.unitLen = env->kGetUnitLenth();
    h.unitAng = env->kGetUnitAngle();
    if (const _CZlEntAttr* attr = ckGetEntAttr(0)) {
        h.ltype = attr->m_byLType - 1;
        h.color = attr->m_mcColor1.m_wIndex;
        h.colorC = attr->m_byColorC - kColorCFirst;
        h.layer = attr->m_wLayer - 1;
        h.rc = attr->m_wFlag & 0x1;
        h.pen = attr->m_byPen1 - 1;
    } else {
        h.ltype = def->ckGetDefLType() - 1;
        h.color = def->ckGetDefColor().m_wIndex;
        h.colorC = def->ckGetDefColorC() - kColorCFirst;
        h.layer = m_pBase->ckGetCurLayer() - 1;
        h.rc = (def->ckGetDefRCmode() & 0x2) ? 1 : 0;
        h.pen = def->ckGetDefPen() - 1;
    }
    text = plat::formatW(u"%d_%d_%d_%d_%d_%d_%d_%d_", h.unitLen, h.unitAng, h.ltype, h.color, h.colorC, h.layer, h.rc,
                         h.pen) +
           ckOptionStringTail(this);
    return 1;
}

// The whole head is read before anything changes, so a malformed one leaves attribute and
// environment as they were. Without an attribute only the tail is applied; the drawing's defaults
// are not written.
void CKOperate::ckSetOptionString(const QString& text, int keepEnv, int refresh) {
    std::array<int, 8> n{};
    qsizetype pos = 0;
    if (!ckTakeOptionInts(text, pos, n.data(), int(n.size()))) return;
    const OptionHead h{n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]};
    // Each attribute field outside its table leaves the attribute's value.
    if (_CZlEntAttr* attr = ckGetEntAttr(0)) {
        // Checked after adding the 1 back: 15 gives line type 16 and is taken, 16 gives 17 and is
        // skipped.
        if (inside(h.ltype + 1, 1, kLTypeMax)) attr->m_byLType = BYTE(h.ltype + 1);
        if (inside(h.color, 1, MCOLOR::kMaxIndex) && attr->m_mcColor1.m_wIndex != h.color)
            attr->m_mcColor1.setIndex(h.color);
        if (inside(h.colorC + kColorCFirst, kColorCFirst, kColorCLast)) attr->m_byColorC = BYTE(h.colorC + kColorCFirst);
        if (inside(h.layer + 1, 1, kLayerMax)) attr->m_wLayer = WORD(h.layer + 1);
        if (inside(h.pen + 1, 1, kPenMax)) attr->m_byPen1 = BYTE(h.pen + 1);
        if (inside(h.rc, 0, 1)) attr->m_wFlag = WORD(h.rc ? (attr->m_wFlag | 0x1) : (attr->m_wFlag & ~0x1));
    }
    ckApplyOptionStringTail(this, text, pos, h.unitLen, h.unitAng, keepEnv, refresh);
}

// Works on a local position, so a failed read leaves pos alone, though out may already be partly
// filled. With count 2, " 12_-3_" gives 12 and -3 and advances pos by 7.
bool ckTakeOptionInts(const QString& text, qsizetype& pos, int* out, int count) {
    qsizetype at = pos;
    for (int k = 0; k < count; ++k) {
        qsizetype i = at;
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
        const qsizetype digits = i;
        long long v = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            v = v * 10 + (text[i].unicode() - u'0');
            // Tested after each digit, so v cannot overflow and the negated value fits an int as
            // well.
            if (v > 0x7fffffffLL) return false;
            ++i;
        }
        if (i == digits || i >= text.size() || text[i] != u'_') return false;
        out[k] = int(negative ? -v : v);
        at = i + 1;
    }
    pos = at;
    return true;
}

QString ckOptionStringTail(CKOperate* op) {
    CZlBase* base = op ? op->ckGetBase() : nullptr;
    if (!base) return {};
    CKCmdPack pack(CKCmdPack::kStore, -1, op->m_nCmdID);
    op->ckOnCmdParam(&pack);
    char scale[32] = {};
    base->ckGetCZlEnv()->ckGetPScale(nullptr, scale);
    QString text = plat::toUnicode(QByteArrayView(scale, qsizetype(std::strlen(scale))));
    const CKCmdPrmValue& v = *pack.m_pValues;
    for (int i = 0; i < v.m_nCount && i < CKCmdPrmValue::kSlots; ++i)
        text += u'_' + plat::formatG(v.m_dValues[size_t(i)]);
    return text;
}

// The order counts: units and scale first, then ckOnNewEnv, which runs even with keepEnv, so that
// the command receives its values with the environment already recomputed.
void ckApplyOptionStringTail(CKOperate* op, const QString& text, qsizetype pos, int unitLen, int unitAng, int keepEnv,
                             int refresh) {
    if (!op) return;
    qsizetype end = text.indexOf(u'_', pos);
    if (end < 0) end = text.size();
    const QString scaleText = text.mid(pos, end - pos);
    CZlEnv* env = op->ckGetBase() ? op->ckGetBase()->ckGetCZlEnv() : nullptr;
    if (env && !keepEnv) {
        env->kSetUnitLenth(unitLen);
        env->kSetUnitAngle(unitAng);
        // An empty, unreadable or zero scale text leaves the paper scale.
        double scale = 0.0;
        if (ckPaperScaleValue(scaleText, &scale)) {
            const QByteArray bytes = plat::fromUnicode(scaleText);
            // The reciprocal is handed over together with the original text: a scale value of 0.01
            // is set as 100.
            env->ckSetPScale(-1, 1.0 / scale, bytes.constData());
        }
    }
    if (env) env->ckOnNewEnv();
    CKCmdPack pack(CKCmdPack::kLoad, -1, op->m_nCmdID);
    // end rests on the '_' before the next value, or at the end of the text when none is left. For
    // a tail S_5_2.5 slot 0 gets 5 and slot 1 gets 2.5. The first unreadable value stops the loop;
    // those before it are still applied.
    for (int i = 0; end < text.size() && i < CKCmdPrmValue::kSlots; ++i) {
        const qsizetype from = end + 1;
        end = text.indexOf(u'_', from);
        if (end < 0) end = text.size();
        double v = 0.0;
        if (!ckReadValueText(QStringView(text).mid(from, end - from), &v)) break;
        pack.m_pValues->ckSetValue(i, v);
    }
    if (pack.m_pValues->m_nCount > 0) op->ckOnCmdParam(&pack);
    if (!keepEnv) op->ckWriteUnitControls();
    if (refresh) op->ckRefreshPropSheet(1, 1);
}

