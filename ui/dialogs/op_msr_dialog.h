#pragma once
// CDlgOpMsr: the floating measurement window of the measure-reference command (dialog 6671):
// up to eight labelled values under a title and a caption, one of which the user chooses and
// hands back to the command. Until its window is built only the data the command fills is
// kept here: ckCreateFrame fails unless a modal-dialog handler stands in for the person at
// the window, and then every fill of values is offered to that handler (template 6671) once
// the events in hand have run; the handler may select a value (ckSetMode) and answer IDOK to
// choose it.

#include "platform/win_types.h"

#include <QObject>
#include <QString>

#include <array>

class QWidget;

// The command the window reports to.
class CDlgOpMsrClient {
public:
    virtual ~CDlgOpMsrClient() = default;
    // The user chose a value (ready 1); text empty: the value alone.
    virtual void ckSetMeasureResult(int ready, double value, const QString& text) = 0;
    // The values are angles (shown normalised to 0-360).
    virtual BOOL ckIsAngleValues() const = 0;
};

class CDlgOpMsr : public QObject {
public:
    static constexpr UINT kTemplateId = 6671;
    static constexpr int kMaxValues = 8;

    CDlgOpMsr() = default;
    ~CDlgOpMsr() override;

    void ckSetClient(CDlgOpMsrClient* client) { m_pClient = client; }
    // The window on the main frame: FALSE while the window is not built (no modal-dialog
    // handler installed).
    BOOL ckCreateFrame(QWidget* mainFrame);
    BOOL ckHasFrame() const { return m_bFrame; }
    void ckShow(BOOL show);
    BOOL ckIsShown() const { return m_bShown; }
    // Destroys the frame.
    void ckClose();
    // n fields (0-8) in mode 0-3: modes 1 and 3 show the scale and the annotation value,
    // modes 1 and 2 put "注記用" before the title.
    void ckSetFieldCount(int n, int mode);
    // Title (null keeps it), caption and n labels.
    void ckSetLabels(const QString* title, const QString& caption, int n, const QString* labels);
    // n values; the window offers them.
    void ckSetValues(int n, const double* values);
    // Selects value button index (flag non-zero) or clears the selection.
    void ckSetMode(int index, int flag);
    // Shows the stored values again (after a unit change).
    void ckShowStored();

    // ---- what the window holds ----
    int ckGetFieldCount() const { return m_nFields; }
    int ckGetMode() const { return m_nMode; }
    // The title with the annotation prefix of modes 1 and 2.
    QString ckGetTitle() const;
    const QString& ckGetCaption() const { return m_strCaption; }
    const QString& ckGetLabel(int i) const { return m_aLabel[size_t(clampIndex(i))]; }
    // The value as shown: angles normalised to [0, 360).
    double ckGetValue(int i) const;
    int ckGetSelected() const { return m_nSelected; }
    // The handler's answer to the last offer (0 while none was made).
    int ckGetLastAnswer() const { return m_nLastAnswer; }

private:
    static int clampIndex(int i) { return i < 0 ? 0 : (i >= kMaxValues ? kMaxValues - 1 : i); }
    // Offers the values to the standing-in handler; IDOK chooses the selected one.
    void ckOffer();

    CDlgOpMsrClient* m_pClient = nullptr;
    BOOL m_bFrame = 0;
    BOOL m_bShown = 0;
    BOOL m_bOfferPending = 0;
    int m_nFields = 0;
    int m_nMode = 0;
    int m_nSelected = -1;
    int m_nLastAnswer = 0;
    QString m_strTitle;
    QString m_strCaption;
    std::array<QString, kMaxValues> m_aLabel{};
    std::array<double, kMaxValues> m_adValue{};
};
