#include "ui/dialogs/sel_line_dialog.h"

#include "platform/dialogs.h"
#include "ui/kit/kit_modal.h"
#include "ui/kit/win_msg.h"

CPdlgSelLine::CPdlgSelLine(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("線種設定"));
    m_abTypes.fill(1);
}

CPdlgSelLine::~CPdlgSelLine() = default;

void CPdlgSelLine::SetData(UINT helpId, const BYTE* types) {
    m_nHelpID = helpId;
    if (types)
        for (int i = 0; i < kTypes; ++i)
            m_abTypes[size_t(i)] = types[i] ? 1 : 0;
}

void CPdlgSelLine::GetData(BYTE* types) const {
    if (!types) return;
    for (int i = 0; i < kTypes; ++i)
        types[i] = m_abTypes[size_t(i)];
}

bool CPdlgSelLine::IsTypeOn(int type) const {
    return type >= 1 && type <= kTypes && m_abTypes[size_t(type - 1)] != 0;
}

void CPdlgSelLine::SetTypeOn(int type, bool on) {
    if (type >= 1 && type <= kTypes) m_abTypes[size_t(type - 1)] = on ? 1 : 0;
}

int CPdlgSelLine::DoModal() {
    // The dialog's page is not built yet: nobody can choose the line types here.
    if (!plat::hasModalDialogHandler()) return IDCANCEL;
    return tvui::execModal(this, 0, [this](int button) { done(button); });
}
