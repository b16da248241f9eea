#pragma once
// Old-version drawing files: pictures (".pi3"), symbols (".sy3") and parametric drawings
// (".pr3"), read only. A head of variable length (revision text, preview, attributes, picture
// part, properties, and for pictures and parametric drawings the environment and defaults)
// is followed by the entity section: per entity an old type code (255 ends), an attribute
// record ending with the body length, and the body.

#include "db/geom/dvt2d.h"
#include "platform/win_types.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace plat {
class CFile;
}
class CZlEnt;
class CZlEntGrp;
class CZlFileAtt;
class CZlHead;
class CZlProp;

namespace zlnative {

// The kind of an old-version file by its name's extension (any case); None for others.
enum class OldVKind { None, Picture, Symbol, Param };
OldVKind ckOldVKind(const QString& name);

// One item of the parameter table of a parametric drawing, points already moved.
struct ZlParamOldVItem {
    BYTE kind = 0;
    tagDVT2D p[4]{};
    tagDVT2D r[2]{};
    double value = 0.0;
    QByteArray text; // Shift-JIS
};
struct ZlParamOldV {
    std::vector<ZlParamOldVItem> items;
};

// Limits of the head: the longest revision text, parameter text (the working record's room),
// key or value text, palette.
constexpr int kOldVRevisionMax = 30;
constexpr int kOldVParamTextMax = 10;
constexpr int kOldVKeyTextMax = 1024;
constexpr int kOldVPaletteMax = 1024;

// What the head says beyond the database fields.
struct OldVHeadInfo {
    WORD flags = 0;       // head flags
    WORD previewW = 0;    // preview size values
    WORD previewH = 0;
    QByteArray previewInfo;   // BITMAPINFOHEADER and palette (empty without a preview)
    QByteArray previewPacked; // run-length pixels
};

// Reads the head from the file's start into head (revision, attributes, picture part with the
// parameter table when params is given, properties; unless symbol, the environment and the
// defaults or a skip over them). 1, or 0 for a short or out-of-range head.
int ckReadOldVHead(CZlHead& head, plat::CFile* file, int symbol, ZlParamOldV* params, int readDefs, int envMode,
                   int keepLayers, OldVHeadInfo* info = nullptr);

// Unpacks run-length preview pixels into out (outLen bytes, zero-filled first): a byte below
// 16 is a run of zeros of b * 256 + the next byte, any other a run of b / 16 of length b % 16.
// False when a run overruns the buffer or the bytes end inside a run.
bool ckUnpackOldVRuns(const BYTE* packed, size_t packedLen, BYTE* out, size_t outLen);

// --- the entity section ---
// Reads the body of an old-version record into the entity (the reader's ckReadOldV, for code
// 8 the second hole form, for code 32 the outline of a symbol, unless a reader is registered
// for the current type code). body holds the body bytes only. 0 when it fails; for code 8,
// kOldVHoleDegenerate drops the hole.
constexpr int kOldVHoleDegenerate = 2;
using OldVRecordReader = int (*)(CZlEnt* ent, plat::CFile* body, CZlEntGrp* grp);
// Registers reader for a current type code (null: back to the entity's own); the previous one.
OldVRecordReader ckSetOldVRecordReader(int type, OldVRecordReader reader);
int ckReadOldVBody(CZlEnt* ent, int type, plat::CFile* body, CZlEntGrp* grp);

// The attribute record's property bytes as items (at most 15; names cut to 16 and values to 64
// bytes at a character boundary; a name beginning with a single-byte letter, digit or
// half-width kana gets the prefix "~"). Never reads past the bytes.
void ckOldVPropItems(const BYTE* bytes, size_t n, CZlProp& out);

// Creates the parametric entities of the table in the group; how many.
int ckPutParamDataOldV(CZlEntGrp* grp, const ZlParamOldV& table);

} // namespace zlnative

// Attributes and properties of an old-version file without loading it (dates of years below 50
// taken as 20xx): 1, or 0 when the file cannot be read, its revision text is not 1 to 30 bytes
// or its head flags are 0. att, prop, revText may be null.
int _kLoadOldVFileAtt(const QString& path, CZlFileAtt* att, CZlProp* prop, std::string* revText);
// The preview of an old-version file stretched to width x height; null when it has none or it
// is damaged. unused is not used.
QImage _kLoadOldVPrevBitmap(const QString& path, int unused, int width, int height);
