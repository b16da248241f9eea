#pragma once
// The dimension modify command (selection kind 102): edit kinds, its option bar, value
// placement, value texts and decorations, structure edits and equal pitch.

#include "cmd/ops/core/op_select.h"
#include "db/text/dim_attr.h"
#include "db/text/font.h"

#include <QString>
#include <QStringList>

#include <vector>

class CZlDef;
class CZlDim;

class CKOpSelDim : public CKOpSelKind<102> {
public:
    // mode: the value-edit mode.
    explicit CKOpSelDim(int mode = 0) : m_nMode(mode) {}
    const char* ckClassName() const override { return "CKOpSelDim"; }
    int ckGetMode() const { return m_nMode; }

    // ---- Edit kinds, enabling, the option bar and the document commands ----

    // ---- Value texts and decorations ----
    // Value text 0 (main) or 1 (second text, coordinate dimensions) of dim (null: the first
    // selected): the stored text, or the text the dimension computes when it holds no
    // automatic-value mark and is not fixed. Kept in the command; null when there is none.
    const QString* ckGetValueText(int which, CZlDim* dim = nullptr);
    // The automatic value text 0 or 1 of the first selected dimension, as the value dialogs
    // offer it (half-width, at most 254 characters).
    void ckGetAutoValueText(QString& out, int which);
    // The value dialog: 1 the value text changed, 2 the attributes; 0 when cancelled. Unless
    // keep, what changed is applied at once.
    int ckEditValueText(int keep);
    // The dialogs of coordinate dimensions: kind 25 the two texts, kind 26 the leader text;
    // other kinds 0.
    int ckEditCoordValue(int keep);
    // Index of the first user entry in the decoration list of the first selected dimension;
    // -1 for a coordinate dimension, a multiple selection or with the entity bar off.
    int ckGetUserDecorIndex();
    // The code of the current decoration index (0 outside the list).
    int ckGetDecorCode();
    int ckGetDecorIndex() const { return m_nDecorIndex; }
    // The decorated value of the current code: of dim with its current text as source, or
    // (null) of the first selected dimension with the kept decoration text. FALSE for "keep as
    // it is" or when the value is ambiguous in the source.
    BOOL ckMakeDecoratedValue(QString& out, CZlDim* dim);
    // The decoration handler (control 73, option values 179-194 and 250-269).
    void ckOnDecorIndex(int index);
    // The dimension style dialog (control 52, option 111); TRUE on OK.
    BOOL ckOnDimStyleDialog();
    BOOL ckIsStyleDialogOpen() const { return m_bStyleDlgOpen; }
    // The text-mode flag offered by the value dialogs: bit 6 of the first selected dimension's
    // flag byte, read at the first use unless set before.
    int ckGetTextMode();
    void ckSetTextMode(int on) { m_bTextMode = on ? 1 : 0; }
    // The value texts the dialogs took (0 main, 1 second), which the value apply writes.
    const QString& ckGetEditedValueText(int which) const { return which == 1 ? m_strValueText2 : m_strValueText; }
    // The kept decoration text and the texts saved before a decoration of several dimensions.
    const QString& ckGetDecorText() const { return m_strDecorValue; }
    const QStringList& ckGetSavedValueTexts() const { return m_saSavedValues; }

    // One entry of a decoration list.
    struct DecorItem {
        QString name;
        int code = 0;
        UINT bitmap = 0;
    };
    // The decoration list of a dimension kind: the fixed entries, then the names of the user
    // decorations of def up to the first empty one.
    static std::vector<DecorItem> ckDecorList(int dimKind, const CZlDef* def);
    // The index of the first user entry of the kind's list (16, 10 or 4).
    static int ckFirstUserDecorOf(int dimKind);
    // The code of entry index of the kind's list; 0 outside it.
    static int ckDecorCodeOf(int dimKind, int index, const CZlDef* def);
    // The decorated value of code with source as the dimension's text: the automatic value
    // located (with a tolerance after it) and decorated; FALSE for code -1 or when the
    // automatic value occurs again before or after it. full: the full-width forms.
    static BOOL ckComposeDecorated(CZlEntGrp* grp, CZlDim* dim, int code, bool full, const CZlDef* def,
                                   const QString& source, QString& out);

    // ---- Equal pitch of layered dimensions ----
    // Re-spaces the selected layered dimensions parallel to the base (entity index baseIndex
    // of the current group) so that their lines lie whole pitches (paper mm) from the base's
    // line, in one undo step (op_sel_dim_pitch.cpp). A half dimension of kind 5 as base
    // re-spaces its join by the layer bytes. FALSE, with the drawing and history unchanged,
    // when the base is unsuitable or a change fails.
    BOOL ckAlignLayDims(double pitch, int baseIndex);

private:
    int m_nMode;

    // ---- Edit kinds, enabling, the option bar and the document commands (state) ----

    // ---- Value texts and decorations (state) ----
    // The selection's dimension record and font (the cached ones of the command when it keeps
    // them, else read here) and its first dimension.
    CZlDimExAttr* textAttr(int refresh, BYTE* dir = nullptr);
    _CZlFont* textFont(int refresh);
    CZlDim* firstSelDim() const;
    // The value text 0 or 1 of dim as ckGetValueText gives it, without keeping it.
    QString currentValueText(CZlDim* dim, int which);
    // Extents of the selection recomputed and the views updated with the joined region.
    void repaintDecorated(CKDReg2D& before);

    QString m_strValueText;
    QString m_strValueText2;
    QString m_strDecorValue;
    QStringList m_saSavedValues;
    int m_nDecorIndex = 0;
    int m_bTextMode = -1;
    int m_bStyleDlgOpen = 0;
    CZlDimExAttr m_textAttr;
    _CZlFont m_textFont;

    // ---- Equal pitch of layered dimensions (state) ----
};

// Removes the decorations of a value text in place: brackets around it, the built-in
// prefixes, and the exact-value box.
void _kStripDimDecor(QString& text);
