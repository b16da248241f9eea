#pragma once
// Layer-colour files (".Lc13"): the colour setting of each of the 255 layers and the layer
// display options of the environment, and their loading into a new drawing.

#include "ui/settings/profile.h"

#include "db/draw/mcolor.h"

#include <QStringView>

#include <array>

class CZlBase;
class CZlEnv;
class CZlLayer;

// What the layer dialog keeps in a layer-colour file: the four switches, the two lock colours
// and the confirmation colour (palette index) of each of the 255 layers.
struct LayerColourSet {
    BYTE backSw = 0, onlySw = 0, confSw = 0, markupSw = 0;
    MCOLOR colBack{1}, colOnly{1};
    std::array<DWORD, 255> colours{};
};

// A layer-colour file, named per call; m_nStatus tells why a write failed.
class CkProfileLayerValue : public CkProfile {
public:
    // The default confirmation colour of layer n (1-255): n, n + 247 for 9-16, n - 8 from 17.
    static DWORD DefaultLayerColour(int n);
    // The layer dialog's reading: every key on its own, a missing key giving its default
    // (switches 0, lock colours 1, the layer's default colour). 0 when the file is no
    // readable regular file (nothing set).
    int ReadDialogData(QStringView file, LayerColourSet& out);
    // The layer dialog's writing, keys in the order BackSSw, OnlySSw, ConfCSw, MarkupSw,
    // ColBack, ColOnly, ColConf001-255; 1, or 0 with m_nStatus.
    int WriteDialogData(QStringView file, const LayerColourSet& in);

    enum { STATUS_OK = 1, STATUS_FAILED = -2, STATUS_NOSPACE = -3 };
    static constexpr int kWriteSpace = 1024;

    CkProfileLayerValue();

    // Applies the file to the drawing: layers 1-255 become empty layers with the colours of
    // the file (up to the first absent "ColConf" key; the rest keep the colours of a new
    // drawing), and the present environment keys are set. 1; 0 for a bad name or no drawing.
    int ReadData(CZlBase* base, QStringView file);
    // Saves the layer colours and the six environment keys; 1, or 0 with m_nStatus.
    int WriteData(CZlBase* base, QStringView file);
    // Writes the six environment keys (null file: the object's; a given file for this call only).
    int WriteLockLayer(CZlEnv* env, QStringView file);

    int m_nStatus = STATUS_OK;

protected:
    // 1 when the name ends in ".Lc13" (any case).
    int FileNameCheck(QStringView file);
    // Colour settings of layers 1-255 from "ColConf001"... up to the first absent key; 1.
    int ReadLayerInfo(CZlLayer* layers);
    int WriteLayerInfo(CZlLayer* layers);
    // Sets the environment items whose keys are present; 1.
    int ReadLockLayer(CZlEnv* env);
};

// Applies file (null: the program's layer-colour setting file) to the drawing; ReadData's result.
int ckLoadLayerInfo(CZlBase* base, QStringView file = {});
