/*
 * Reads a formula from the option bar, has strtoans compute it and keeps formula and result as two
 * strings. The full-width switch leaves these strings alone; ckShownExpr and ckShownResult convert
 * them on the way out, so bar, history and clipboard agree on the form. Bar messages and the
 * command values 101 to 103 end in the same methods. Copying and adding to the history need both
 * strings filled, so ckEvaluate has to run before them.
 */
#include "cmd/ops/measure/op_calc_comp.h"

#include "cmd/app/cmd_table.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/measure/op_cal.h"
#include "db/core/str_util.h"
#include "ui/kit/kit_res.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/stack_txt.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

enum CalcBarItem : int {
    kCalcItemFullWidth = 25,
    kCalcItemExpr = 31,
    kCalcItemResult = 32,
    kCalcItemStack = 51,
    kCalcItemClip = 52
};
// Notification code of the formula box on which ckBuildMsgMap starts the evaluation.
constexpr int kCalcEntered = 5;

// The first column carries the item numbers of CalcBarItem, by which the message map and the
// exchange find their items; change both together. The row of zeros closes the table.
const CKRBarItemDef kCalcBar[] = {{4, 0, 0, 0, rbText(u"計算式:"), nullptr},
                                  {31, 160, RBF_TABSTOP, 0, {}, nullptr},
                                  {1, 2, 0, 0, {}, nullptr},
                                  {1, 2, 0, 0, {}, nullptr},
                                  {4, 0, 0, 0, rbText(u"結果:"), nullptr},
                                  {32, 100, 0, 0, {}, nullptr},
                                  {1, 2, 0, 0, {}, nullptr},
                                  {25, 44, 0, 0, rbText(u"全角表示"), nullptr},
                                  {1, 2, 0, 0, {}, nullptr},
                                  {51, 0, 0, 0, rbBitmap(9099), u"スタックへ追加"},
                                  {52, 0, 0, 0, rbBitmap(9100), u"クリップボードへのコピー"},
                                  {1, 2, 0, 0, {}, nullptr},
                                  {0, 0, 0, 0, {}, nullptr}};

// Built during static initialization; the maker ignores its arguments, as the calculator has no
// variants.
const CKOpMakerRegistration kRegCalcComp("CKOpCalcComp",
                                         [](const std::vector<int>&) -> CKOperate* { return new CKOpCalcComp(); });

} // namespace

CKOpCalcComp::CKOpCalcComp() { ckSetOverlayMode(1); }

void CKOpCalcComp::ckEvaluate() {
    // Both strings are cleared first, so an empty box leaves no old result for ckHasTexts to
    // report.
    m_strExpr.clear();
    m_strResult.clear();
    QString text;
    if (!ckExText(this, 1, kCalcItemExpr, text) || text.isEmpty()) return;
    muStr2HalfWidth(text, m_strExpr);
    double value = 0.0;
    // A formula that fails still gets a result string: the resource text, or the fixed wording
    // when the resource is absent or empty.
    if (strtoans(reinterpret_cast<const char16_t*>(m_strExpr.utf16()), &value)) {
        m_strResult = calmeasure::valueText(value);
    } else if (!tvui::LoadResString(kFormulaErrorId, m_strResult) || m_strResult.isEmpty()) {
        m_strResult = QStringLiteral(u"数式エラー");
    }
    calmeasure::showResult(this, 0);
}

QString CKOpCalcComp::ckShownExpr() const { return calmeasure::shown(m_strExpr, m_bFullWidth); }

QString CKOpCalcComp::ckShownResult() const { return calmeasure::shown(m_strResult, m_bFullWidth); }

void CKOpCalcComp::ckToggleFullWidth() {
    m_bFullWidth = m_bFullWidth ? 0 : 1;
    BOOL on = m_bFullWidth;
    ckExCheck(this, 0, kCalcItemFullWidth, on);
    calmeasure::showResult(this, 0);
}

int CKOpCalcComp::ckAddStack() {
    if (!ckHasTexts()) return 0;
    // The wide form uses full-width colon, equals sign and spaces to match the converted texts;
    // 1+2 in the narrow form reads "計算: 1+2 = 3".
    const QString text = m_bFullWidth
                             ? QStringLiteral(u"計算：　") + ckShownExpr() + QStringLiteral(u"　＝　") + ckShownResult()
                             : QStringLiteral(u"計算: ") + ckShownExpr() + QStringLiteral(" = ") + ckShownResult();
    return muStackTxt(text, 1);
}

int CKOpCalcComp::ckCopyToClipboard() {
    if (!ckHasTexts()) return 0;
    // The clipboard belongs to QGuiApplication, so a plain QCoreApplication or none at all gives
    // 0.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return 0;
    clipboard->setText(ckShownResult());
    return 1;
}

int CKOpCalcComp::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // The width switch is all that goes through the pack; formula and result stay out of it.
    pack->ckExchangeInt(0, m_bFullWidth, 0, 1, 0);
    return 1;
}

void CKOpCalcComp::ckSetCmdValue(int index, double value, int mode) {
    switch (index) {
    case 101: ckToggleFullWidth(); return;
    case 102: ckAddStack(); return;
    case 103: ckCopyToClipboard(); return;
    default: CKOpInterupt::ckSetCmdValue(index, value, mode);
    }
}

void CKOpCalcComp::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    switch (index) {
    case 101: cmdUI->SetCheck(m_bFullWidth ? 1 : 0); return;
    case 102:
    case 103: cmdUI->Enable(ckHasTexts()); return;
    default: CKOpInterupt::ckUpdateCmdUI(index, cmdUI);
    }
}

const CKRBarItemDef* CKOpCalcComp::ckGetRBarDef() { return kCalcBar; }

void CKOpCalcComp::ckDoRBarExchange(CKRBarExchange* exchange) {
    ckDDXCheck(exchange, kCalcItemFullWidth, m_bFullWidth, RBX_WRITEONLY);
    // Locals are needed because the shown texts are computed; write-only exchange means nothing
    // has to come back into the members.
    QString expr = ckShownExpr(), result = ckShownResult();
    ckDDXText(exchange, kCalcItemExpr, expr, RBX_WRITEONLY);
    ckDDXText(exchange, kCalcItemResult, result, RBX_WRITEONLY);
}

void CKOpCalcComp::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kCalcItemExpr, kCalcEntered, [this](UINT) { ckEvaluate(); })
        .On(kCalcItemFullWidth, CN_COMMAND, [this](UINT) { ckToggleFullWidth(); })
        .On(kCalcItemStack, CN_COMMAND, [this](UINT) { ckAddStack(); })
        .On(kCalcItemClip, CN_COMMAND, [this](UINT) { ckCopyToClipboard(); });
    // Covers the id range 51 to 52, so the two buttons must keep neighbouring numbers.
    map.OnUpdate(kCalcItemStack, kCalcItemClip, [this](CCmdUI* ui) { ui->Enable(ckHasTexts()); });
    CKOpInterupt::ckBuildMsgMap(map);
}
