#include "ui/kit/list_head_sort.h"

#include "db/draw/kui.h"
#include "platform/numfmt.h"
#include "ui/kit/edit_list.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

bool _kIsNumberText(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return false;
    return true;
}

int kCompareCellTexts(const QString& a, const QString& b) {
    // A total order: numbers by value (equal values by their texts) before every other text,
    // texts code unit by code unit.
    bool okA = false, okB = false;
    const double x = _kIsNumberText(a) ? plat::parseDouble(a, &okA) : 0.0;
    const double y = _kIsNumberText(b) ? plat::parseDouble(b, &okB) : 0.0;
    okA = okA && std::isfinite(x);
    okB = okB && std::isfinite(y);
    if (okA != okB) return okA ? -1 : 1;
    if (okA && x != y) return x < y ? -1 : 1;
    return QString::compare(a, b, Qt::CaseSensitive);
}

void kSortListRows(CListCtrl& list, int col, bool ascending) {
    const int n = list.GetItemCount();
    const int cols = std::max(1, list.GetHeaderCount());
    if (n < 2 || col < 0 || col >= cols) return;
    std::vector<QStringList> texts(static_cast<size_t>(n));
    std::vector<uintptr_t> data(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < cols; ++c) texts[size_t(r)] << list.GetItemText(r, c);
        data[size_t(r)] = list.GetItemData(r);
    }
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int k = kCompareCellTexts(texts[size_t(a)][col], texts[size_t(b)][col]);
        return ascending ? k < 0 : k > 0;
    });
    for (int r = 0; r < n; ++r) {
        const int from = order[size_t(r)];
        for (int c = 0; c < cols; ++c) list.SetItemText(r, c, texts[size_t(from)][c]);
        list.SetItemData(r, data[size_t(from)]);
        list.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    list.update();
}

double _kRoundS(double value) {
    bool ok = false;
    const double v = plat::parseDouble(QString::number(value, 'f', std::clamp(CKUi::sm_nDecS, 0, 15)), &ok);
    return ok && std::isfinite(v) ? v : value;
}

QString kFormatSValue(double value) {
    const QString g = plat::formatW(u"%g", value);
    const qsizetype dot = g.indexOf(u'.');
    const int dec = CKUi::sm_nDecS;
    if (dot < 0 || g.size() - dot - 1 == dec) return g;
    return QString::number(value, 'f', std::clamp(int(dot) + dec, 0, 30));
}

CButtonHead::CButtonHead(CListCtrl* list, std::function<void(int)> onClick)
    : QObject(list), m_pList(list), m_onClick(std::move(onClick)) {
    if (m_pList) m_pList->installEventFilter(this);
}

bool CButtonHead::eventFilter(QObject* watched, QEvent* event) {
    if (m_bInside || watched != m_pList || event->type() != QEvent::MouseButtonRelease) return false;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() != Qt::LeftButton || e->position().y() >= m_pList->HeaderHeight()) return false;
    const int x = int(e->position().x());
    // The list handles the release first; the sort follows.
    m_bInside = true;
    QCoreApplication::sendEvent(m_pList, event);
    m_bInside = false;
    // From the first column's left edge, so a list scrolled sideways names the column shown.
    const int col = m_pList->ColumnAt(x);
    if (col >= 0 && m_onClick) m_onClick(col);
    return true;
}
