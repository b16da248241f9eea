#pragma once
// The picture information of a drawing: its 255 layers, its ten drawing groups and the
// current layer.

#include "platform/win_types.h"

// One layer (numbered 1-255 in the drawing).
class CZlLayer {
public:
    // Status bits: hidden, shown in the background (locked), shown only (locked, no snapping).
    enum : BYTE { ST_HIDDEN = 0x1, ST_BACK = 0x2, ST_ONLY = 0x4 };
    // Longest name in characters.
    static constexpr int kNameMax = 40;

    CZlLayer() = default;

    // Shown in the background or shown only.
    bool isLocked() const { return (m_byStatus & (ST_BACK | ST_ONLY)) != 0; }
    // Entities on the layer can be selected.
    bool _isAbleSel() const { return !isLocked(); }
    // Entities on the layer can be snapped to.
    bool _isAbleSnap() const { return (m_byStatus & ST_ONLY) == 0; }
    // on: shown in the background (no longer shown only); off: no longer in the background.
    void setBackShow(int on);
    // on: shown only (no longer in the background); off: no longer shown only.
    void setOnlyShow(int on);

    BYTE m_byStatus = 0;                 // status bits
    char16_t m_szName[kNameMax + 1] = {}; // name, zero-terminated; empty when unnamed
    BYTE m_byUsed = 0;                   // in use (computed)
    DWORD m_dwColor = 0;                 // layer colour (a palette index)
};

// One drawing group (numbered 0-9 as bits of an entity's group word).
class CTvGroup {
public:
    DWORD m_dwDisp = 1; // display state: 1 shown
};

// The layers, drawing groups and current layer of a drawing.
class CZlPicInfo {
public:
    static constexpr int kLayerCn = 255;
    static constexpr int kGroupCn = 10;
    // Longest drawing-group comment in characters.
    static constexpr int kCommentMax = 40;

    // All layers shown and unnamed with their start colours, all groups shown and unused,
    // layer 1 current.
    CZlPicInfo();

    // The picture information itself.
    CZlPicInfo* ckGetCZlPicInfo() { return this; }

    // Layer n (1-255); null outside.
    CZlLayer* ckGetLayer(int n);
    // Shows (shown non-zero) or hides layer index + 1 (index 0-254); ignored outside.
    void ckSetLayerDisp(int index, int shown);
    // The current layer (1-255).
    int ckGetCurLayer() const { return m_byCurLayer; }
    // Sets the current layer; values outside 1-255 are ignored.
    void ckSetCurLayer(int layer);

    // Drawing group i (0-9); null outside.
    CTvGroup* ckGetTvGroup(int i);
    // The in-use byte of drawing group i is non-zero (0 outside 0-9).
    int ckIsTheTvGroupUsed(int i) const;
    // The comment of drawing group i; null outside 0-9.
    char16_t* ckGetTvGroupComment(int i);

    CZlLayer m_layers[kLayerCn];
    CTvGroup m_groups[kGroupCn];
    BYTE m_byGroupUsed[kGroupCn] = {};
    char16_t m_szGroupComment[kGroupCn][kCommentMax + 1] = {};
    BYTE m_byCurLayer = 1; // current layer 1-255
};
