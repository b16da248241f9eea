#pragma once
// Undo record 81 of line pop: the lines taken up are replaced by new lines in one step.
//
// Scratch layout: i32 first new index, u32 first new identifier, i32 n, n x E (the new lines),
// i32 m, m x i32 replaced indexes (ascending), m x E (the replaced lines). E: u8 blanked bit,
// then the entity's record (type code and current revision), which never keeps that bit.

#include "db/edit/undo/cmd.h"

#include <cstdint>
#include <vector>

class CZlEnt;

// Data of the line-pop record.
struct CKCmdLinePopParam {
    int32_t firstIndex = 0;                       // index of the first new line once appended
    UINT firstId = 0;                             // identifier of the first new line
    const std::vector<CZlEnt*>* news = nullptr;   // the new lines (identifiers set)
    const std::vector<int>* indexes = nullptr;    // replaced lines, ascending
    const std::vector<CZlEnt*>* olds = nullptr;   // copies of the replaced lines
};

class CKCmdLinePop : public CKCmd {
public:
    using CKCmd::CKCmd;
    USHORT ckType() override { return 81; }
    int ckOnOpeBegin(void* data) override;
    int ckUndo(CKCmdKnot& knot) override;
    int ckRedo(CKCmdKnot& knot) override;

private:
    // Undoes or redoes the replacement.
    int replay(CKCmdKnot& knot, bool undo);
    // Reads the record; 0 (with nothing kept) when it does not fit the group.
    int readRecord(CKCmdKnot& knot, int32_t& firstIndex, UINT& firstId, std::vector<CZlEnt*>& news,
                   std::vector<int>& indexes, std::vector<CZlEnt*>& olds);
};
