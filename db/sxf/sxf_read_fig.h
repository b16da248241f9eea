#pragma once
// Names and paths of the files the SXF reader makes from composite figures and loads for
// raster figures. Every name taken from an SXF file passes through here: figure names become
// file-safe names inside the related folder, raster names must be plain file names inside the
// SXF file's folder.

#include <QString>

namespace sxfread {

// The figure name with the characters file names cannot hold replaced by their full-width
// forms (" < > | : * ? \ / become ” ＜ ＞ ｜ ： ＊ ？ ￥ ／).
QString fileSafeName(const QString& name);

// The figure's file in the related folder (CZlBase::sm_csSXF_Path): the file-safe name with
// ".syd" for type 4, ".tvg" otherwise. Empty when the folder is not set or the path would not
// lie directly inside it.
QString figureFilePath(const QString& name, int type);

// The image file of a raster figure: the text after the marker as a file of the SXF file's
// folder (CZlBase::sm_csOrgSXF_Path). Empty unless the text is a plain file name: not empty,
// no folder separators or drive, not "." or "..".
QString rasterFilePath(const QString& rasterName);

// Tells the main frame of a file the reader wrote (WM_USER + 2013 with the full path).
void announceFile(const QString& path);

} // namespace sxfread
