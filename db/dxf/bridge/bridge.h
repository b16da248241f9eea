#pragma once
// The converter bridge: plain functions between the DXF converter and the two outside back
// ends, the record engine and the PDF/DXF library. This file holds what every bridge call
// shares: the back-end choice, the read pass over a DXF or DWG file, the engine option file,
// the text conversions and the index of named blocks.
//
// Every entry that reaches a back end first tests _CKMVar::sm_bUseOpenDirectIF: 1 binds the
// PDF/DXF library (db/dxf/bridge/kervun.h); reading goes through the engine only, so read
// entries answer failure at once in that mode. One drawing is converted at a time, on the UI
// thread; the state below is process-wide.

#include "outside/morrit/morrit.h"

#include <QString>

class QIODevice;

// ---- back-end choice

// True when the PDF/DXF library mode is on; binds the library on first use.
bool brUseLibrary();

// ---- read pass

// Links the source into the private temporary folder (reads it in place where it cannot),
// writes the option file "dxfcv.chg" in the style folder, runs the engine's analyse and load
// passes and builds the block index. 1 when the file was loaded into the engine, else 0.
// `tempFolder` and `ignored` take no part; `layoutName` null: no layout chosen.
int brReadDxfFile(const QString& source, const QString& styleFolder, const QString& tempFolder,
                  int modeBits, int logSwitch, int ignored, int passFlags, int polylineMode,
                  int paperSpace, const QString* layoutName);
// The sink the next read pass hands its model space to (null: none; see morrit::ModelSink).
// A pass the sink stopped fails with no reason of its own (brReadFailure empty).
void brSetModelSink(morrit::ModelSink* sink);
// Why the last brReadDxfFile failed, in the engine's words (English); empty after a success or
// a stopped pass.
QString brReadFailure();

// Writes the option file (key line, value line, CR LF, code page 932). mode < 0: first form,
// else the second. False when the file could not be written (nothing is then written).
bool brWriteOptionFile(const QString& path, int format, int mode, int flag, int passFlags,
                       int stage, int polylineMode, int paperSpace);

// Polls the engine until its pass finished. 0 when the pass was stopped (after the message
// "stopEngine() によるプロセス中止"), else 1, with the result code stored when asked.
int brWaitEngine(bool wantResult, int* result);

// 1 when layout selection applies to the last analysed file.
int brLayoutsApply();

// The format code of the last analyse pass (10 while a read pass has not analysed yet).
int brFormatCode();

// ---- the loaded database

// Fetches and keeps the root of the engine's spaces.
morrit::Root brGetEngineRoot();
// The root fetched last.
const morrit::Root& brEngineRoot();

// Rebuilds the map from upper-cased block names to positions in the drawing's block list.
void brBuildBlockIndex();
// The block of that name in space 1 (the name is upper-cased in place), or null.
const morrit::BlockEntry* brFindBlock(int space, QString& name);
// Selects a record list: none, the model space; a name, that block (remembered as the
// current block). Its record count; 0 for an empty or unknown name.
int brSelectBlock(const QString* name);
// The block selected last by brSelectBlock (null after a read pass starts) and its name
// ("::::::::::" then).
const morrit::BlockEntry* brCurrentBlock();
const QString& brCurrentBlockName();
// Remembers a block as the current one.
void brSetCurrentBlock(const morrit::BlockEntry* block, const QString& name);

// ---- texts

// The engine's text as UTF-16; empty when the engine has none or an empty one.
QString brGetText(int space, morrit::TextId handle);
// The same with its "\U+" and "\M+" escapes replaced, converted once per loaded database
// (layer and line-type names repeat on every record).
QString brGetDecodedText(int space, morrit::TextId handle);
// The engine's text object / table record for a UTF-16 name in code page 932 (a table name
// with characters code page 932 lacks in its "\U+" form); an empty name gives none without
// asking the engine.
morrit::TextId brMakeText(int space, const QString& text);
morrit::Record brFindTableRecord(int space, int kind, const QString& name);
morrit::Record brFindTableRecordEx(int space, int kind, const QString& name);
// Writes the code page 932 bytes of the text; false when the device did not take them all.
bool brWriteNarrow(QIODevice& file, const QString& text);
// Upper-cases the ASCII letters a-z in place; true when anything changed.
bool brUpperAscii(QString& text);
