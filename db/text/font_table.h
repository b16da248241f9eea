#pragma once
// Font tables: the names of the fonts a drawing's texts use, each a stroke font or a TrueType
// family, indexed by the font records. One process-wide table (font_global.h) and one per
// drawing; indices are mapped between them by name.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace plat {
class CArchive;
class CFile;
} // namespace plat
class CZlBase;
class _CZlFont;

// A font table: names and, in step with them, kinds (0 stroke font, 1 TrueType). Name lookups
// by index never fail: an index outside the list yields the first name (an empty name for an
// empty list).
class CZlFont {
public:
    // Kinds.
    enum : BYTE { KIND_STROKE = 0, KIND_TRUETYPE = 1 };
    // Name of the default stroke font and of its file.
    static const QString sm_strDefStroke;
    static const QString sm_strDefStrokeFile;
    // Longest name written to a drawing file, and accepted from one.
    static constexpr int kWriteNameMax = 255;
    static constexpr int kReadNameMax = 511;

    // Number of stroke fonts found at start (0 until the global table is built).
    static int sm_cnStroke;
    static int ckGlobalGetStrokeFontCn() { return sm_cnStroke; }
    static int ckGetStrokeFontCn() { return sm_cnStroke; }

    // The three entries of a new drawing: the default stroke font, "ＭＳ 明朝" and
    // "ＭＳ ゴシック" (TrueType); 1.
    int ckInitTv();
    // Copies both arrays.
    void ckCopy(const CZlFont& src);
    // Appends a font; returns its index.
    int ckAddFont(const QString& name, BYTE kind);
    // Sets the number of names (names added are empty; the kinds are not touched).
    void ckSetAllFontCn(int n);
    // Number of names.
    int ckGetAllFontCn() const { return int(m_names.size()); }
    // Name at index i (see the class comment).
    QString ckGetFontName(int i) const;
    // 1 for the stroke fonts found at start, for indexes beyond the kinds, for the default
    // stroke font's names and for entries of kind 0.
    int ckIsStrokeFont(int i) const;
    // Index of a name (letter case ignored; the default stroke font's names give 0); when
    // absent the name is added with add set, else 0.
    int ckGetFontID(const QString& name, int add, int kind);
    // The same search without the default stroke font's names; -1 when absent and not added.
    int cxGetFontID(const QString& name, int add, int kind);
    // Index of a name (the default stroke font's names give 0); -1 when absent.
    int ckFindFont(const QString& name) const;

    // The drawing-file form: a 32-bit count, then each name as a 32-bit length and its
    // characters (Shift-JIS bytes below revision 20, else UTF-16 units), cut to 255 characters.
    void ckWrite(plat::CFile* file, int revision) const;
    // Appends the names of the drawing-file form, each of kind 1; 1, or 0 when the file ends
    // early or holds a name over 511 characters (the file then cannot be read further).
    int ckRead(plat::CFile* file, int revision);
    // The same on the archive's file, at the archive's position.
    void ckWrite(plat::CArchive& ar, int revision) const;
    int ckRead(plat::CArchive& ar, int revision);
    // Reads the old font definition file (CZlBase::sm_V40FontFile, section "FontTable"): each
    // key is a font name, the second number of its value the kind. Nothing changes without a
    // file or keys; an empty list first gets the three defaults. 1 when the list was replaced.
    int ckReadV4File();

    // Maps index to dst's index of src's name (added as TrueType); 0 stays 0.
    static void s_ckGetDesZlFontType(CZlFont& dst, const CZlFont& src, int& index);

    QStringList m_names;       // font names
    std::vector<BYTE> m_kinds; // kinds, in step with the names

private:
    // Index of the first name equal to name ignoring case; -1 when none.
    int find(const QString& name) const;
    static bool isDefStrokeName(const QString& name);
};

// The scalable font families installed on the machine, as fontconfig lists them whether or
// not a GUI application runs: each font's first family name and its other English ones
// (subfamilies such as "... Condensed"; translated names are left out), sorted and each once,
// letter case ignored; names beginning with '.' are left out.
QStringList kInstalledFontFamilies();

// The font list of a drawing; null without a drawing.
CZlFont* _kGetZlBaseFont(CZlBase* base);

// Index maps between the global table and a drawing's list, by name (index 0 always maps to 0;
// CZlBase::ckFindFont, ckFontG2L and ckFontL2G are the others):
// drawing index to global index; 0 when absent.
int _ZlFont_L2G(CZlBase* base, int local);
// Global index to drawing index; the name is added as TrueType when missing.
int _ZlFont_G2L(CZlBase* base, int global);
