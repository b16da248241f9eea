#pragma once
// The text form of the remembered command parameters ("Command.Val" in the style folder): one
// line per command, "NAME=count,v1,v2,...", names through the command-id table, code page 932,
// lines ended by CR LF, values in "%g" form in the C locale.

#include "cmd/ops/core/cmd_pack.h"

#include <QByteArray>

#include <vector>

class CkProfileIdInfo;

// Largest file read; a bigger one is not read at all.
constexpr qint64 kCmdParamFileMax = 4 * 1024 * 1024;

// The records of the file's bytes, in file order. A name the table does not know (or no
// table entries at all) gives the table's answer for it (-1); a count above 24 is clamped to
// 24 and at most 24 values are read; missing values stay 0.
std::vector<CKCmdPrmValue> ckParseCmdParamText(const QByteArray& bytes, const CkProfileIdInfo& table);

// The file's bytes for the records; a record whose id the table does not name is left out.
QByteArray ckFormatCmdParamText(const std::vector<CKCmdPrmValue>& list, const CkProfileIdInfo& table);
