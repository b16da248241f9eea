#pragma once
// Morrit, write side: a database of records built one by one and written as an ASCII DXF file
// (AC1006, AC1009, AC1012 or AC1015). The write database is the engine's database space 1 while
// it exists, so the readers of morrit.h (engFindTableRecord, engGetHeaderVar, engGetText, ...)
// see what was built so far. Texts are code page 932 bytes, as on the reading side.
//
// A write: engStartup, engResetDatabase, engNewDatabase; records are created with
// engCreateRecord, filled (only the record created last takes items), placed into a list with
// engInsertIntoList, closed, committed with engAddRecord; then engAnalyseFile and engLoadFile
// with an empty source act on the built database (the target version is taken from the option
// file's CNV_VER), engWriteFile writes it, engFreeDatabase ends the write (twice is harmless).

#include "outside/morrit/morrit.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string_view>

class QIODevice;

namespace morrit {

// The pair naming a write database (context, owner); 0, 0 is none.
struct Context {
    uint32_t ctx = 0;
    uint32_t owner = 0;
};

// A record of the write database: its index in the store; kNoRec is none.
using RecId = uint32_t;
inline constexpr RecId kNoRec = 0xFFFFFFFFu;

// The common header fields of an entity record: layer (8), line type (6), colour (62),
// space (67), line weight (370). A table template writes none of them.
struct RecHeader {
    bool entity = true;
    TextId layer = 0;    // none: "0"
    TextId lineType = 0; // none: not written (BYLAYER)
    int color = 256;     // 256: not written (BYLAYER)
    int space = 0;       // 1: paper space
    int lineWeight = -1; // -1: not written (BYLAYER); written from AC1015 only
};

// Value types of items: 2 16-bit integer, 3 32-bit integer, 4 real, 5 text object.
enum ItemValue : int { kValInt16 = 2, kValInt32 = 3, kValReal = 4, kValText = 5 };

// One item of an item record. A value of another type than the group code carries is
// converted to the group's type (a text under an integer group is parsed, 0 when it holds no
// number; a handle group takes hexadecimal text). flag -1: an optional header item, left out
// of versions that lack it (370 before AC1015).
struct WItem {
    int code = 0;
    int type = kValInt16;
    double real = 0.0;
    int64_t integer = 0;
    TextId text = 0;
    int flag = 0;
};
WItem wItemInt(int code, int64_t v, int type = kValInt16, int flag = 0);
WItem wItemReal(int code, double v);
WItem wItemText(int code, TextId t);

// Engine record kinds of the write side (entity and table records; 0 for header variables and
// the class record).
enum WriteKind : int {
    kwHeaderVar = 0,
    kwLine = 1,
    kwPolyline = 2,
    kwVertex = 3,
    kwSeqend = 4,
    kwArc = 5,
    kwCircle = 6,
    kwText = 7,
    kwPoint = 8,
    kwSolid = 10,
    kwBlock = 12,
    kwEndblk = 13,
    kwDimension = 14,
    kwInsert = 15,
    kwEllipse = 24,
    kwSpline = 25,
    kwMtext = 26,
    kwLeader = 27,
    kwTolerance = 28,
    kwHatch = 36,
    kwLwpolyline = 38,
    kwWipeout = 40,
    kwDimstyle = 49,
    kwLayer = 51,
    kwLtype = 52,
    kwStyle = 53,
    kwVport = 56,
    kwClass = 200, // a CLASSES record (items 1, 2, 3, 90, 280, 281)
};
// DXF type name of a write kind ("LINE", "LAYER", ...); empty for unknown kinds.
std::string_view writeKindName(int kind);

// Lists of the write database.
enum WriteList : int {
    kListHeader = 0, // header variables (a record each, group 9 first)
    kListClasses,
    kListLtype,
    kListLayer,
    kListStyle,
    kListDimstyle,
    kListVport,
    kListBlocks,     // BLOCK records; each block's entities are its own list
    kListModel,      // model-space entities
    kListBlockBase = 1000, // + position in the block list: that block's entities
};

// Insertion modes of engInsertIntoList: at the end of the list / before a position.
enum InsertMode : int { kInsertAppend = 2, kInsertAt = 3 };

// ---- the write database ---------------------------------------------------------------------

// Engine start; harmless when repeated.
void engStartup();
// Drops any database (a loaded one included) and starts an empty write database.
void engResetDatabase();
// The pair naming the write database; 0, 0 when there is none (engResetDatabase not called).
Context engNewDatabase(int count);
// Ends the write: the database is dropped. Safe to call again and without a database.
void engFreeDatabase();
// True while a write database exists.
bool engWriting();
// Room in the write database for about this many entity records (a hint; nothing on failure).
void engReserveEntities(int64_t count);

// A header template: entity (1) with layer "0" and everything else by layer, or table (0).
RecHeader engInitTemplate(int entity);
// Descriptor of a kind: the kind itself, 0 when the engine has no such kind.
int engRegisterKind(int kind);

// Creates a record of that kind with a copy of the header (none: no header fields) and the
// given items; it is the open record until the next one is created or it is closed.
// kNoRec when there is no write database or the kind is unknown.
RecId engCreateRecord(const Context& ctx, int kind, const RecHeader* header,
                      std::span<const WItem> items = {});
// A real under its group code.
struct WReal {
    int group;
    double value;
};
// An entity record made with the header and reals, placed at the end of model space and
// closed: engCreateRecord, engSetReal for each real, engInsertIntoList(kListModel, ...,
// kInsertAppend) and engCloseRecord in one step. kNoRec as engCreateRecord answers it.
RecId engAddModelEntity(const Context& ctx, int kind, const RecHeader& header, std::span<const WReal> reals);

// Fields of the open record, by group code; -1 when rec is not the open record.
int engSetReal(RecId rec, int group, double value);
// A point: group, group + 10 and group + 20.
int engSetPoint(RecId rec, int group, double x, double y, double z);
int engSetInt(RecId rec, int group, int64_t value);
// mode 2: the text is a hexadecimal handle. A null text sets nothing.
int engSetText(RecId rec, int group, TextId text, int mode = 0);
// Extended data of the open record (1001 application first); appended after its fields.
int engSetXData(RecId rec, std::span<const WItem> items);
// Closes the open record; count is how many records end here (informative).
void engCloseRecord(RecId rec, int count = 1);
// Places count records starting at first into a list: at its end (kInsertAppend) or before
// position (kInsertAt; past the end: at the end). A table record is entered under its name
// (group 2), a header variable under its name (group 9). 0 on success.
int engInsertIntoList(int list, RecId first, uint32_t count, int mode, int64_t position = 0);
// Number of records in a list (-1 for no such list).
int64_t engListCount(int list);
// Records since the last commit get their handles, in the order they were made. 0 on success.
int engAddRecord(const Context& ctx);
// The next free handle as hexadecimal text (upper case, at most 20 bytes with its terminator)
// into buf; empty when there is no write database.
void engNextHandle(const Context& ctx, char* buf, size_t size);
// The handle a record was given (0 before its commit).
uint64_t engRecordHandle(RecId rec);
// A block's position in the block list by its BLOCK record; -1 when it is none.
int64_t engBlockPosition(RecId blockRecord);

// Writes the database. type 0 DXF, 2 DWG (no DWG writer: fails, nothing written). The file is
// written whole through the platform's atomic writer beside path. The version is CNV_VER of
// the option file of the last analyse or load pass over the built database (AC1015 without
// one); records a version lacks are converted down. 0 = written (or stopped: the status says
// so, and nothing is written); non-zero when nothing was written (the old file is kept).
int engWriteFile(const QString& path, int type, int flags);

// Writes the database to a device, for callers that keep the bytes (tests, benchmarks).
// format: a format code (1, 3, 4, 6); false when the device refused a write.
bool engWriteDxf(QIODevice& out, int format);

} // namespace morrit
