#pragma once
// The file-head part of a drawing database: tag directory, revisions, picture information,
// reference record, file properties, environment and defaults.

#include "db/core/def.h"
#include "db/core/env.h"
#include "db/core/head_rec.h"
#include "db/core/pic_info.h"
#include "db/core/prop.h"

// The file-head part of a drawing database.
class CZlHead {
public:
    // The revision a new drawing is written as.
    static constexpr int kCurRevision = 20;

    CZlHead() = default;
    CZlHead(const CZlHead&) = delete;
    CZlHead& operator=(const CZlHead&) = delete;

    // The drawing's environment, picture information and defaults.
    CZlEnv* ckGetCZlEnv() { return &m_env; }
    const CZlEnv* ckGetCZlEnv() const { return &m_env; }
    CZlPicInfo* ckGetCZlPicInfo() { return &m_picInfo; }
    CZlDef* thisDef() { return &m_def; }
    // The reference record and the file properties.
    CZlRef& theZlRef() { return m_ref; }
    CZlProp& theZlProp() { return m_prop; }

    // Colour confirmation: 1 and the colour of layer index layer (0-254) while every entity is
    // shown in its layer's colour; else 0.
    int coGetLayerConfirmRGB(int layer, COLORREF& out, int printing) const;
    // 1 and the background or lock colour of a layer so shown (and not hidden); else the
    // confirmation answer.
    int coGetLayerLockRGB(int layer, COLORREF& out, int printing) const;

    CZlTag m_tag;                     // directory
    int32_t m_iRevFile = kCurRevision;   // the revision the file was read as
    int32_t m_iRevTarget = kCurRevision; // the revision the next write produces
    int32_t m_iParamCn = 0;           // parameter count
    int32_t m_bSelOnly = 0;           // write the selection only
    int32_t m_bSymbol = 0;            // write as a symbol
    CZlPicInfo m_picInfo;
    CZlProp m_prop;
    CZlRef m_ref;
    CZlEnv m_env;
    CZlDef m_def;
};
