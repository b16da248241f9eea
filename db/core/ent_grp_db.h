#pragma once
// What an entity group reads and asks of its drawing database, its environment and of the
// entities that own member groups. Internal to the entity group's sources.

#include "platform/win_types.h"

#include <cstdint>

class CKDReg2D;
class CZlGrpCn;
class CZilDocBase;
class CZlBase;
class CZlEnt;
class CZlEntGrp;
class CZlLayer;
struct tagDVT2D;

namespace zlgrp {

// Counts the entity into a counter block (step 1) or out of it (step -1): kind, markup,
// blanked, construction line, clip text, pop-in, clipping block, symbol members.
void countInto(CZlGrpCn& cn, CZlEnt* e, int step);

// --- the database ---
// Raises the identifier counter and returns the new value.
UINT newEntID(CZlBase* base);
// The identifier mode: 0 new identifiers, 1 new ones recording parametric entities' old
// identifiers, 2 keep the identifiers.
int entIDMode(CZlBase* base);
// Notes a parametric entity's index, old identifier and parameter order in the database's
// renumbering list (identifier mode 1).
void recordParamRenumber(CZlBase* base, CZlEnt* ent, int index);
// Whether the database is a work copy (records no undo).
bool isWorkDB(CZlBase* base);
// Opens an undo step in the database's undo tree; 0 when it cannot open.
int cmdBegin(CZlBase* base, USHORT type, int join, void* param);
// Closes the step in the database's undo tree.
void cmdEnd(CZlBase* base, int ok, void* param);
CZlEntGrp* rootGrp(CZlBase* base);
CZlEntGrp* editedGrp(CZlBase* base);
bool isEdBlockDrawDisabled(CZlBase* base);
CZilDocBase* document(CZlBase* base);
// The display tests of a drawing's entities (mode below 0: the filter mode). Holds what it
// reads of the drawing for a walk over many entities; make a new one after display changes.
class DispTest {
public:
    // The display state of base (everything shown without a database); blanked entities are
    // shown when showBlanked is set.
    DispTest(CZlBase* base, bool showBlanked);
    // The extended test (markups, blanked entities, selected entities, modes 3 and 4): 1
    // when the entity is shown.
    int operator()(CZlEnt* ent, int mode = -1) const;
    // The basic test: layer, display filter and drawing groups.
    int basic(CZlEnt* ent, int mode = -1) const;
    // operator()(ent) inside a run (DispRun): the answers for entities that differ only in
    // their kind, layer, drawing groups and flag bits are kept while the run lasts.
    int inRun(CZlEnt* ent) const;

private:
    friend class DispRun;
    // Kept answers by layer; a key of 0 is empty.
    struct RunMemo {
        uint64_t key[256] = {};
        int shown[256] = {};
    };

    // The layer rule: 0 when the entity's layer fails the layer test of the mode.
    int layerOk(CZlEnt* ent, int mode) const;

    CZlBase* m_pBase = nullptr;
    bool m_showBlanked;
    bool m_hideMarkups = false;
    bool m_layersOn = false; // layer states apply
    bool m_filterOn = false; // display filter on
    // Bit i: drawing group i hidden; read on first need.
    WORD hiddenGroups() const;
    mutable WORD m_hiddenGroups = 0;
    mutable bool m_groupsRead = true;
    int m_mode = 0;          // the filter mode
    RunMemo* m_memo = nullptr; // set by a run
};

// While it lives, the group's additions (CZlEntGrp::ckInc) on this thread use one display test
// made here instead of one per entity: for a read of many records, during which the display
// state does not change. Runs nest; a group other than the innermost run's makes its own.
class DispRun {
public:
    explicit DispRun(CZlEntGrp* grp);
    ~DispRun();
    DispRun(const DispRun&) = delete;
    DispRun& operator=(const DispRun&) = delete;
    // The test of the innermost run when it is grp's; null otherwise.
    static const DispTest* of(const CZlEntGrp* grp);

private:
    const CZlEntGrp* m_grp;
    DispTest m_test;
    DispRun* m_outer;
    DispTest::RunMemo m_memo;
};
// The nesting scale (1 for a root group).
double nestScale(CZlBase* base);
// Print angle (0 when not set) and origin ((0, 0) when not set).
double printAngle(CZlBase* base);
tagDVT2D printOrigin(CZlBase* base);
// Raises and lowers the update nesting counter.
void updateBegin(CZlBase* base);
void updateEnd(CZlBase* base);
// Layer table of the picture information: clears every in-use mark; false without one.
bool clearLayerUse(CZlBase* base);
// Marks layer (1-255) in use; returns whether it is hidden (status bit 0).
bool markLayerUsed(CZlBase* base, int layer);

// --- the environment ---
// Bit 20 of the environment's flag word (colours of referenced drawings count).
bool envRefColors(CZlBase* base);
// Bit 0 of the block construction-line word (construction lines of blocks hidden).
bool envHideBlockCLines(CZlBase* base);
// The environment's conversion of a scale factor.
double envScaleZ2D(CZlBase* base, double scale);
// The environment's unit length in millimetres.
double envUnitLength(CZlBase* base);

// --- entities with member groups or data of their own kinds ---
// The member group of a block or reference; null for any other entity.
CZlEntGrp* memberGrp(CZlEnt* ent);
// The clipping switch of a block (bit 13 of its flag word).
bool isClipBlock(CZlEnt* block);
// A block's own scale when its own-scale switch is set (false otherwise); with the picture
// scale applied for a block inside a reference picture.
bool blockOwnScale(CZlEnt* block, double& scale, double& second);
// The scale of a reference picture.
bool rpictScale(CZlEnt* rpict, double& scale);
// Box extent of a block (the empty-block square when it has no extent); false for anything
// but a block.
bool blockBoxReg(CZlEnt* block, CKDReg2D& out);
// Extent of the four frame corners of a reference.
bool refFrameReg(CZlEnt* ref, CKDReg2D& out);
// Print extent of a reference or a block for the print origin and angle.
bool printReg(CZlEnt* ent, const tagDVT2D& origin, double sin, double cos, CKDReg2D& out);
// Adds the colours of a reference's drawing to the map.
void refColors(CZlEnt* ref, BYTE* map);

} // namespace zlgrp
