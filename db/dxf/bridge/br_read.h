#pragma once
// The read side of the bridge: copies one record of the database the engine loaded into an
// exchange record. Each reader answers 1 on success and 0 when the record is missing, has
// another kind, or the library mode is on (reading goes through the engine only; the
// text-style reader alone asks the library then). A failed reader leaves its record as it was.
// A block name selects that block's record list (it becomes the current block); none, the
// model space.

#include "db/dxf/records/dxf_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>

int brReadDxfHeader(CDXFHeaderMember_t& rec);
int brReadDxfTableLayer(const QString& name, CDXFTabLayerMember_t& rec);
// The layer at a position of the table (file order), whatever bytes its name is stored as.
int brReadDxfTableLayerAt(int position, CDXFTabLayerMember_t& rec);
// Number of records in the layer table.
int brGetLayerCount();
// Appends the names of every layer in table order; 1 when there is at least one.
int brGetLayerNames(QStringList& names);
int brReadDxfTableStyleData(const QString& name, CDXFTabStyleMember_t& rec);
// With a dimension, the style's values also complete the dimension's optional values.
int brReadDxfTableDimStyle(const QString& name, CDXFTabDimStyleMember_t& rec,
                           CDXFDimensionMember_t* dim = nullptr);
// Record count of the list.
int brSelectBlockList(const QString* block);
// Kind of the record at the index; 79 past the end of the list.
int brGetRecordKind(int index, const QString* block);
// The DXF type of the record at the index ("LINE"); empty past the end of the list.
QString brGetRecordTypeName(int index, const QString* block);
// For a record the engine made from another (the records of an exploded HATCH): the source's
// number in the loaded database and its DXF type in typeName; -1 for a record of the file.
int64_t brGetRecordMadeFrom(int index, const QString* block, QString* typeName);
int brReadDxfBlockHeader(int ignored, const QString& block, CDXFBlockMember_t& rec);

int brReadDxfLine(int index, CDXFLineMember_t& rec, const QString* block = nullptr);
int brReadDxfArc(int index, CDXFLineMember_t& rec, const QString* block = nullptr);
int brReadDxfCirc(int index, CDXFCircMember_t& rec, const QString* block = nullptr);
int brReadDxfPoint(int index, CDXFCircMember_t& rec, const QString* block = nullptr);
int brReadDxf3DFace(int index, CDXF3DFaceMember_t& rec, const QString* block = nullptr);
int brReadDxfAttrib(int index, CDXFAttribMember_t& rec, const QString* block = nullptr);
int brReadDxfInsert(int index, CDXFInsertMember_t& rec, const QString* block = nullptr);
int brReadDxfSolid(int index, CDXFSolidMember_t& rec, const QString* block = nullptr);
int brReadDxfTrace(int index, CDXFSolidMember_t& rec, const QString* block = nullptr);
int brReadDxfText(int index, CDXFTextMember_t& rec, const QString* block = nullptr);
int brReadDxfMtext(int index, CDXFMtextMember_t& rec, const QString* block = nullptr);
int brReadDxfPolyline(int index, CDXFPolylineMember_t& rec, const QString* block = nullptr);
int brReadDxfEllipse(int index, CDXFEllipseMember_t& rec, const QString* block = nullptr);
int brReadDxfSpline(int index, CDXFSplineMember_t& rec, const QString* block = nullptr);
int brReadDxfDimension(int index, CDXFDimensionMember_t& rec, const QString* block = nullptr);
int brReadDxfLeader(int index, CDXFLeaderMember_t& rec, const QString* block = nullptr);
// A TOLERANCE record (a kind the engine keeps by its name) with its handle text.
int brReadDxfTolerance(int index, CDXFToleranceMember_t& rec, QString* handle, const QString* block = nullptr);
