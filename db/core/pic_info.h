#pragma once
// The picture information of a drawing: its window, 255 layers, ten drawing groups, the
// current (default) layer, the view data block, the entity count of its file and the save
// folders; and its head sub-section 1.

#include "db/core/head_rec.h"
#include "db/geom/vt2d.h"
#include "platform/win_types.h"

namespace plat {
class CFile;
}
class CZlHead;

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
    // Shown in the background: the low two status bits are exactly "background".
    bool isBackShow() const { return (m_byStatus & (ST_HIDDEN | ST_BACK)) == ST_BACK; }
    // Entities on the layer can be selected.
    bool _isAbleSel() const { return !isLocked(); }
    // Entities on the layer can be snapped to.
    bool _isAbleSnap() const { return (m_byStatus & ST_ONLY) == 0; }
    // Neither hidden, in the background nor locked; neither hidden nor locked.
    int isAbleSel() const { return (m_byStatus & (ST_HIDDEN | ST_BACK | ST_ONLY)) == 0 ? 1 : 0; }
    int isAbleSnap() const { return (m_byStatus & (ST_HIDDEN | ST_ONLY)) == 0 ? 1 : 0; }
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

// The window a drawing was last shown in (38 bytes in files).
struct ZlWindow {
    WORD m_wLeft = 0;         // client-area left, pixels
    WORD m_wTop = 0;          // client-area top
    DWORD m_dwHeight = 0;     // client height
    DWORD m_dwWidth = 0;      // client width
    WORD m_wZero = 0;         // stored as it is
    double m_dCx = 0.0;       // view centre, drawing units
    double m_dCy = 0.0;
    double m_dUnitPix = 1.0;  // drawing units per pixel
};

// The view data block of the picture information: a byte, 64 bytes kept as they are and
// three point lists.
class CZlTI {
public:
    // The byte and the block; with lists also the three point lists (u32 count, points).
    void ckWrite(plat::CFile* file, int lists) const;
    // Reads the same form and appends the points to the lists; 0 on a short read or a count
    // beyond the bytes left.
    int ckRead(plat::CFile* file, int lists);

    // ---- the projection views: 0 front, 1 side, 2 top, 3 projection ----
    static constexpr int kViewCn = 4;
    // Fences exist for the three orthographic views.
    static constexpr int kFenceCn = 3;
    // Bits 0-3 of the byte: the views whose reference point is set.
    int ckGetRefMask() const { return m_byV & 0x0F; }
    BYTE ckIsRefSet(int view) const;
    // The reference point of the view, as the block keeps it ((0, 0) for a view out of range).
    tagDVT2D ckGetRefVt(int view) const;
    // Stores the point and sets the view's bit.
    void ckSetRefVt(int view, const tagDVT2D& pt);
    // The point back to (0, 0) and the view's bit cleared.
    void ckClearRefVt(int view);
    // The stored fence of view 0-2 (an empty list for any other).
    const CKVt2Ds& ckGetFence(int view) const;
    // Replaces the fence of view 0-2 by the n points.
    void ckSetFence(int view, int n, const tagDVT2D* pts);

    BYTE m_byV = 0;
    BYTE m_byBlock[64] = {};
    CKVt2Ds m_pts[3];
};

// The layers, drawing groups and current layer of a drawing.
class CZlPicInfo {
public:
    static constexpr int kLayerCn = 255;
    static constexpr int kGroupCn = 10;
    // Longest drawing-group comment in characters.
    static constexpr int kCommentMax = 40;
    // Presence bits of the stored record.
    enum : DWORD {
        PI_WINDOW = 0x1, PI_LAYERS = 0x4, PI_GROUPS = 0x8, PI_TI = 0x10, PI_ENTCN = 0x20, PI_TILISTS = 0x40000,
        PI_PATHS = 0x400000
    };
    // The window a conversion-mode write stores, whatever the view shows.
    static const ZlWindow sm_wndConvert;

    // All layers shown and unnamed with their start colours, all groups shown and unused,
    // layer 1 current.
    CZlPicInfo();

    // The picture information itself.
    CZlPicInfo* ckGetCZlPicInfo() { return this; }

    // Layer n (1-255); null outside.
    CZlLayer* ckGetLayer(int n);
    // Shows (shown non-zero) or hides layer index + 1 (index 0-254); ignored outside.
    void ckSetLayerDisp(int index, int shown);
    // The current layer (1-255), which files store as the default layer.
    int ckGetCurLayer() const { return m_byCurLayer; }
    // Sets the current layer; values outside 1-255 are ignored.
    void ckSetCurLayer(int layer);
    int ckGetDefLayer() const { return ckGetCurLayer(); }
    void ckSetDefLayer(int layer) { ckSetCurLayer(layer); }

    // Drawing group i (0-9); null outside.
    CTvGroup* ckGetTvGroup(int i);
    // The in-use byte of drawing group i is non-zero (0 outside 0-9).
    int ckIsTheTvGroupUsed(int i) const;
    // The comment of drawing group i; null outside 0-9.
    char16_t* ckGetTvGroupComment(int i);
    // Sets the comment of group i (0-9) to at most kCommentMax characters of text, always
    // terminated; 0 outside 0-9 (db/edit/ops/block_group.cpp).
    int ckSetTvGroupComment(int i, const QString& text);
    // Sets the display state of group i (0 hidden); 0 outside 0-9.
    int ckSetTvGroupDispState(int i, int state);

    // --- display tests (db/select/layer_filter.cpp) ---
    // 1 when only one layer is shown or any layer has a non-zero status.
    int ckGetAllLayerDispFlag() const;
    // 1 when any drawing group is hidden.
    int ckGetAllGrpDispFlag() const;
    // The display state of drawing group i (0-9; 0 hidden); 1 outside.
    int ckGetTvGroupDispState(int i) const;
    // Layer index (0-254) test: with one layer shown only that layer passes; else mode 1
    // (snapping) neither hidden nor locked, 2 (selecting) none of hidden, background,
    // locked, any other mode not hidden. An index outside 0-254 passes unless one layer is shown.
    int coIsAbleLayer(int index, int mode) const;

    // The window read from a file into out; 0 (out unchanged) when none was read.
    int ckGetZlWndInfo(ZlWindow* out) const;
    // The save folders: the first save's, the last save's and (not stored) the folder the
    // drawing was loaded from.
    _CZlPathRef& theZlPathRef() { return m_pathRef; }
    // Copies everything into target.
    void ckCopyPicInfo(CZlPicInfo& target) const;

    // Writes head sub-section 1 for the target revision; in conversion mode the fixed window.
    void ckWrite(plat::CFile* file, int revision) const;
    // The picture part of an old-version head, by the bits of flags in this order: 0x40 a fixed
    // window, 0x80 the base point and extents of head, 0x800 the view data (ckWriteOldVTI),
    // 0x1000 count. Then at the end of the file; 1 (db/file/records/oldv_picinfo.cpp).
    int ckWriteOldV(plat::CFile* file, CZlHead* head, WORD flags, DWORD count) const;
    // Four u16 switches (the low bits of the view byte), the four points of the block, two
    // zero reals.
    void ckWriteOldVTI(plat::CFile* file) const;
    void ckWriteWindow(plat::CFile* file) const;
    void ckWriteLayers(plat::CFile* file, int revision) const;
    void ckWriteGroups(plat::CFile* file, int revision) const;
    // Reads sub-section 1 (with a head, sought by its directory; with null at the file's
    // position). 0 when it is missing, short or damaged: more than 255 named layers, a
    // count or length beyond the data.
    int ckRead(plat::CFile* file, CZlHead* head, int revision);
    int ckReadLayers(plat::CFile* file, int revision);
    int ckReadGroups(plat::CFile* file, int revision);

    CZlLayer m_layers[kLayerCn];
    CTvGroup m_groups[kGroupCn];
    BYTE m_byGroupUsed[kGroupCn] = {};
    char16_t m_szGroupComment[kGroupCn][kCommentMax + 1] = {};
    BYTE m_byCurLayer = 1; // current layer 1-255
    int32_t m_bOneLayerDisp = 0; // only the current layer is shown (not stored)
    DWORD m_dwFlag = 0;    // presence bits of the record last read
    ZlWindow m_wnd;
    int32_t m_bWndRead = 0; // a window was read
    CZlTI m_ti;
    DWORD m_dwEntCn = 0;   // entity records of the entity section
    _CZlPathRef m_pathRef;
};
