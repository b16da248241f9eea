#pragma once
// Process-wide constants and switches of the drawing database library.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"

#include <QString>

#include <atomic>

// Library constants and process-wide switches (one copy per process, UI thread only).
class _CKMVar {
public:
    // Start value of minima that have no value yet (3.4e38, not the largest double).
    static constexpr double sm_dMAX = 3.4e38;
    // Start value of maxima that have no value yet.
    static constexpr double sm_dMIN = -3.4e38;
    // Length tolerance in millimetres; decides which parts of a transform are void.
    static constexpr double sm_dLenTolr = 1e-6;
    // The zero point and the zero extent.
    static constexpr tagDVT2D sm_zeroDVT2D{0.0, 0.0};
    static constexpr tagDREG2D sm_zeroDREG2D{{0.0, 0.0}, {0.0, 0.0}};

    // sin 10, cos 10 and sin 45 degrees; zero until the environment is loaded.
    static double sm_sin10;
    static double sm_cos10;
    static double sm_sin45;
    // sm_sinT[i] = sin(i / 2 degrees) for i = 0..179, sm_sinT[180] = 1; cos(i / 2) is sm_sinT[180 - i].
    static double sm_sinT[181];

    // While set, one-byte colour codes of old files are taken as they are.
    static int sm_bV4PiwCnvMode;

    // While set, an arc's scan-line crossing that finds nothing retries its end points with
    // widened tolerances (set by area computations for their duration). Per thread, so an
    // area computed on a worker never changes the crossings of another thread.
    static thread_local int sm_bMustHasCrossP;
    // Snap options: alignment points include circle centres (exist) and midpoints/extremes (middle).
    static int sm_bAutoExExist;
    static int sm_bAutoExMiddle;
    // How many entities the navigation touch list keeps.
    static int sm_nNaviLimit;
    // In-place text edit: with the switch set, a line shown smaller than sm_cnTxSize pixels
    // is enlarged to that size.
    static int sm_iTxSw;
    static int sm_cnTxSize;
    // Reference search ("RPicFolder"): bit 0 relative searches, bit 1 the current folder,
    // bit 2 the folders below it; the three configured search folders (empty: skipped).
    static unsigned sm_uRPicSrchFlags;
    static QString sm_pathSrchRef0;
    static QString sm_pathSrchRef1;
    static QString sm_pathSrchRef2;
    // Drawing files carry a copy of each reference's loaded contents.
    static int sm_bEmbedRef;
    // Set while a referenced file is loaded into its reference.
    static int sm_bSXFConvert;
    // Size setting of parameter and prompt characters (0 small, 1 medium, 2 large).
    static int sm_nPrmCharSz;
    // The most length, angle and calculation decimals a drawing may ask for (6 each).
    static int sm_nLenPrecision;
    static int sm_nAngPrecision;
    static int sm_nCalcPrecision;
    // Point-input mode of the operations; mode 3 shows the grid even while it is off.
    static int sm_iPmode;
    // Snap and navigation settings (defined with the snaps, db/select/snap_scope.cpp).
    static unsigned sm_uAutoOpt;
    static int sm_bAutoOld;
    static int sm_bAutoExCross;
    // Automatic mode: two direction guides combined.
    static int sm_bAutoDual;
    static int sm_bAutoOptFree;
    static int sm_bPmodeRegSw;
    static int sm_iPmodeRegSize;
    static int sm_bNavi;
    // The snapped entities of the navigation are highlighted.
    static int sm_bDispNavEnt;
    // The navigation's auxiliary lines are shown ("DispNavAux").
    static inline int sm_bDispNavAux = 0;
    static int sm_bSnapCrsEx;
    static int sm_bNaviLimit;
    static double sm_dSnapAngPitch;
    // Navigation guides: same X and same Y, horizontal and vertical through the base point,
    // the angle pitch (defined with the guides, db/select/navi_dir.cpp).
    static int sm_bSnapEqXY;
    static int sm_bSnapHV;
    static int sm_bSnapAng;
    // Side of the next construction line of an interval series: 0 from the sign of the
    // interval, 1 shown with the pointer.
    static inline int sm_iCLineDir = 0;
    // Mouse wheel in the views ("SwWheelExe"): 0 zoom (up zooms in), 1 zoom (down zooms in),
    // 2 vertical scroll.
    static inline int sm_nWheelExec = 0;
    // Values remembered per value list of the command input bar ("RBListCnt", 7 to 30).
    static inline int sm_cnListBackup = 7;
    // Start folder of "save as": 0 the last folder saved to, 1 a saved drawing's own folder
    // ("SaveasDir").
    static inline int sm_nSaveasDir = 0;
    // Non-zero while the toolbars use large buttons (bitmap resource numbers + 500).
    static inline int sm_nTBarBtnSize = 0;
    // Dynamic drag of nodes by the selection command ("EnDDrag").
    static inline int sm_bEnDynamicDrag = 1;
    // The most selected entities whose nodes the dynamic drag shows ("NodeObjNum"), and the
    // pointer travel in view pixels that turns a press into a drag ("DDragJudgeLen").
    static inline int sm_cnNodeObjNum = 5;
    static inline int sm_nDDragJudgeLen = 10;
    // Pointer travel in view pixels that turns a press of a dimension command on a line or
    // circle into an element drag ("DimJudgeLen").
    static inline int sm_nDimJudgeLen = 10;
    // The end-point command's rule for a line stretched to a line ("SwPntOpt"): 0 moves the end
    // on the picked side of the crossing, 1 always the end nearer the pick.
    static inline int sm_nChxPointEnt = 0;
    // Annotation scaling also applies to the entities inside selected blocks.
    static inline int sm_bAnnScaleBlkElm = 0;
    // Block selection mode ("BlockSelMode"): a block is picked only through its members and its
    // own marks, not anywhere inside its box.
    static inline int sm_bBlockSelMode = 0;
    // Blank-edit mode of the drawing.
    static inline int sm_bBlankEditMode = 0;
    // While set, the grid is drawn even while it is off.
    static int sm_bGridForceDraw;
    // Stop request of a DXF/DWG conversion, set from the progress window's thread.
    static std::atomic<int> sm_bDxfInterrupt;
    // Set by the file-append command: the next DXF/DWG conversion reads in process whatever the
    // parameter file says, and clears it.
    static int sm_bDxfLoadForceReViPS;
    // While set, the DXF bridge works through the PDF/DXF library instead of the engine.
    static int sm_bUseOpenDirectIF;
    // While set, copies keep their drawing groups (db/edit/ops/copy.cpp).
    static int sm_bHoldGrp;
    // The loop methods of the paint and hatching commands also take the inner loops (islands).
    static int sm_bAlsoInLoop;
    // Selection-restore mode: non-zero keeps the backup selection in bit 11 of the entities.
    static int sm_nMode_SelRestore;
    // Drag drawing: while set, the commands draw dragged previews ("DragDraw" of the settings).
    static int sm_bDragDraw;
    // Set while so many drawings are open that the views not in front free their off-screen
    // pictures (the main frame's document count check).
    static int sm_bFreeOffDrawBmp;
    // Display of select-next candidates: 0 the window beside the pointer, 2 the candidate bar.
    static inline int sm_nMSelDpMode = 0;
    // Direction menus of the views: width in degrees of each diagonal sector in eight-direction
    // mode ("SysPopMenuActiveAng"), and the factor on the activation distance there.
    static double sm_dAngleOctalJudge;
    static double sm_dRatioOctalJudge;
    // ---- automation open options (set by the automation interface, read when opening) ----
    // On while an automation call opens or saves a drawing.
    static inline int szl_bOnActiveX = 0;
    // Show the open-options dialog, preset with the values below.
    static inline int szl_bOpenSetDlg = 0;
    // Bit 0 read the environment settings, bit 1 the line-style settings.
    static inline int szl_bLoadEnv = 3;
    // Read the initial values; read the layer settings; read symbol blocks fully separated.
    static inline int szl_bLoadDef = 1;
    static inline int szl_bLoadLayer = 1;
    static inline int szl_bSepSymb = 0;
    // While set, appended symbols stay symbols instead of becoming blocks.
    static inline int sm_bNotConvSymb2Block = 0;
    // Puts the three curve switches back to their start values (tests).
    static void _ckResetCurveSwitches();

    // Sets the three angle constants and fills the sine table (part of loading the environment).
    static void _ckInitConsts();
    // Puts the angle constants and the sine table back to zero (tests).
    static void _ckResetConsts();
};
