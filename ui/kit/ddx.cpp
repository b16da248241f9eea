#include "ui/kit/ddx.h"

#include "ui/kit/combo_ctrl.h"
#include "ui/kit/ctrl_id.h"
#include "ui/kit/kit_wnd.h"
#include "ui/kit/qn_edit.h"
#include "ui/kit/qn_edit_ml.h"
#include "ui/kit/win_msg.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = id;
    m_bEditLastControl = false;
    return tvui::GetDlgItem(m_pDlgWnd, id);
}

QWidget* CDataExchange::PrepareEditCtrl(int id) {
    QWidget* control = PrepareCtrl(id);
    m_bEditLastControl = true;
    return control;
}

void CDataExchange::Fail() {
    if (IsSaving() && m_idLastControl != 0) {
        if (QWidget* control = tvui::GetDlgItem(m_pDlgWnd, m_idLastControl)) {
            if (m_bEditLastControl) {
                control->setFocus(Qt::OtherFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
            } else if (control->isEnabled()) {
                control->setFocus(Qt::OtherFocusReason);
            }
        }
    }
    throw CUserException();
}

namespace tvui {
namespace {

// Loads a text only when it differs, so that controls showing the same text keep their state
// (a validated edit its modify flag), as the framework's loads do.
void loadText(QWidget* control, const QString& text) {
    if (GetCtrlText(control) != text) SetCtrlText(control, text);
}

// The radio buttons of the group that starts at first (see DDX_Radio).
QList<QAbstractButton*> radioGroup(QWidget* dialog, QWidget* first) {
    QList<QAbstractButton*> group;
    auto* head = qobject_cast<QRadioButton*>(first);
    if (!head) return group;
    const QList<QWidget*> items = GetDlgItems(dialog);
    for (qsizetype i = items.indexOf(first); i >= 0 && i < items.size(); ++i) {
        auto* radio = qobject_cast<QRadioButton*>(items[i]);
        if (!radio || radio->parentWidget() != head->parentWidget() || radio->group() != head->group()) break;
        group.append(radio);
    }
    return group;
}

// The first row of the list whose text starts with (prefix) or equals the text, ignoring
// case; -1 when none.
int findListRow(const QListWidget* list, const QString& text, bool prefix) {
    for (int row = 0; row < list->count(); ++row) {
        const QString entry = list->item(row)->text();
        const bool match = prefix ? entry.startsWith(text, Qt::CaseInsensitive)
                                  : entry.compare(text, Qt::CaseInsensitive) == 0;
        if (match) return row;
    }
    return -1;
}

void exchangeLBString(CDataExchange* pDX, int id, QString& value, bool exact) {
    auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
    if (!list) return;
    if (pDX->IsSaving()) {
        const int row = ListBoxGetCurSel(list);
        value = row >= 0 ? list->item(row)->text() : QString();
    } else if (const int row = findListRow(list, value, !exact); row >= 0) {
        ListBoxSetCurSel(list, row);
    }
}

void exchangeCBString(CDataExchange* pDX, int id, QString& value, bool exact) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo) return;
    if (pDX->IsSaving()) {
        value = combo->currentText();
        return;
    }
    const int index = combo->findText(value, exact ? Qt::MatchFixedString : Qt::MatchStartsWith);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        loadText(combo, value); // a drop-down list has no edit text to set
}

// The selected index of a list or combo box of class Box.
template <class Box>
void exchangeIndex(CDataExchange* pDX, int id, int& index, int (*get)(QWidget*), int (*set)(QWidget*, int)) {
    QWidget* control = pDX->PrepareCtrl(id);
    if (!qobject_cast<Box*>(control)) return;
    if (pDX->IsSaving())
        index = get(control);
    else
        set(control, index);
}

} // namespace

QString GetCtrlText(const QWidget* control) {
    if (!control) return QString();
    if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
    if (auto* b = qobject_cast<const QAbstractButton*>(control)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
    if (auto* m = dynamic_cast<const CqnEditML*>(control)) return m->GetWindowText();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(control)) return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(control)) return t->toPlainText();
    return control->windowTitle();
}

void SetCtrlText(QWidget* control, const QString& text) {
    if (!control) return;
    if (auto* q = dynamic_cast<CqnEdit*>(control)) q->SetWindowText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(control)) e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (c->isEditable()) c->setEditText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(control)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(control)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(control)) g->setTitle(text);
    else if (auto* m = dynamic_cast<CqnEditML*>(control)) m->SetWindowText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) p->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(control)) t->setPlainText(text);
    else control->setWindowTitle(text);
}

void DDX_Text(CDataExchange* pDX, int id, QString& value) {
    QWidget* control = pDX->PrepareEditCtrl(id);
    if (!control) return;
    if (pDX->IsSaving())
        value = GetCtrlText(control);
    else
        loadText(control, value);
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    QWidget* control = pDX->PrepareCtrl(id);
    if (!control) return;
    if (pDX->IsSaving()) {
        value = int(SendMessage(control, BM_GETCHECK));
    } else {
        if (value < BST_UNCHECKED || value > BST_INDETERMINATE) value = BST_UNCHECKED;
        SendMessage(control, BM_SETCHECK, WPARAM(value));
    }
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    const QList<QAbstractButton*> group = radioGroup(pDX->m_pDlgWnd, pDX->PrepareCtrl(id));
    if (group.isEmpty()) return;
    if (pDX->IsSaving()) {
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) {
                value = int(i);
                break;
            }
        return;
    }
    for (qsizetype i = 0; i < group.size(); ++i) {
        QAbstractButton* radio = group[i];
        // Exclusive radio buttons cannot be unchecked one by one.
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        radio->setChecked(i == value);
        radio->setAutoExclusive(exclusive);
    }
}

void DDX_LBString(CDataExchange* pDX, int id, QString& value) { exchangeLBString(pDX, id, value, false); }
void DDX_LBStringExact(CDataExchange* pDX, int id, QString& value) { exchangeLBString(pDX, id, value, true); }
void DDX_CBString(CDataExchange* pDX, int id, QString& value) { exchangeCBString(pDX, id, value, false); }
void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value) { exchangeCBString(pDX, id, value, true); }

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    exchangeIndex<QListWidget>(pDX, id, index, ListBoxGetCurSel, ListBoxSetCurSel);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    exchangeIndex<QComboBox>(pDX, id, index, ComboBoxGetCurSel, ComboBoxSetCurSel);
}

void DDX_Scroll(CDataExchange* pDX, int id, int& value) {
    auto* slider = qobject_cast<QAbstractSlider*>(pDX->PrepareCtrl(id));
    if (!slider) return;
    if (pDX->IsSaving())
        value = slider->value();
    else
        slider->setValue(value);
}

int ListBoxGetCurSel(QWidget* control) {
    auto* list = qobject_cast<QListWidget*>(control);
    if (!list) return -1;
    const int row = list->currentRow();
    return (row >= 0 && list->item(row)->isSelected()) ? row : -1;
}

int ListBoxSetCurSel(QWidget* control, int index) {
    auto* list = qobject_cast<QListWidget*>(control);
    if (!list) return -1;
    if (index < 0 || index >= list->count()) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return -1;
    }
    list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    return index;
}

int ComboBoxGetCurSel(QWidget* control) {
    // A kit combo answers CB_GETCURSEL in its own terms (a font combo in font-table indexes).
    if (auto* kit = dynamic_cast<CKComboCtrl*>(control)) return kit->GetCurSel();
    auto* combo = qobject_cast<QComboBox*>(control);
    return combo ? combo->currentIndex() : -1;
}

int ComboBoxSetCurSel(QWidget* control, int index) {
    if (auto* kit = dynamic_cast<CKComboCtrl*>(control)) return kit->SetCurSel(index);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo) return -1;
    if (index < 0 || index >= combo->count()) {
        combo->setCurrentIndex(-1);
        return -1;
    }
    combo->setCurrentIndex(index);
    return index;
}

} // namespace tvui
