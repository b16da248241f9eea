#pragma once
// The attributes of a native drawing or symbol file read without loading the drawing: the
// revision text, the file attributes (project, name, comment, password, dates) and the
// property items of the head.

#include <QString>

#include <string>

class CZlFileAtt;
class CZlProp;

// Reads the directory, the revision section and the head's attribute sub-section (and the
// property sub-section when prop is given) of the regular file at path. att and prop may be
// null; revText, when given, receives the revision text as soon as it is read (empty when the
// file has none). Non-zero when the head could be read: a missing file, a file of an unknown
// revision or a damaged head give 0 with att and prop unchanged.
int _kLoadZlFileAtt(const QString& path, CZlFileAtt* att, CZlProp* prop, std::string* revText);
