/*
 * Fills a display page with facts about the current drawing. ckUpdatePage copies the path, the
 * entity count and the file attributes into members, and DoDataExchange carries them between
 * members and controls. The values are fetched again at each update, so the page holds nothing
 * that would need saving.
 */
#include "cmd/pages/prop_pg_doc.h"

#include "cmd/app/doc.h"
#include "cmd/ops/core/operate.h"
#include "db/core/base.h"
#include "db/core/head_rec.h"
#include "ui/kit/ctrl_id.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CKPropPgDoc::CKPropPgDoc() : CKPropPage(6001, 0) {}

void CKPropPgDoc::BuildTemplate() {
    SetCaption(QStringLiteral(u"図面"));
    ckSetTemplateSize(202, 76);
    auto* grid = new QGridLayout(this);
    auto* fileLabel = new QLabel(QStringLiteral(u"ﾌｧｲﾙ名："), this);
    auto* file = new QLabel(QStringLiteral(u"フルパス名"), this);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tvui::SetDlgCtrlID(file, IDC_FILE);
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(file, 0, 1, 1, 3);
    const struct {
        int id;
        const char16_t* label;
        int row, col;
    } fields[] = {{IDC_COUNT, u"要素数：", 1, 0},      {IDC_CREATED, u"作成日：", 2, 0},
                  {IDC_UPDATED, u"更新日：", 2, 2},    {IDC_NAME, u"図面 (&D)：", 3, 0},
                  {IDC_PROJECT, u"ﾌﾟﾛｼﾞｪｸﾄ (&P)：", 4, 0}, {IDC_COMMENT, u"ｺﾒﾝﾄ (&C)：", 5, 0}};
    // The two dates share row 2, at columns 0 and 2, while name, project and comment each stretch
    // over columns 1 to 3.
    for (const auto& f : fields) {
        auto* label = new QLabel(QString::fromUtf16(f.label), this);
        auto* edit = new QLineEdit(this);
        // The page shows the drawing's data; nothing typed here would be kept.
        edit->setReadOnly(true);
        tvui::SetDlgCtrlID(edit, f.id);
        label->setBuddy(edit);
        const bool wide = f.id == IDC_NAME || f.id == IDC_PROJECT || f.id == IDC_COMMENT;
        grid->addWidget(label, f.row, f.col);
        grid->addWidget(edit, f.row, f.col + 1, 1, wide ? 3 : 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
}

void CKPropPgDoc::DoDataExchange(CDataExchange* pDX) {
    CKPropPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE, m_strFile);
    DDX_Text(pDX, IDC_COUNT, m_nEntCount);
    DDX_Text(pDX, IDC_CREATED, m_strCreated);
    DDX_Text(pDX, IDC_UPDATED, m_strUpdated);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDX_Text(pDX, IDC_PROJECT, m_strProject);
    DDX_Text(pDX, IDC_COMMENT, m_strComment);
}

BOOL CKPropPgDoc::OnInitDialog() {
    CKPropPage::OnInitDialog();
    return TRUE;
}

// The part above the last four digits is the year since 1900. 1240315 gives 124, so "2024/ 3/15".
// 50607 gives 5, which is below 50, so 1000000 is added and the result is "2005/ 6/ 7". Month and
// day are not checked: 0 becomes "2000/ 0/ 0".
QString CKPropPgDoc::ckDateText(int32_t date) {
    int64_t d = date;
    if (d / 10000 < 50) d += 1000000;
    return QString::asprintf("%4d/%2d/%2d", int(d / 10000 + 1900), int(d % 10000 / 100), int(d % 100));
}

void CKPropPgDoc::ckUpdatePage(int mode) {
    // Without an operation the page keeps what it shows.
    if (!m_pOpe) return;
    m_strFile = m_pDoc ? m_pDoc->GetPathName() : QString();
    CZlBase* base = m_pOpe->ckGetBase();
    m_nEntCount = base ? base->ckGetEntCn() : 0;
    if (base) {
        const CZlFileAtt& att = base->theZlFileAtt();
        m_strCreated = ckDateText(att.m_iCreated);
        m_strUpdated = ckDateText(att.m_iUpdated);
        m_strName = QString::fromUtf16(att.m_szName);
        m_strProject = QString::fromUtf16(att.m_szProject);
        m_strComment = QString::fromUtf16(att.m_szComment);
    } else {
        // Without a base the texts are emptied, so those of an earlier drawing do not stay on the
        // page beside a count of 0.
        m_strCreated.clear();
        m_strUpdated.clear();
        m_strName.clear();
        m_strProject.clear();
        m_strComment.clear();
    }
    ckExchange(mode < 0 ? mode : 0, 0);
}
