#include "db/geom/trans_packet.h"

#include "db/core/base.h"

CKTransPacket::CKTransPacket() = default;

CKTransPacket::~CKTransPacket() = default;

// Making the work copy needs the database root and the editing operations; it fails until then.
int CKTransPacket::ckUpdateTransDb(CZlBase*, CZlBase*, CZlBase*, int) { return 0; }
