#include "ui/frame/key_accel.h"

#include "ui/frame/key_vk.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <set>

namespace {

constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;

// Sends a command to a window of ours as a menu or key command does.
void sendCommand(QWidget* window, UINT id) {
    if (CKWnd* wnd = CKWnd::FromWidget(window)) wnd->OnCommand(id, 0, nullptr);
}

} // namespace

CqnAccelTable::CqnAccelTable(const ACCEL* entries, int count) {
    if (entries && count > 0) m_entries.assign(entries, entries + count);
}

CqnAccelTable::~CqnAccelTable() { Detach(); }

UINT CqnAccelTable::FindCommand(BYTE flags, WORD key) const {
    for (const ACCEL& a : m_entries) {
        if (a.key == key && (a.fVirt & kModifierBits) == (flags & kModifierBits) &&
            (a.fVirt & FVIRTKEY) == (flags & FVIRTKEY))
            return a.cmd;
    }
    return 0;
}

void CqnAccelTable::Attach(QWidget* window) {
    Detach();
    if (!window) return;
    m_window = window;
    std::set<int> taken;
    for (const ACCEL& a : m_entries) {
        const QKeyCombination combo = tvui::accelToKeyCombination(a.fVirt, a.key);
        if (combo.key() == Qt::Key(0)) continue;
        // Two shortcuts on one key would both be ambiguous; the first entry wins, as the
        // system's table look-up does.
        if (!taken.insert(combo.toCombined()).second) continue;
        auto* action = new QAction(window);
        action->setShortcut(QKeySequence(combo));
        action->setShortcutContext(Qt::WindowShortcut);
        tvui::SetDlgCtrlID(action, a.cmd);
        const UINT id = a.cmd;
        QObject::connect(action, &QAction::triggered, window, [window, id] { sendCommand(window, id); });
        window->addAction(action);
        m_actions.append(action);
    }
}

void CqnAccelTable::Detach() {
    for (const QPointer<QAction>& action : m_actions) delete action.data();
    m_actions.clear();
    m_window = nullptr;
}

QList<QAction*> CqnAccelTable::Actions() const {
    QList<QAction*> out;
    for (const QPointer<QAction>& action : m_actions) {
        if (action) out.append(action.data());
    }
    return out;
}

namespace tvui {

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count < 1) return nullptr;
    return new CqnAccelTable(entries, count);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!table) return FALSE;
    delete table;
    return TRUE;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int capacity) {
    if (!table) return 0;
    const int size = int(table->Entries().size());
    if (!out) return size;
    const int n = std::min(size, std::max(capacity, 0));
    std::copy_n(table->Entries().begin(), n, out);
    return n;
}

BOOL TranslateAccelerator(QWidget* window, HACCEL table, const QKeyEvent* event) {
    if (!table || !event || event->type() != QEvent::KeyPress) return FALSE;
    BYTE flags = 0;
    WORD key = 0;
    if (!keyEventToAccel(event, flags, key)) return FALSE;
    const UINT id = table->FindCommand(flags, key);
    if (id == 0) return FALSE;
    sendCommand(window, id);
    return TRUE;
}

} // namespace tvui
