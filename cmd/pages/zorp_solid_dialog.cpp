/*
 * Lays out a dialog that writes a drawing's entities to an exchange file and hands that file to an
 * external program. OK takes the radio choice into m_nTarget and runs ckExport inside its own
 * handler, not in a thread. The export dispatches window events between entities, which is how
 * Cancel can arrive in the middle of it. m_nState links the handlers: 0 idle, 1 exporting, 2 stop
 * requested. The caller has to set m_pBase before the run.
 */
#include "cmd/pages/zorp_solid_dialog.h"

#include "cmd/app/app.h"
#include "cmd/pages/iges_writer.h"
#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/int_array.h"
#include "platform/event_pump.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/ddx.h"
#include "ui/kit/dlu_rect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>
#include <vector>

std::function<QDateTime()> CDlgZorpSolid::s_clock;
std::function<bool(const QString&, const QStringList&)> CDlgZorpSolid::s_starter;

namespace {

void zorpMessage(const QString& text) {
    plat::messageBox(text, MB_OK);
}

} // namespace

CDlgZorpSolid::CDlgZorpSolid(QWidget* parent) : CqnDialog(IDD, parent) {}

void CDlgZorpSolid::BuildTemplate() {
    setWindowTitle(QStringLiteral(u"3D 作成"));
    // Every rectangle below goes through this one map, made from the dialog's font, and so does
    // the fixed size at the end; mixing in plain pixel values would break the layout under another
    // font.
    const tvui::DluMap d(font());
    auto* label = new QLabel(QStringLiteral(u"ステータス"), this);
    label->setGeometry(d.rect(7, 7, 39, 9));
    auto* status = new QLabel(this);
    tvui::SetDlgCtrlID(status, IDC_STATUS);
    status->setGeometry(d.rect(13, 19, 134, 12));
    auto* progress = new QProgressBar(this);
    progress->setTextVisible(false);
    tvui::SetDlgCtrlID(progress, IDC_PROGRESS);
    progress->setGeometry(d.rect(13, 37, 134, 10));
    auto* group = new QGroupBox(QStringLiteral(u"対象要素"), this);
    group->setGeometry(d.rect(13, 53, 134, 31));
    auto* all = new QRadioButton(QStringLiteral(u"全要素(&A)"), this);
    tvui::SetDlgCtrlID(all, IDC_ALL);
    all->setGeometry(d.rect(22, 67, 50, 10));
    auto* sel = new QRadioButton(QStringLiteral(u"選択要素(&S)"), this);
    tvui::SetDlgCtrlID(sel, IDC_SELECTED);
    sel->setGeometry(d.rect(81, 66, 62, 11));
    for (auto [id, text, x] : {std::tuple{int(IDOK), u"実行", 28}, std::tuple{int(IDCANCEL), u"ｷｬﾝｾﾙ", 84}}) {
        auto* b = new QPushButton(QString::fromUtf16(text), this);
        b->setDefault(id == IDOK);
        // Push buttons in a QDialog are auto-default unless told otherwise, so a focused Cancel
        // would take the Enter key. With this off, Enter goes to 実行.
        b->setAutoDefault(false);
        tvui::SetDlgCtrlID(b, id);
        b->setGeometry(d.rect(x, 95, 50, 14));
    }
    setFixedSize(d.rect(0, 0, 161, 125).size());
}

BOOL CDlgZorpSolid::OnInitDialog() {
    // Set before the base call, so that a transfer to the controls made there already shows this
    // text.
    m_strStatus = QStringLiteral(u"対象要素を選んで実行してください");
    return CqnDialog::OnInitDialog();
}

void CDlgZorpSolid::DoDataExchange(CDataExchange* pDX) {
    CqnDialog::DoDataExchange(pDX);
    auto* all = qobject_cast<QRadioButton*>(GetDlgItem(IDC_ALL));
    auto* sel = qobject_cast<QRadioButton*>(GetDlgItem(IDC_SELECTED));
    if (pDX->IsSaving()) {
        // Anything but a checked 選択要素 counts as 0, so a missing or unchecked button means all
        // entities.
        m_nTarget = (sel && sel->isChecked()) ? 1 : 0;
    } else {
        if (all) all->setChecked(m_nTarget == 0);
        if (sel) sel->setChecked(m_nTarget == 1);
        if (auto* s = qobject_cast<QLabel*>(GetDlgItem(IDC_STATUS))) s->setText(m_strStatus);
    }
}

void CDlgZorpSolid::setStatus(const QString& text) {
    // The text is kept in the member as well as in the label; otherwise a later transfer to the
    // controls would bring back the old status.
    m_strStatus = text;
    if (auto* s = qobject_cast<QLabel*>(GetDlgItem(IDC_STATUS))) {
        s->setText(text);
        // setText only schedules a paint, and the export keeps the event loop waiting, so the
        // label is painted at once.
        s->repaint();
    }
}

QString CDlgZorpSolid::ckOutputPath() {
    const QString dir = plat::privateTempDir();
    // An empty string means that there is no private folder; ckExport tests for it before any
    // writing.
    return dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("temp.zig"));
}

void CDlgZorpSolid::OnOK() {
    // A second press while the export dispatches events is ignored.
    if (m_nState != 0) return;
    // The radio choice has to be in m_nTarget before ckExport reads it. The dialog then closes
    // with IDOK whatever the export returned, a stop or an error included.
    UpdateData(TRUE);
    QPointer<CDlgZorpSolid> self(this);
    ckExport();
    if (self) EndDialog(IDOK);
}

void CDlgZorpSolid::OnCancel() {
    if (m_nState == 1) {
        // Only a request: the progress callback in ckExport sees the 2 and ends the write. The
        // dialog stays open until the export has returned to OnOK, and further presses in state 2
        // do nothing.
        m_nState = 2;
        return;
    }
    if (m_nState == 0) EndDialog(IDCANCEL);
}

int CDlgZorpSolid::ckExport() {
    m_nState = 1;
    struct Idle {
        int& state;
        ~Idle() { state = 0; }
    } idle{m_nState};
    // The modeller: an executable program in its folder, started without a shell.
    const QString folder = CZilApp::ckGetSNPath();
    // An empty setting must stay an empty program name. QDir takes an empty path for the current
    // directory, so the program would otherwise be looked for there.
    const QString program = folder.isEmpty()
                                ? QString()
                                : QDir(plat::fromWindowsPath(folder)).filePath(QString::fromLatin1(kProgram));
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile() || !info.isExecutable()) {
        zorpMessage(QStringLiteral(
            u"実行環境が正しくありません。\n必要なアプリケーションをインストールしてください。"));
        return CKIgesWriter::kError;
    }
    const QString out = ckOutputPath();
    if (out.isEmpty()) {
        zorpMessage(QStringLiteral(u"テンポラリファイルパスを取得できませんでした"));
        return CKIgesWriter::kError;
    }
    // Starting from kError makes a missing drawing, a missing group and a run on selected entities
    // with nothing selected all end in the general error message below.
    int result = CKIgesWriter::kError;
    CZlEntGrp* grp = m_pBase ? m_pBase->thisEntGrp() : nullptr;
    if (grp) {
        std::vector<int> indexes;
        bool listed = true;
        if (m_nTarget == 1) {
            CKIntAr sel;
            if (m_pBase->ckGetSelCn() <= 0 || grp->ckSortGetSelAr(sel) <= 0) listed = false;
            for (int i = 0; listed && i < sel.ckGetCn(); ++i)
                indexes.push_back(sel[i]);
        }
        const int n = m_nTarget == 1 ? int(indexes.size()) : grp->ckGetEntCn();
        if (listed) {
            auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(IDC_PROGRESS));
            // A QProgressBar with the range 0 to 0 shows its busy animation, so an empty drawing
            // gets 0 to 1 instead.
            if (progress) progress->setRange(0, std::max(1, n));
            setStatus(QStringLiteral(u"ファイル編集中です"));
            const QDateTime now = s_clock ? s_clock() : QDateTime::currentDateTime();
            CKIgesWriter writer(out, out + QStringLiteral("__WK__"), QFile::encodeName(out), now);
            QElapsedTimer pump;
            pump.start();
            QPointer<CDlgZorpSolid> self(this);
            result = writer.ckWrite(
                n,
                [&](int i) -> CZlEnt* {
                    // The writer counts positions, not entity indexes. With entities 3, 8 and 12
                    // selected, n is 3 and position 1 gives entity 8; for all entities the two are
                    // the same.
                    const int at = m_nTarget == 1 ? indexes[size_t(i)] : i;
                    return grp->ckGetEntAt(at);
                },
                [&](int i) {
                    // The state is tested before and after the event dispatch: a Cancel handled in
                    // the dispatch then stops the write at this entity and not one later.
                    if (!self || m_nState == 2) return false;
                    // The events in hand about every 30 ms: Cancel works, the work goes on.
                    if (pump.elapsed() >= 30) {
                        if (progress) progress->setValue(i);
                        plat::dispatchPendingEvents();
                        pump.restart();
                    }
                    return self && m_nState != 2;
                });
            if (!self) return CKIgesWriter::kStopped;
            // The callback moves the bar only on its timed turns, so a short export may not have
            // moved it at all; here it is filled whatever the result.
            if (progress) progress->setValue(n);
        }
    }
    if (result == CKIgesWriter::kError)
        zorpMessage(QStringLiteral(u"ファイル編集中にエラーが発生しました。"));
    if (result == CKIgesWriter::kNothing) zorpMessage(QStringLiteral(u"解析可能な要素が存在しません。"));
    // A stopped export leaves here without a message; kError and kNothing have already shown
    // theirs.
    if (result != CKIgesWriter::kOk) return result;
    setStatus(QStringLiteral(u"Prism Worksを起動します。"));
    // The path is passed as an argument of its own, so spaces in it need no quoting.
    const QStringList args{out};
    if (s_starter)
        s_starter(program, args);
    else
        QProcess::startDetached(program, args);
    return CKIgesWriter::kOk;
}
