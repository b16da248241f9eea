#pragma once
// The image placement (1163): a TIFF, JPEG or bitmap file is loaded into a raster image entity
// held by the command (a TIFF through the converter program "Gravelin" first), then copies
// of it are placed at each click with a reference position, scale, right-angle turn and
// mirrors.

#include "cmd/app/menu_keys_res.h"
#include "cmd/ops/edit/op_move.h"
#include "db/special/img_ent.h"

#include <QString>

class CKOpInImage : public CKOpMove {
public:
    CKOpInImage();
    ~CKOpInImage() override;
    const char* ckClassName() const override { return "CKOpInImage"; }

    BOOL ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                      unsigned autoFlags) override;
    BOOL ckRestart(int flag) override;
    int ckOnStep() override;
    int ckBackStep(int n) override;
    UINT ckGetCmdNameID() override { return 10082; }
    UINT ckGetModeNameID() override { return 0; }
    // The drawing menu.
    UINT ckGetPopupMenuID() override { return IDR_OPE_DRAW; }
    _CZlEntAttr* ckGetEntAttr(int kind) override;
    UINT ckGetStepMessageID() override;
    void ckOnMovePoint(UINT flags) override;
    BOOL ckDrawOpe(CKDC& dc, int arg) override;
    void ckOnDrawCapture(CKDC& dc) override;
    void ckOnDrawOpe(CKDC& dc) override;
    BOOL ckGetOpeReg2D(CKDReg2D& region) override;
    unsigned ckGetPmodeFlags() override { return ckGetSourceStep() >= 1 ? 513u : 0u; }
    int ckGetSourceStep() override;
    int ckOnCmdParam(CKCmdPack* pack) override;
    void ckSetCmdValue(int index, double value, int mode) override;
    void ckUpdateCmdUI(int index, CCmdUI* cmdUI) override;
    const CKRBarItemDef* ckGetRBarDef() override;
    void ckDoRBarExchange(CKRBarExchange* ex) override;

    // Reloads the image entity's defaults and refreshes the property sheet.
    virtual void ckReloadImgDef();
    // The image copies are made from: the source command's, or this one's; null at step 0.
    virtual CZlImgEnt* ckGetPlaceImage();

    // The file step: dialog, TIFF test and conversion, loading. 1 when an image is held.
    int ckStepFile();
    // The held image gets the scale and its place for the reference position at m_vtPlace;
    // m_vtOutline its turned and mirrored corners.
    void ckCalcImgOutline();

    void ckOnBarRefPos();
    void ckOnBarImgScale();
    void ckOnBarImgAngle();
    void ckOnBarMirrorV();
    void ckOnBarMirrorH();
    void ckOnStyleLoad();

    CZlImgEnt m_imgEnt;
    double m_dImgScale = 1.0;
    double m_dImgAngle = 0.0; // degrees
    int m_nRefPos = 2;
    int m_bMirrorV = 0;
    int m_bMirrorH = 0;
    tagDVT2D m_vtPlace{0.0, 0.0};
    tagDVT2D m_vtOutline[5]{};
    QString m_strImgPath;

    // The dialog's filter index (0: the first filter), kept between uses of the command.
    static int sm_nFilterIndex;

protected:
    void ckBuildMsgMap(CKOpMsgMap& map) override;

private:
    // Changes a bar value with the overlay refreshed around it.
    template <class F>
    void ckChangeOutline(F change);
};

// The TIFF conversion: Gravelin in the program folder turns source into a bitmap in a fresh,
// exclusively created file of the private temporary folder. The bitmap's path on success (the
// program ended by itself with exit code 0 within the time limit and the bitmap reads as one);
// empty on any failure, with no file left behind and no process left running.
QString ckConvertTiffToBitmap(const QString& source);

namespace tvimage {
// Tests: the converter program (empty: Gravelin in the program folder again) and the time
// limit in milliseconds (0: 30000 again).
void setConverterForTests(const QString& program);
void setConvertTimeLimitForTests(int ms);
} // namespace tvimage
