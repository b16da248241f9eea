#pragma once
// Undo record of placing the lines of a text file as text entities (79).
//
// Scratch layout: u8 the template's blanked bit, the template text's revision-20 record
// (written with its text emptied, no type byte; it never keeps that bit), i32 L, L UTF-16
// units, i32 mode, i32 k, k points, i32 entity count before.
// Undo deletes every entity added after the recorded count; redo places the text again.

#include "db/edit/undo/cmd.h"
#include "db/geom/dvt2d.h"

#include <cstdint>

class CZlAText;
class QString;

// Data of the record: the template, the text, the placement mode and its k points (1 for
// mode 0, 3 for mode 1, 2 for the others).
struct CKCmdTextFileParam {
    CZlAText* tmpl = nullptr;
    const QString* text = nullptr;
    int32_t mode = 0;
    int32_t count = 0;
    const tagDVT2D* points = nullptr;
};

class CKCmdTextFile : public CKCmd {
public:
    static constexpr USHORT kType = 79;
    explicit CKCmdTextFile(CKCmdTree* tree) : CKCmd(tree) {}
    USHORT ckType() override { return kType; }
    // Writes the record; the template's text is emptied for the write and becomes "Reqvr"
    // once the record is written (empty when the write fails).
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

private:
    // Reads the record back; undo deletes the placed lines, redo places them again.
    int replay(CKCmdKnot& knot, bool redo);
};
