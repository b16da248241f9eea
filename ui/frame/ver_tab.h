#pragma once
// A window whose tabs stand in a vertical strip along its left or right edge, beside the
// client area (kept free through the contents margins). Coloured tabs with vertical text, two
// scroll buttons when not all tabs fit, hot tracking, tool tips, dragging a tab onto another,
// right click and wheel; the owner hears of them through one notification.

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class CkExVerTabCtrl : public QWidget {
public:
    static constexpr int kScrollUp = 1001, kScrollDown = 1002;
    // Notification codes: 0 menu (index), 1 current tab changed by the user, 2 tab dragged
    // (from in the low word, to in the high word; non-zero answer = the owner moved them).
    enum { NotifyMenu = 0, NotifyChanged = 1, NotifySwap = 2 };
    using Notify = std::function<long(int code, long param)>;

    explicit CkExVerTabCtrl(QWidget* parent = nullptr);
    ~CkExVerTabCtrl() override;

    void SetNotify(Notify fn) { m_notify = std::move(fn); }

    // colour: 0x00BBGGRR, or -1 for the default tab colour. Returns the position.
    int InsertItem(int pos, const QString& text, int64_t colour = -1);
    bool DeleteItem(int index);
    int DeleteAllItems();
    int GetItemCount() const { return int(m_tabs.size()); }
    bool GetItem(int index, QString* text, int64_t* colour) const;
    bool SetItemText(int index, const QString& text);
    bool SetItemColor(int index, int64_t colour);
    uint32_t GetItemData(int index) const;
    void SetItemData(int index, uint32_t data);
    QRect GetItemRect(int index) const;
    QString GetDisplayText(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void SetAlignment(int align);
    int GetAlignment() const { return m_align; }
    void SetItemWidthRange(int minimum, int maximum);
    void GetItemWidthRange(int* minimum, int* maximum) const;
    int GetItemHeight() const { return m_stripWidth; }
    void SetItemHeight(int width);
    QSize GetMinSize() const { return QSize(m_stripWidth + 2, m_minLen + 39); }
    QRect GetInnerRect() const;
    // The border style: a band of the border width on the top, bottom and far side.
    void SetBorder(bool on);
    // The strip's background; an invalid colour restores the normal one.
    void SetBackColor(const QColor& colour);
    // When set, the layout puts every child widget over the whole client area.
    void SetResizeChildren(bool on);
    int FirstVisible() const { return m_first; }
    int LastVisible() const { return m_last; }

    virtual int HitTest(const QPoint& local) const;
    virtual void RecalcLayout();
    virtual void ScrollTab(bool up);
    virtual void ScrollTabTo(int index, bool redraw);

protected:
    virtual void OnTabItemMenu(int index);
    virtual void OnActiveTabItemChanged();
    virtual void OnGroupItemSwaped(int from, int to);
    virtual void DrawItem(QPainter& p, int index);
    virtual void DrawScrollBtn(QPainter& p);

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    struct Tab {
        bool used = true;
        QString text, display;
        int64_t colour = -1;
        uint32_t data = 0;
        QRect rect;
    };
    const Tab* tab(int index) const;
    QColor tabColour(const Tab& t) const;
    void updateMargins();
    void layoutIfWindow(); // lays out once the control has a size
    long notify(int code, long param);
    void setHot(int index);

    QList<Tab> m_tabs;
    Tab m_up, m_down;
    int m_align = 0;
    int m_stripWidth;
    int m_minLen = 22, m_maxLen = 0, m_margin = 4;
    int m_first = -1, m_last = -1, m_cur = -1, m_pressed = -1, m_hot = -1;
    bool m_laidOut = false, m_dragCursor = false;
    bool m_border = false, m_resizeChildren = false;
    int m_borderWidth = 2;
    QFont m_font;
    QColor m_back, m_text, m_line, m_selected;
    Notify m_notify;
};
