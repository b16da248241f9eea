// Export hooks of the drawing surface: what is drawn goes also to the plot file or the PDF
// writer attached to the surface.

#include "db/draw/kdc.h"

#include <QString>

COvpEnv* CKDC::s_pcReposeOvpEnv = nullptr;
CABCPdfEnv* CKDC::s_pcReposePdfEnv = nullptr;

int CKDC::ckIsStroke2TTF() const { return 1; }
QString CKDC::ckIsStroke2TTFName() const { return QString(); }
int CKDC::ckIsExportCLine() const { return 1; }
int CKDC::ckIsPaperRect() const { return 1; }
double CKDC::ckExportGetRasterPitch() const { return 0.1; }
double CKDC::ckExportGetPaintPitch() const { return 0.1; }
void CKDC::ckSetOvpEnv(COvpEnv*) {}
void CKDC::ckExportMakeOvpRecords() {}
void CKDC::ckExportDeleteOvpRecords() {}
void CKDC::ckSetPdfEnv(CABCPdfEnv*) {}
CABCPdfEnv* CKDC::ckTakePdfEnv() { return nullptr; }
void CKDC::ckExportRelease() {}
void CKDC::ckExportRepose() {}
void CKDC::ckExportReStart() {}
int CKDC::ckExportDrawLine(const tagDVT2D&, const tagDVT2D&) { return 0; }
int CKDC::ckExportDrawPolyline(int, const tagDVT2D*, int) { return 0; }
int CKDC::ckExportDrawCircle(const tagDVT2D&, double, int) { return 0; }
int CKDC::ckExportDrawArc(const tagZlARC&) { return 0; }
int CKDC::ckExportDrawOval(const tagZlOVAL&) { return 0; }
int CKDC::ckExportDrawEarc(const tagZlEARC&) { return 0; }
void CKDC::ckExportClipCirc(const tagDVT2D&, double) {}
void CKDC::ckExportClipPoly(int, const tagDVT2D*) {}
void CKDC::ckExportClipBox(const tagDVT2D*) {}
void CKDC::ckExportDrawAttr(int, CZlBase*, COLORREF, int, int, int) {}
void CKDC::ckExportDrawAttr(CZlEnt*, CZlBase*, int) {}
void CKDC::ckExportDrawImage(CZlEnt*, double, double, double, double) {}
void CKDC::ckExportDrawText(const tagDVT2D&, const char16_t*, const _CZlFont*, int, int) {}
