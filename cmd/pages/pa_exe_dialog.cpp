/*
 * Shows the records and variables of a parametric command in two lists, takes new values and
 * names, and runs a chosen range of records. The command holds the data in m_params and ckVars();
 * the lists are views, filled from it and written back to it on each edit. The usual order is
 * ckFillParamList, ckCheckRange, ckFillVarList, since the last reads the check marks set by the
 * second. ckExecute evaluates the range first and then lets the command run, which may delete this
 * dialog. The dialog sits in a frame window that ckCreateFrame makes and ckClose destroys.
 */
#include "cmd/pages/pa_exe_dialog.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/param/op_param_exe.h"
#include "cmd/pages/pa_exe_vars.h"
#include "db/core/base.h"
#include "db/core/calculator.h"
#include "db/core/env.h"
#include "db/core/str_field.h"
#include "db/draw/kui.h"
#include "db/special/param_exe.h"
#include "platform/event_pump.h"
#include "platform/msgbox.h"
#include "platform/numfmt.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/files/sty_file_dialog.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/dlu_rect.h"
#include "ui/kit/edit_list.h"
#include "ui/kit/list_head_sort.h"
#include "ui/kit/mini_frame.h"
#include "ui/kit/qn_combo.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/value_text.h"
#include "ui/kit/win_msg.h"
#include "ui/settings/numeric_entry.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <tuple>

#include <algorithm>
#include <cmath>

namespace {

constexpr char16_t kPaPlaceName[] = u"PAEXE";
constexpr double kPaValueMax = 1e15;
const QString kPaNoValue = QStringLiteral("?");

// List notifications carry the row above the low 16 bits and the column in them: 196610 is row 3,
// column 2. A negative value means no cell and gives -1.
int paRowOf(LPARAM lParam) {
    return lParam < 0 ? -1 : int(lParam / 65536);
}
int paColOf(LPARAM lParam) {
    return lParam < 0 ? -1 : int(lParam % 65536);
}

// Records of these kinds hold angles. Their values are formatted and parsed as angles and are not
// scaled by unitScale, unlike the lengths.
bool paIsAngleKind(int kind) {
    return kind >= 8 && kind <= 14;
}

// A cell counts as having no value when it is empty or starts with "?", which is what addVarRow
// puts in for an unset variable.
bool paNoValue(const QString& text) {
    return text.isEmpty() || text.startsWith(u'?');
}

void paExclaim(const QString& text) {
    plat::messageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The frame of the window: the dialog belongs to the command and leaves the frame before the
// frame goes; closing is the dialog's Cancel.
class CFrmOpPaExe : public CKMiniFrameWnd {
public:
    ~CFrmOpPaExe() override {
        for (QObject* o : children())
            if (auto* dlg = dynamic_cast<CDlgOpPaExe*>(o)) {
                dlg->hide();
                dlg->setParent(nullptr);
            }
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        for (QObject* o : children())
            if (auto* dlg = dynamic_cast<CDlgOpPaExe*>(o)) {
                // The event is refused because OnCancel hides the frame now and destroys it later
                // from the event queue, together with the end of the command.
                e->ignore();
                dlg->OnCancel();
                return;
            }
        CKMiniFrameWnd::closeEvent(e);
    }
};

} // namespace

CDlgOpPaExe::CDlgOpPaExe(QWidget* parent) : CqnDialog(kTemplateId, parent) {
    // Makes the dialog a plain child widget, so that it can fill the frame instead of being a
    // window of its own.
    setWindowFlags(Qt::Widget);
}

CDlgOpPaExe::~CDlgOpPaExe() {
    // Has to come first, while the dialog is still whole: it takes the dialog out of the frame and
    // destroys the frame.
    ckClose();
    delete m_pHead;
}

void CDlgOpPaExe::ckSetOperate(CKOperate* op) {
    m_pOperate = op;
}

CKOperate* CDlgOpPaExe::ckGetOperate() const {
    return m_pOperate;
}

// Null when no command is set or when it is of another class. Callers must test the result before
// they use it.
CKOpParamExe* CDlgOpPaExe::exe() const {
    return dynamic_cast<CKOpParamExe*>(m_pOperate);
}

int CDlgOpPaExe::recordCount() const {
    return exe() ? int(exe()->m_params.size()) : 0;
}

// The factor between stored lengths and the lengths shown: with 1000, a stored 2500 is shown as
// 2.5 and an entered 2.5 is stored as 2500. A zero, negative or non-finite unit counts as 1, so
// that dividing by it stays defined.
double CDlgOpPaExe::unitScale() const {
    const double u = exe() ? exe()->ckGetUnitScale() : 1.0;
    return (u > 0.0 && std::isfinite(u)) ? u : 1.0;
}

bool CDlgOpPaExe::stepMode() const {
    auto* step = qobject_cast<QCheckBox*>(GetDlgItem(IDC_STEP));
    return step && step->isChecked();
}

void CDlgOpPaExe::BuildTemplate() {
    const tvui::DluMap d(font());
    const struct {
        const char16_t* text;
        int x, y, w, h;
    } labels[] = {{u"実行番号：", 5, 7, 31, 8},
                  {u"から", 79, 7, 13, 8},
                  {u"まで", 135, 7, 13, 8},
                  {u"変数一覧と入力：", 5, 25, 51, 8},
                  {u"パラメトリック一覧と実行順、変数名の変更:", 5, 125, 126, 8}};
    for (const auto& l : labels) {
        auto* w = new QLabel(QString::fromUtf16(l.text), this);
        // The template width is a minimum: a text that needs more room in the current font widens
        // its label instead of being cut.
        const QRect r = d.rect(l.x, l.y, l.w, l.h + 2);
        w->setGeometry(QRect(r.topLeft(), QSize(std::max(r.width(), w->sizeHint().width()), r.height())));
    }
    m_pFirstBox = new CqnComboBox(this);
    m_pLastBox = new CqnComboBox(this);
    for (auto [box, id, x] :
         {std::tuple{m_pFirstBox, int(IDC_FIRST), 37}, std::tuple{m_pLastBox, int(IDC_LAST), 93}}) {
        box->ModifyStyle(CBS_TYPEMASK, CBS_DROPDOWN);
        box->setInsertPolicy(QComboBox::NoInsert);
        tvui::SetDlgCtrlID(box, id);
        box->setGeometry(d.rect(x, 5, 40, 12));
        // The edit part takes Enter and names its box in the Enter-key message.
        if (auto* edit = dynamic_cast<CqnEdit*>(box->lineEdit())) {
            edit->ModifyAttr(QNEDIT_ENTER, 0);
            tvui::SetDlgCtrlID(edit, id);
        }
    }
    const struct {
        int id;
        const char16_t* text;
        int x, y, w, h;
    } buttons[] = {{IDC_EXECUTE, u"実行(&E)", 152, 4, 50, 16},  {IDC_READ, u"変数読込み", 258, 50, 48, 14},
                   {IDC_WRITE, u"変数書出し", 258, 70, 48, 14}, {IDC_UP, u"▲", 258, 148, 48, 14},
                   {IDC_DOWN, u"▼", 258, 168, 48, 14},          {IDCANCEL, u"閉じる", 258, 202, 48, 13}};
    for (const auto& b : buttons) {
        auto* w = new QPushButton(QString::fromUtf16(b.text), this);
        // With autoDefault on, Qt could let Enter in an edit box press one of these buttons. Here
        // Enter belongs to the range boxes.
        w->setAutoDefault(false);
        tvui::SetDlgCtrlID(w, b.id);
        w->setGeometry(d.rect(b.x, b.y, b.w, b.h));
    }
    for (auto [id, text, x] : {std::tuple{int(IDC_STEP), u"ステップ実行", 208},
                               std::tuple{int(IDC_REPEAT), u"繰り返し実行", 259}}) {
        auto* c = new QCheckBox(QString::fromUtf16(text), this);
        tvui::SetDlgCtrlID(c, id);
        c->setGeometry(d.rect(x, 8, 47, 9));
        c->hide();
    }
    m_pVars = new CkEditListCtrl(this);
    m_pVars->Create(WS_VISIBLE, CRect::fromQRect(d.rect(5, 35, 246, 80)), this, UINT(IDC_VARS));
    m_pVars->SetMode(0, FALSE);
    m_pVars->SetInsertOnDblClk(FALSE);
    // Column 2 holds the input value. WindowProc passes on changes of this column alone.
    m_pVars->SetEditableCol(2, 2);
    m_pVars->SetMaxTextLength(PA_VD::kNameMax - 1);
    m_pVars->SetNotifyMessage(kVarNotify);
    m_pParams = new CkEditListCtrl(this);
    m_pParams->Create(WS_VISIBLE, CRect::fromQRect(d.rect(5, 135, 246, 80)), this, UINT(IDC_PARAMS));
    m_pParams->SetMode(0, FALSE);
    const BYTE checkStyles[1] = {1};
    m_pParams->EnableCheck(1, checkStyles);
    m_pParams->SetInsertOnDblClk(FALSE);
    m_pParams->SetEditableCol(2, 2);
    // The same length to which onParamNotify cuts an edited name.
    m_pParams->SetMaxTextLength(PA_VD::kNameMax - 1);
    m_pParams->EnableDragRow(TRUE);
    m_pParams->SetNotifyMessage(kParamNotify);
    m_pHead = new CButtonHead(m_pParams, [this](int col) { ckSortByColumn(col); });
    resize(d.rect(0, 0, 311, 220).size());
}

BOOL CDlgOpPaExe::OnInitDialog() {
    CqnDialog::OnInitDialog();
    CKOpParamExe* op = exe();
    // In child mode the step box is cleared, so the block at the end of this method takes in all
    // records.
    if (op && op->m_nChildMode) {
        if (auto* step = qobject_cast<QCheckBox*>(GetDlgItem(IDC_STEP))) step->setChecked(false);
    }
    m_nSelRow = -1;
    EnableDlgItem(UINT(IDC_UP), FALSE);
    EnableDlgItem(UINT(IDC_DOWN), FALSE);
    // Columns are added once; a second initialisation would otherwise double them.
    if (m_pParams->GetHeaderCount() == 0) {
        const int w = m_pParams->width() - 16;
        // Shares in percent for the first four columns. The fifth takes what is left, at least 20
        // pixels: a width of 500 gives 80, 80, 140, 100 and 100.
        const int shares[] = {16, 16, 28, 20};
        const char16_t* heads[] = {u"実行順", u"元の順", u"変数名(式）", u"測定値", u"種類"};
        int used = 0;
        for (int c = 0; c < 5; ++c) {
            const int width = c < 4 ? w * shares[c] / 100 : std::max(20, w - used);
            used += width;
            m_pParams->InsertColumn(c, QString::fromUtf16(heads[c]), LVCFMT_LEFT, width);
        }
        const int third = (m_pVars->width() - 16) / 3;
        const char16_t* varHeads[] = {u"変数名", u"測定値", u"入力値"};
        for (int c = 0; c < 3; ++c)
            m_pVars->InsertColumn(c, QString::fromUtf16(varHeads[c]), LVCFMT_LEFT, third);
    }
    ckUpdateFromOpe();
    // Outside step mode the range read from the command is widened to the last record, then shown
    // and checked again, because the variable list depends on it.
    if (op && !stepMode()) {
        m_nLast = recordCount();
        showRange();
        ckCheckRange();
        ckFillVarList(TRUE);
    }
    return TRUE;
}

// ---- the frame

BOOL CDlgOpPaExe::ckCreateFrame(QWidget* mainFrame) {
    if (m_pFrame) return TRUE;
    auto* frame = new CFrmOpPaExe;
    if (!frame->Create(QString(), QStringLiteral(u"パラメトリック実行"), WS_POPUP | WS_CAPTION,
                       CRect(0, 0, 100, 100), mainFrame, 0)) {
        delete frame;
        return FALSE;
    }
    // Set before Create, so that an OnInitDialog run from there finds the frame: ckUpdateFromOpe
    // does nothing while m_pFrame is null.
    m_pFrame = frame;
    setParent(frame, Qt::Widget);
    if (!Create(frame)) {
        frame->DestroyWindow();
        m_pFrame = nullptr;
        return FALSE;
    }
    const CPoint at = CkProfileWorkMemo().GetWindowPos(kPaPlaceName);
    move(0, 0);
    // The frame takes the stored place and the dialog's own size; the 100 x 100 given at its
    // creation is provisional.
    frame->setGeometry(at.x, at.y, width(), height());
    show();
    CKOpParamExe* op = exe();
    // While another document is active the frame stays hidden, and a later ckShow(TRUE) brings it
    // up.
    if (op && op->ckGetDoc() && CZilDoc::s_ckGetActiveDocument() == op->ckGetDoc()) frame->show();
    return TRUE;
}

// A delayed hide stores the window's place and leaves the hiding to a timer of 100 ms. Any other
// call stops that timer first, so a show that follows at once finds the window still visible and
// leaves it alone. Showing also requires that the command's document is the active one.
void CDlgOpPaExe::ckShow(BOOL show, int delayed, int pump) {
    if (!m_pFrame) return;
    if (!show && delayed) {
        const QPoint p = m_pFrame->geometry().topLeft();
        CkProfileWorkMemo().WriteWindowPos(CPoint(p.x(), p.y()), kPaPlaceName);
        SetTimer(kHideTimer, 100);
        return;
    }
    KillTimer(kHideTimer);
    if (show) {
        CKOpParamExe* op = exe();
        if (!op || !op->ckGetDoc() || CZilDoc::s_ckGetActiveDocument() != op->ckGetDoc() ||
            m_pFrame->isVisible())
            return;
        // The client place, as it was written: no drift by the window manager's frame.
        const CPoint at = CkProfileWorkMemo().GetWindowPos(kPaPlaceName);
        m_pFrame->setGeometry(QRect(QPoint(at.x, at.y), m_pFrame->size()));
        m_pFrame->show();
        return;
    }
    if (m_pFrame->isVisible()) m_pFrame->hide();
    // Lets the pending events run, so that the hiding can take effect before the caller goes on.
    if (pump) plat::dispatchPendingEvents();
}

void CDlgOpPaExe::OnTimer(UINT id) {
    // Stopped at the first tick, which makes the timer fire once per request.
    KillTimer(id);
    if (id == kHideTimer) ckShow(FALSE, FALSE, FALSE);
}

void CDlgOpPaExe::ckClose() {
    KillTimer(kHideTimer);
    if (!m_pFrame) return;
    CKMiniFrameWnd* frame = m_pFrame;
    // Cleared before the frame is destroyed, so that a nested or repeated call returns at the test
    // above. The dialog is also detached first, because a Qt parent deletes its children and this
    // dialog must outlive the frame.
    m_pFrame = nullptr;
    hide();
    setParent(nullptr, Qt::Widget);
    frame->DestroyWindow();
}

// Runs the range and does not call the base class, so the dialog stays open for further runs.
void CDlgOpPaExe::OnOK() {
    ckExecute();
}

void CDlgOpPaExe::OnCancel() {
    if (m_pFrame) m_pFrame->hide();
    // The command ends after the events in hand (it deletes this dialog).
    QPointer<CDlgOpPaExe> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // The command is fetched before ckClose and ckOnEscape comes last, since that call may
            // delete the dialog. Nothing of self is used after it.
            CKOpParamExe* op = self->exe();
            self->ckClose();
            if (op && op->ckGetDoc()) op->ckGetDoc()->ckOnEscape();
        },
        Qt::QueuedConnection);
}

// ---- range and lists

void CDlgOpPaExe::readRange() {
    // A text that is not a whole number reads as 0, which the range checks refuse, as positions
    // count from 1.
    auto value = [](CqnComboBox* box) {
        const QString t = box ? box->currentText().trimmed() : QString();
        bool ok = false;
        const int v = t.toInt(&ok);
        return ok ? v : 0;
    };
    m_nFirst = value(m_pFirstBox);
    m_nLast = value(m_pLastBox);
}

void CDlgOpPaExe::showRange() {
    if (m_pFirstBox) m_pFirstBox->setEditText(QString::number(m_nFirst));
    if (m_pLastBox) m_pLastBox->setEditText(QString::number(m_nLast));
}

void CDlgOpPaExe::ckUpdateFromOpe() {
    CKOpParamExe* op = exe();
    // Skipped during ckExecute, so that the lists are not rebuilt while it works with their rows
    // and checks.
    if (!m_pFrame || m_bExecuting || !op) return;
    m_nFirst = op->m_nFirst;
    m_nLast = stepMode() ? m_nFirst : op->m_nLast;
    // Filling the list also empties the two range boxes, so showRange has to follow and write the
    // numbers back.
    ckFillParamList();
    showRange();
    ckCheckRange();
    ckFillVarList(TRUE);
}

// Formats m_dCurVal the way the lists show it: angles as angle text, lengths divided by unitScale.
// To show another value in the same form, callers copy the record and put that value in the copy's
// m_dCurVal.
QString CDlgOpPaExe::measuredText(const _CKParamExe& rec) const {
    if (paIsAngleKind(rec.m_wKind)) {
        CKOpParamExe* op = exe();
        const BOOL dms =
            (op && op->ckGetBase() && op->ckGetBase()->ckGetCZlEnv()->kGetUnitAngle() == 1) ? 1 : 0;
        return _kFormatAngleText(rec.m_dCurVal, dms);
    }
    return _kFormatDecimal(rec.m_dCurVal / unitScale(), CKUi::sm_nDecS);
}

void CDlgOpPaExe::ckFillParamList() {
    CKOpParamExe* op = exe();
    if (!op || !m_pParams) return;
    const int selected = m_nSelRow;
    m_pParams->DeleteAllItems();
    m_pFirstBox->clear();
    m_pLastBox->clear();
    const int n = recordCount();
    for (int i = 0; i < n; ++i) {
        const _CKParamExe& r = op->m_params[size_t(i)];
        const int row = m_pParams->InsertItem(i, QString::number(i + 1));
        m_pParams->SetItemText(row, 1, QString::number(r.m_nParam));
        m_pParams->SetItemText(row, 2, r.ckGetName());
        m_pParams->SetItemText(row, 3, measuredText(r));
        m_pParams->SetItemText(row, 4, _kGetParamKindName(r.m_wKind));
        m_pFirstBox->addItem(QString::number(i + 1));
        m_pLastBox->addItem(QString::number(i + 1));
    }
    m_pParams->SetModify(FALSE);
    EnableDlgItem(UINT(IDC_EXECUTE), n > 0);
    // The rows are new, so the selection is dropped and then made again through selectRow, which
    // also tells the command. It is restored by row number, not by record.
    m_nSelRow = -1;
    if (selected >= 0 && selected < n) selectRow(selected);
    updateMoveButtons();
}

void CDlgOpPaExe::ckCheckRange() {
    if (!m_pParams) return;
    // The ends may come in either order. Positions count from 1 and rows from 0, so a range of 2
    // to 4 checks rows 1 to 3.
    const int lo = std::min(m_nFirst, m_nLast), hi = std::max(m_nFirst, m_nLast);
    for (int r = 0; r < m_pParams->GetItemCount(); ++r)
        m_pParams->SetCheck(r, (r + 1 >= lo && r + 1 <= hi) ? 1 : 0);
    m_pParams->update();
}

// Adds a variable unless it is already listed or an earlier formula of the range assigns it. The
// input comes from the command's variable table, or from the target value of the record bearing
// the name when the table lacks it; an unset variable shows "?". Values borne by a record are
// shown in its units, others as stored.
void CDlgOpPaExe::addVarRow(const QString& name, std::vector<QString>& assigned) {
    CKOpParamExe* op = exe();
    if (!op || name.isEmpty() || std::find(assigned.begin(), assigned.end(), name) != assigned.end()) return;
    if (_kFindListItem(m_pVars, name, 0) >= 0) return;
    const _CKParamExe* own = nullptr;
    for (const _CKParamExe& r : op->m_params)
        if (r.ckGetName() == name) {
            own = &r;
            break;
        }
    const double unit = unitScale();
    const int row = m_pVars->InsertItem(m_pVars->GetItemCount(), name);
    m_pVars->SetItemText(row, 1, own ? measuredText(*own) : QStringLiteral("0"));
    QString input = kPaNoValue;
    const PA_VD* var = _kFindParamVar(op->ckVars(), name);
    if (!var) {
        if (own) {
            // A copy carries the target value in m_dCurVal, so that measuredText gives it the same
            // form as the measured one and the record itself stays unchanged.
            _CKParamExe target = *own;
            target.m_dCurVal = own->m_dNewVal;
            input = measuredText(target);
        }
    } else if (!var->m_bUnset) {
        if (!own) {
            input = _kFormatDecimal(var->m_dValue, CKUi::sm_nDecS);
        } else if (paIsAngleKind(own->m_wKind)) {
            _CKParamExe target = *own;
            target.m_dCurVal = var->m_dValue;
            input = measuredText(target);
        } else {
            input = _kFormatDecimal(var->m_dValue / unit, CKUi::sm_nDecS);
        }
    }
    m_pVars->SetItemText(row, 2, input);
}

// Lists the variables the range needs, in order of execution. With "A=B+2" before "A", B is listed
// and A is not, because the first record computes it; in the reverse order A is listed too. An
// invalid range leaves the list empty and gives FALSE.
BOOL CDlgOpPaExe::ckFillVarList(BOOL useChecks) {
    CKOpParamExe* op = exe();
    if (!m_pVars) return FALSE;
    m_pVars->DeleteAllItems();
    const int n = recordCount();
    if (!op || m_nFirst < 1 || m_nLast < 1 || m_nFirst > n || m_nLast > n || m_nFirst > m_nLast) return FALSE;
    const bool checks = useChecks && !stepMode();
    struct Ctx {
        CDlgOpPaExe* self;
        std::vector<QString>* assigned;
    };
    std::vector<QString> assigned;
    Ctx ctx{this, &assigned};
    for (int p = m_nFirst; p <= m_nLast; ++p) {
        if (checks && !m_pParams->GetCheck(p - 1)) continue;
        const QString text = op->m_params[size_t(p - 1)].ckGetName();
        const qsizetype eq = text.indexOf(u'=');
        if (eq >= 0) {
            const QString formula = text.mid(eq + 1);
            kGetVarNmLst(
                reinterpret_cast<const char16_t*>(formula.utf16()),
                [](const char16_t* name, double& value, void* context) {
                    auto* c = static_cast<Ctx*>(context);
                    c->self->addVarRow(QString::fromUtf16(name), *c->assigned);
                    // Just the names are wanted here. The outcome of the formula is ignored, so a
                    // fixed value will do for each variable.
                    value = 100.0;
                    return 1;
                },
                &ctx);
            // Noted after the formula has been scanned, so "A=A+1" still asks for A, which needs a
            // value beforehand.
            if (const QString left = _kParseParamVarName(text); !left.isEmpty()) assigned.push_back(left);
        } else {
            addVarRow(text.trimmed(), assigned);
        }
    }
    m_pVars->SetModify(FALSE);
    return TRUE;
}

// Keeps the list, m_nSelRow and the command's own selection in step. A row outside the records
// clears all three. In step mode the selected record also becomes the whole range, and the
// variable list follows it.
void CDlgOpPaExe::selectRow(int row) {
    CKOpParamExe* op = exe();
    if (!op || !m_pParams) return;
    for (int r = 0; r < m_pParams->GetItemCount(); ++r)
        m_pParams->SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (row >= 0 && row < recordCount()) {
        op->ckSelectParam(row);
        m_nSelRow = row;
        m_pParams->SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (stepMode()) {
            m_nFirst = m_nLast = row + 1;
            showRange();
            ckCheckRange();
            ckFillVarList(TRUE);
        }
    } else {
        op->ckClearSelParam();
        m_nSelRow = -1;
    }
    updateMoveButtons();
}

void CDlgOpPaExe::updateMoveButtons() {
    const int n = m_pParams ? m_pParams->GetItemCount() : 0;
    // The first row cannot go up nor the last one down, and without a selection (-1) both buttons
    // are off.
    EnableDlgItem(UINT(IDC_UP), m_nSelRow > 0);
    EnableDlgItem(UINT(IDC_DOWN), m_nSelRow >= 0 && m_nSelRow < n - 1);
}

void CDlgOpPaExe::renumber() {
    if (!m_pParams) return;
    for (int r = 0; r < m_pParams->GetItemCount(); ++r)
        m_pParams->SetItemText(r, 0, QString::number(r + 1));
    m_pParams->update();
}

void CDlgOpPaExe::ckMoveSelected(int by) {
    CKOpParamExe* op = exe();
    const int from = m_nSelRow, to = m_nSelRow + by;
    // A move past either end does nothing: row 0 by -1 gives -1, and the last row by 1 gives
    // recordCount().
    if (!op || from < 0 || to < 0 || to >= recordCount()) return;
    renumber();
    op->ckMoveParam(from, to);
    op->ckSetModifiedFlag(1);
    // Dropped before the refill, which would otherwise reselect the old row number, where another
    // record now stands.
    m_nSelRow = -1;
    ckFillParamList();
    ckCheckRange();
    selectRow(to);
}

void CDlgOpPaExe::ckSortByColumn(int col) {
    CKOpParamExe* op = exe();
    if (!op || !m_pParams) return;
    selectRow(-1);
    EnableDlgItem(UINT(IDC_UP), FALSE);
    EnableDlgItem(UINT(IDC_DOWN), FALSE);
    // Column 0 is the running order itself, so a click there only clears the selection.
    if (col <= 0 || m_pParams->GetItemCount() == 0) return;
    // A second click on the same column turns the direction round; another column starts
    // ascending.
    if (col == m_nSortCol) {
        m_bSortUp = !m_bSortUp;
    } else {
        m_nSortCol = col;
        m_bSortUp = true;
    }
    // A stable sort on a total order; column 0 still names each row's record.
    kSortListRows(*m_pParams, col, m_bSortUp);
    CKParamExeAr sorted;
    for (int r = 0; r < m_pParams->GetItemCount(); ++r) {
        // Column 0 still holds the positions from before the sort: rows reading 3, 1, 2 take the
        // records in that order. Renumbering must therefore wait until this loop is done.
        const int former = m_pParams->GetItemText(r, 0).toInt() - 1;
        if (former >= 0 && former < recordCount()) sorted.push_back(op->m_params[size_t(former)]);
    }
    // The records are replaced only if each one was found again; otherwise none would be left out
    // silently, as m_params stays as it was.
    if (sorted.size() != op->m_params.size()) return;
    op->m_params = sorted;
    renumber();
    m_pParams->SetModify(TRUE);
    op->ckApplyOrder();
    op->ckLoadParams();
    op->ckSetModifiedFlag(1);
    ckFillParamList();
    ckCheckRange();
}

void CDlgOpPaExe::onRangeEnter(int id) {
    const int n = recordCount();
    readRange();
    if (id == IDC_FIRST) {
        // The upper limit is applied before the lower one, so that without any records the first
        // position ends at 1 and not at 0.
        if (m_nFirst > n) m_nFirst = n;
        if (m_nFirst <= 0) m_nFirst = 1;
        if (stepMode()) {
            m_nLast = m_nFirst;
            if (CKOpParamExe* op = exe()) op->ckSelectParam(m_nFirst - 1);
            m_nSelRow = m_nFirst - 1;
        }
        showRange();
        if (m_pLastBox) m_pLastBox->setFocus();
    } else {
        // Raised to the first position and then cut to the number of records: with 5 records and a
        // first of 3, a last of 1 becomes 3 and a last of 9 becomes 5.
        if (m_nLast < m_nFirst) m_nLast = m_nFirst;
        if (m_nLast > n) m_nLast = n;
        showRange();
        if (m_pFirstBox) m_pFirstBox->setFocus();
    }
    ckCheckRange();
    ckFillVarList(TRUE);
}

// In step mode the range is the first position alone and the last box is locked. Leaving it
// unlocks the box and extends the range to the final record.
void CDlgOpPaExe::onStepMode() {
    readRange();
    if (stepMode()) {
        m_nLast = m_nFirst;
        EnableDlgItem(UINT(IDC_LAST), FALSE);
        if (CKOpParamExe* op = exe()) op->ckSelectParam(m_nFirst - 1);
    } else {
        EnableDlgItem(UINT(IDC_LAST), TRUE);
        m_nLast = recordCount();
    }
    showRange();
    ckCheckRange();
    ckFillVarList(TRUE);
}

void CDlgOpPaExe::DoEditEntkey(UINT id) {
    // BuildTemplate gives the edit part the id of its box, so Enter in either box arrives here
    // under that id.
    if (int(id) == IDC_FIRST || int(id) == IDC_LAST) {
        onRangeEnter(int(id));
        return;
    }
    CqnDialog::DoEditEntkey(id);
}

// ---- notifications

void CDlgOpPaExe::onParamNotify(UINT code, LPARAM lParam) {
    CKOpParamExe* op = exe();
    if (!op) return;
    switch (code) {
    case KELN_LBUTTONDOWN:
        selectRow(paRowOf(lParam));
        break;
    case KELN_CHANGED: {
        const int row = paRowOf(lParam);
        if (paColOf(lParam) != 2 || row < 0 || row >= recordCount()) break;
        const QString text = m_pParams->GetItemText(row, 2).left(PA_VD::kNameMax - 1);
        if (!kCheckFormula(reinterpret_cast<const char16_t*>(text.utf16()))) {
            _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION,
                             reinterpret_cast<const char16_t*>(text.utf16()));
            // A text that fails the check is replaced by the record's present name, so list and
            // command stay alike.
            m_pParams->SetItemText(row, 2, op->m_params[size_t(row)].ckGetName());
            break;
        }
        op->ckSetParamName(row, text);
        ckFillVarList(TRUE);
        break;
    }
    case KELN_CHECK:
        // Checks decide which records count, so the variables needed may change with them.
        ckFillVarList(TRUE);
        break;
    case KELN_ROWMOVED: {
        // Packed differently from the cell notifications: the low part is the row left and the
        // high part the row reached, so 196609 is a move from 1 to 3.
        const int from = int(lParam % 65536), to = int(lParam / 65536);
        renumber();
        const int n = recordCount();
        if (from >= 0 && to >= 0 && from < n && to < n && from != to) {
            // Copied before the erase removes it. The target counts in the shortened array: moving
            // A from 0 to 2 in A B C D gives B C D and then B C A D, with A at index 2.
            const _CKParamExe saved = op->m_params[size_t(from)];
            op->m_params.erase(op->m_params.begin() + from);
            op->m_params.insert(op->m_params.begin() + to, saved);
            m_pParams->SetModify(TRUE);
        }
        break;
    }
    default:
        break;
    }
}

// Takes an edited input into the command's variable. The first record bearing the variable's name
// decides whether the text is an angle or a length; with no such record it is a plain number
// without unit scaling.
void CDlgOpPaExe::onVarEdited(int row) {
    CKOpParamExe* op = exe();
    if (!op || !m_pVars || row < 0 || row >= m_pVars->GetItemCount() || size_t(row) >= op->ckVars().size())
        return;
    const QString text = m_pVars->GetItemText(row, 2).trimmed();
    if (paNoValue(text)) return;
    PA_VD* var = _kFindParamVar(op->ckVars(), m_pVars->GetItemText(row, 0));
    if (!var) return;
    const _CKParamExe* own = nullptr;
    for (const _CKParamExe& r : op->m_params)
        if (r.ckGetName() == var->ckGetName()) {
            own = &r;
            break;
        }
    const double unit = unitScale();
    // Gives the cell text for the stored value. It is written back after an edit is judged, so a
    // rejected text reverts and an accepted one gets the list's usual form.
    auto shown = [&] {
        if (var->m_bUnset) return kPaNoValue;
        if (own && paIsAngleKind(own->m_wKind)) {
            _CKParamExe target = *own;
            target.m_dCurVal = var->m_dValue;
            return measuredText(target);
        }
        return _kFormatDecimal(var->m_dValue / (own ? unit : 1.0), CKUi::sm_nDecS);
    };
    // A rejected text leaves the variable as it was, with or without a value.
    if (own && paIsAngleKind(own->m_wKind)) {
        // The limit of 360 degrees either way applies when the environment's angle unit is 1. In
        // other cases a finite angle is accepted as it is.
        double deg = 0.0;
        if (!kParseAngleText(text, &deg) || !std::isfinite(deg)) {
            paExclaim(QStringLiteral(u"数式エラー"));
        } else if (op->ckGetBase() && op->ckGetBase()->ckGetCZlEnv()->kGetUnitAngle() == 1 &&
                   (deg < -360.0 || deg > 360.0)) {
            _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, -360.0, 360.0);
        } else {
            var->m_dValue = deg;
            var->m_bUnset = 0;
        }
        m_pVars->SetItemText(row, 2, shown());
        return;
    }
    double value = 0.0;
    if (!strtoans(reinterpret_cast<const char16_t*>(text.utf16()), &value) || !std::isfinite(value)) {
        paExclaim(QStringLiteral(u"数式エラー"));
        m_pVars->SetItemText(row, 2, shown());
        return;
    }
    const double factor = own ? unit : 1.0;
    const double v = _kRoundS(value) * factor;
    const int kind = own ? own->m_wKind : 0;
    const double lo = (kind <= 3 ? -kPaValueMax : 1e-6) / factor, hi = kPaValueMax / factor;
    if (v < lo || v > hi) {
        _ZilMessageBoxEx(3059, MB_OK | MB_ICONEXCLAMATION, lo, hi);
    } else {
        var->m_dValue = v;
        var->m_bUnset = 0;
    }
    m_pVars->SetItemText(row, 2, shown());
}

// ---- execution

void CDlgOpPaExe::ckExecute() {
    CKOpParamExe* op = exe();
    if (!op || m_bExecuting) return;
    const int n = recordCount();
    readRange();
    if (m_nFirst < 1 || m_nLast < 1 || m_nFirst > n || m_nLast > n || m_nFirst > m_nLast) {
        // An invalid range is repaired and shown, not executed.
        if (m_nLast < m_nFirst) std::swap(m_nFirst, m_nLast);
        // The upper bound is at least 1, because std::clamp needs it not to lie below the lower
        // one when there are no records. With 5 records, a range of 9 to 2 is swapped to 2 to 9
        // and then cut to 2 to 5.
        m_nFirst = std::clamp(m_nFirst, 1, std::max(1, n));
        m_nLast = std::clamp(m_nLast, 1, std::max(1, n));
        showRange();
        ckCheckRange();
        ckFillVarList(TRUE);
        return;
    }
    // A single missing input stops the run before anything is evaluated or stored in the command.
    for (int r = 0; r < m_pVars->GetItemCount(); ++r)
        if (paNoValue(m_pVars->GetItemText(r, 2))) {
            paExclaim(QStringLiteral(u"変数入力値をセットしてください。"));
            return;
        }
    // Set before the command is touched: it bars a second run and keeps ckUpdateFromOpe from
    // rebuilding the lists. The failure exit below has to clear it again.
    m_bExecuting = true;
    op->m_nFirst = m_nFirst;
    op->m_nLast = m_nLast;
    // A negative result means that the whole range was evaluated; otherwise it is the position,
    // from 1, of the record that failed. The loop below then shows results for the records before
    // it only.
    const int failed = op->ckEvalRange(m_nFirst, m_nLast);
    for (int p = m_nFirst; p <= m_nLast && (failed < 0 || p < failed); ++p) {
        const _CKParamExe& rec = op->m_params[size_t(p - 1)];
        const QString left = _kParseParamVarName(rec.ckGetName());
        if (rec.ckGetName().contains(u'='))
            if (const int row = _kFindListItem(m_pVars, left, 0); row >= 0)
                m_pVars->SetItemText(row, 2, plat::formatW(u"%g", rec.m_dNewVal / unitScale()));
    }
    if (failed >= 0) {
        const QString text = op->m_params[size_t(failed - 1)].ckGetName();
        _ZilMessageBoxEx(3013, MB_OK | MB_ICONEXCLAMATION, reinterpret_cast<const char16_t*>(text.utf16()));
        m_bExecuting = false;
        return;
    }
    // Gets one entry per record, 1 for an unchecked one: checks on, off, on give 0, 1, 0. In step
    // mode it stays empty and the range alone decides.
    op->m_aSkip.clear();
    if (!stepMode())
        for (int r = 0; r < n; ++r)
            op->m_aSkip.push_back(m_pParams->GetCheck(r) ? 0u : 1u);
    QPointer<CDlgOpPaExe> self(this);
    const int ok = op->ckExecute();
    // The command may have deleted the dialog while running. No member may be touched then, not
    // even m_bExecuting.
    if (!self) return;
    if (!ok) _ZilMessageBox(3014, MB_OK | MB_ICONEXCLAMATION);
    m_bExecuting = false;
}

// ---- data files

BOOL CDlgOpPaExe::ckReadDataFile(const QString& path) {
    CKOpParamExe* op = exe();
    if (!op) return FALSE;
    QString text;
    if (!muLoadTxtFile(path, text)) {
        paExclaim(QStringLiteral(u"指定ファイルがオープンできません！"));
        return FALSE;
    }
    // A text this short is refused without a message.
    if (text.size() < 2) return FALSE;
    const double unit = unitScale();
    for (const auto& [name, token] : _kParseParamDataText(text)) {
        PA_VD* var = _kFindParamVar(op->ckVars(), name);
        // Names the command does not know are passed over, so a file may hold more variables than
        // are needed. Variables missing from the file keep their values.
        if (!var) continue;
        // The file holds the values as the list shows them: lengths in input units.
        bool angle = false, borne = false;
        for (const _CKParamExe& r : op->m_params)
            if (r.ckGetName() == name) {
                borne = true;
                angle = paIsAngleKind(r.m_wKind);
                break;
            }
        const double v = _kParamDataValue(token);
        // With a unit of 1000, 2.5 for a length becomes 2500, while an angle or a variable borne
        // by no record stays 2.5. The list is not refreshed here; callers do that with
        // ckFillVarList.
        var->m_dValue = (borne && !angle) ? v * unit : v;
        var->m_bUnset = 0;
        var->m_bDerived = 1;
    }
    return TRUE;
}

// Gathers all rows before the file is touched, so a missing value leaves an earlier file as it
// was. The cell texts are written as shown, in input units and with the list's rounding, which is
// what ckReadDataFile expects. If no text results, it returns TRUE without making a file.
BOOL CDlgOpPaExe::ckWriteDataFile(const QString& path, BOOL oem) {
    if (!m_pVars) return FALSE;
    std::vector<std::pair<QString, QString>> rows;
    for (int r = 0; r < m_pVars->GetItemCount(); ++r) {
        const QString value = m_pVars->GetItemText(r, 2);
        if (paNoValue(value)) {
            paExclaim(QStringLiteral(u"変数入力値をセットしてください。"));
            return FALSE;
        }
        rows.emplace_back(m_pVars->GetItemText(r, 0), value);
    }
    const QString text = _kComposeParamDataText(rows);
    if (text.isEmpty()) return TRUE;
    if (!muSaveTxtFile(path, text, oem ? 1 : 0)) {
        paExclaim(QStringLiteral(u"指定ファイルがオープンできません！"));
        return FALSE;
    }
    return TRUE;
}

// The result tells whether the file was read, not whether the run that may follow succeeded. The
// list is refilled before the run, because ckExecute looks for missing values in its cells.
int CDlgOpPaExe::ckLoadDataFile(const QString& path, int execute) {
    if (!ckReadDataFile(path)) return 0;
    ckFillVarList(TRUE);
    if (execute) ckExecute();
    return 1;
}

void CDlgOpPaExe::onReadVars() {
    CKStyFileDialog dlg(1, u".csv", QString(), CKStyFileDialog::kOpenFlags,
                        QStringLiteral(u"ﾊﾟﾗﾒﾄﾘｯｸ･ﾃﾞｰﾀﾌｧｲﾙ(*.csv)|*.csv||"), this);
    dlg.m_ofn.title = QStringLiteral(u"ﾊﾟﾗﾒﾄﾘｯｸ･ﾃﾞｰﾀの読込");
    dlg.m_ofn.initialDir = Zilui_GetDataPath(0);
    if (dlg.DoModal() != IDOK) return;
    if (ckReadDataFile(dlg.GetPathName())) ckFillVarList(TRUE);
}

void CDlgOpPaExe::onWriteVars() {
    // The chooser that reports which of the two kinds was chosen.
    CKFileDialog dlg(
        0, u".csv", QString(), CKStyFileDialog::kSaveFlags,
        QStringLiteral(u"ﾊﾟﾗﾒﾄﾘｯｸ･ﾃﾞｰﾀﾌｧｲﾙ(*.csv)|*.csv|ﾊﾟﾗﾒﾄﾘｯｸ･ﾃﾞｰﾀﾌｧｲﾙ(Unicode)(*.csv)|*.csv||"));
    dlg.SetTitle(QStringLiteral(u"ﾊﾟﾗﾒﾄﾘｯｸ･ﾃﾞｰﾀの書出"));
    dlg.SetPathType(0);
    if (dlg.DoModal() != IDOK) return;
    // The second filter is the Unicode one; the other choice saves with the oem flag.
    ckWriteDataFile(dlg.GetPathName(), dlg.GetFilterIndex() == 2 ? FALSE : TRUE);
}

// ---- message handling

BOOL CDlgOpPaExe::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (!cmdUI && code == int(BN_CLICKED)) {
        switch (int(id)) {
        case IDC_EXECUTE:
            ckExecute();
            return TRUE;
        case IDC_UP:
            ckMoveSelected(-1);
            return TRUE;
        case IDC_DOWN:
            ckMoveSelected(1);
            return TRUE;
        case IDC_STEP:
            onStepMode();
            return TRUE;
        case IDC_READ:
            onReadVars();
            return TRUE;
        case IDC_WRITE:
            onWriteVars();
            return TRUE;
        default:
            break;
        }
    }
    if (!cmdUI && code == int(CBN_SELCHANGE) && (int(id) == IDC_FIRST || int(id) == IDC_LAST)) {
        // Posted rather than called, so that onRangeEnter runs after the box has finished its
        // selection and reads the new text.
        tvui::PostMessage(this, kRangeEnter, WPARAM(id), 0);
        return TRUE;
    }
    return CqnDialog::OnCmdMsg(id, code, cmdUI);
}

LRESULT CDlgOpPaExe::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kParamNotify) {
        onParamNotify(UINT(wParam), lParam);
        return 1;
    }
    if (message == kVarNotify) {
        // Column 2 is the input value; other notifications of the variable list are answered
        // without any action.
        if (UINT(wParam) == KELN_CHANGED && paColOf(lParam) == 2) onVarEdited(paRowOf(lParam));
        return 1;
    }
    if (message == kRangeEnter) {
        if (int(wParam) == IDC_FIRST || int(wParam) == IDC_LAST) onRangeEnter(int(wParam));
        return 0;
    }
    return CqnDialog::WindowProc(message, wParam, lParam);
}
