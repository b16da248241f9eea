#pragma once
// CDlgZorpSolid: the "3D 作成" dialog (template 6667): writes the drawing's lines, circles and
// arcs (all, or the selected ones) as an IGES file in the program's private temporary folder
// and starts the outside solid modeller with it. The modeller is the program "PrzmRun" in the
// folder the settings name ("INSTALL"); without it nothing is written.

#include "platform/win_types.h"
#include "ui/kit/qn_dialog.h"

#include <QDateTime>
#include <QString>

#include <functional>

class CZlBase;

class CDlgZorpSolid : public CqnDialog {
public:
    static constexpr UINT IDD = 6667;
    enum : int { IDC_ALL = 7052, IDC_SELECTED = 7053, IDC_PROGRESS = 7054, IDC_STATUS = 7055 };
    static constexpr const char* kProgram = "PrzmRun";

    explicit CDlgZorpSolid(QWidget* parent = nullptr);

    // The drawing written (set before DoModal).
    CZlBase* m_pBase = nullptr;
    // 0 all entities, 1 the selected ones.
    int m_nTarget = 0;
    QString m_strStatus;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // 実行: exports and closes; a press while an export runs is ignored.
    void OnOK() override;
    // During an export: asks it to stop; else closes.
    void OnCancel() override;

    // Writes the file and starts the modeller: the IGES result (0 started).
    int ckExport();
    // The output file: "temp.zig" in the private temporary folder.
    static QString ckOutputPath();
    int ckGetState() const { return m_nState; }

    // The clock stamped into files (tests set a fixed one; null: the local time).
    static std::function<QDateTime()> s_clock;
    // How the modeller is started (tests record it; null: a detached process).
    static std::function<bool(const QString& program, const QStringList& args)> s_starter;

protected:
    void BuildTemplate() override;

private:
    void setStatus(const QString& text);
    int m_nState = 0;
};
