#pragma once
// Owner-drawn lists that show a picture of each choice: CkLinestyleComboBox (number, name and a
// sample drawn with the program's line-type patterns at the screen's real millimetre scale),
// CkPenComboBox (the eight pens: name, colour swatch and width) and CkHatchPatternComboBox (the
// base of pattern lists, whose entries a derived class draws). All three share the undefined
// state of CqnComboBox and show it with a grey background while the list is closed.

#include "db/draw/mcolor.h"
#include "platform/win_types.h"
#include "ui/kit/qn_combo.h"

#include <QSize>
#include <QString>

class QPainter;

class CkLinestyleComboBox : public CqnComboBox {
    Q_OBJECT
public:
    // The names of the built-in styles 0-7 and of the user styles ("ﾕｰｻﾞｰ定義" and the user
    // number, style - 7).
    static QString LineStyleName(int style);

    explicit CkLinestyleComboBox(QWidget* parent = nullptr);

    // The sort style removed, the fixed owner-drawn style added; then Initialize(count, start
    // undefined, 0, 0).
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // Stores the arguments; with a window fills the list with the styles 0 .. count-1 (the
    // dialogs use 16: 8 built-in and 8 user styles) and SetUndefState(startUndef).
    void Initialize(int count, int startUndef = 0, int adjustHeight = 0, int names = 0);
    // The same with the caller's style numbers as item data (the names switch kept).
    void InitializeCustum(int count, const int* numbers, int startUndef = 0, int adjustHeight = 0);
    // Count 0, not filled, list emptied, item height measured again.
    void Clear();
    // Neither number nor name; the sample starts at the left edge.
    void SetNoNumber(BOOL on) { m_bNoNumber = on ? 1 : 0; }

    // The pixels per millimetre of the screen the combo is on.
    double ScreenDotPerMM() const;

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;

private:
    void fill(int count, const int* numbers);

    int m_nCount = 0;
    int m_nStartUndef = 0;
    int m_nItemHeight = -1;
    int m_bNames = 0;
    int m_bNoNumber = 0;
    int m_bFilled = 0;
    int m_nAdjust = 0;
};

class CkPenComboBox : public CqnComboBox {
    Q_OBJECT
public:
    static constexpr int kPens = 8;

    explicit CkPenComboBox(QWidget* parent = nullptr);

    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // With a window: a list of fewer than 9 items is refilled with the eight names ("ペン１" …
    // or, with halfWidth, "ﾍﾟﾝ1" …); then SetUndefState(startUndef).
    void Initialize(int startUndef = 0, int halfWidth = 0);
    // The eight pen colours and widths.
    void SetPenInf(const MCOLOR* colours, const double* widths);
    void Clear();

    // The width as an entry shows it ("%2.15g").
    static QString WidthText(double width);
    // "ペン１" … "ペン８" of pen 0-7 (halfWidth: "ﾍﾟﾝ1" …).
    static QString PenName(int pen, BOOL halfWidth = FALSE);
    // The size of an entry listing the widths (the default GUI font): the widest
    // "ペン８XXXXX" + width, plus 2, and the text height plus 4.
    static QSize EntrySize(const double* widths);
    // Name, colour box and width of a pen in r, from its left edge + 1, in the default GUI font
    // and the button-text colour.
    static void DrawEntry(QPainter* dc, const QRect& r, const QString& name, const MCOLOR& colour, double width);

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;

private:
    int m_nStartUndef = 0;
    int m_bFilled = 0;
    int m_bHalfWidth = 0;
    MCOLOR m_colors[kPens];
    double m_widths[kPens] = {};
};

class CkHatchPatternComboBox : public CqnComboBox {
    Q_OBJECT
public:
    explicit CkHatchPatternComboBox(QWidget* parent = nullptr);

    // The sort and fixed owner-drawn styles removed, the variable owner-drawn style added; then
    // Initialize(start undefined, 0).
    BOOL Create(DWORD style, const CRect& rect, QWidget* parent, UINT id) override;
    // With a window: an empty list is filled again: with adjustHeight the item height is
    // measured once (item 0 five times as high) and the list emptied; then
    // SetUndefState(startUndef). The owner adds the entries.
    void Initialize(int startUndef = 0, int adjustHeight = 0);
    void Clear();

    // Draws a tall entry: here its text centred in the window-frame colour.
    virtual void DrawPattern(QPainter* dc, int index, const QString& text, const CRect& rect);

    void DrawItem(KComboDrawItem& item) override;
    void MeasureItem(KComboMeasureItem& item) override;

private:
    int m_nStartUndef = 0;
    int m_nItemHeight = -1;
    int m_bFilled = 0;
};
