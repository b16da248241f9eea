/*
 * Places picture files in the drawing in two steps: the first asks for a file and loads it into
 * the work entity m_imgEnt, the second puts a duplicate at the clicked point. ckCalcImgOutline
 * works out position and frame from the reference point, scale, angle and mirrors, and has to run
 * after a change to one of these or to m_vtPlace. Rotation and mirroring are applied to the frame
 * and to the placed copy, not to the work entity. When the command works in another document than
 * the one it began in, step, picture and path are taken from the source operation. TIFF files
 * first go through an external program that writes a temporary bitmap.
 */
#include "cmd/ops/draw/op_in_image.h"

#include "cmd/app/cmd_ids.h"
#include "cmd/app/cmd_table.h"
#include "cmd/app/doc.h"
#include "cmd/app/view.h"
#include "cmd/ops/bars/rbar_item_def.h"
#include "cmd/ops/core/cmd_pack.h"
#include "cmd/ops/core/op_msg_map.h"
#include "cmd/ops/core/rbar_exchange.h"
#include "cmd/ops/core/op_select.h"
#include "cmd/ops/draw/op_in_circle.h"
#include "db/core/base.h"
#include "db/core/ent_attr_map.h"
#include "db/core/ent_grp.h"
#include "db/core/hints.h"
#include "db/core/prop.h"
#include "db/core/temp_folder.h"
#include "db/draw/kdc.h"
#include "db/draw/kui.h"
#include "db/geom/mvar.h"
#include "db/geom/point_transform.h"
#include "db/geom/reg2d.h"
#include "platform/msgbox.h"
#include "platform/regular_file.h"
#include "platform/run_program.h"
#include "res/zil_res.h"
#include "ui/files/file_dialog.h"
#include "ui/kit/kit_wnd.h"
#include "ui/settings/profile_work_memo.h"
#include "ui/settings/ui_paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Remembered for the whole program run and counted from 0, while the dialog counts its filters
// from 1.
int CKOpInImage::sm_nFilterIndex = 0;

namespace {

constexpr double kImgRadPerDeg = 0.017453292519943295;
constexpr int kImgTimeLimitMs = 30'000;
constexpr int kImgChange = 1;
constexpr UINT kImgMsgLoadFailed = 3045;
// Indexed by the bar's angle combo and by the command codes 110 to 113, so the order must match
// both.
constexpr int kImgAngles[4] = {0, 90, 180, 270};

enum ImgBarItem : int {
    kImgItemStyle = 60,
    kImgItemRefPos = 61,
    kImgItemScale = 140,
    kImgItemAngle = 46,
    kImgItemMirrorV = 51,
    kImgItemMirrorH = 52
};

// Runs down the columns: index = column * 3 + row, with columns left, middle, right and rows top,
// middle, bottom. ckCalcImgOutline takes the index apart in the same way.
const char16_t* const kImgRefTexts[] = {u"左上", u"左中", u"左下", u"中上", u"中央", u"中下", u"右上", u"右中", u"右下"};
const CKRBarBmpList kImgRefList{9, nullptr, kImgRefTexts};

const CKRBarItemDef kImgBar[] = {{91, 20, 0, 0, {}, nullptr},
                                 {97, 20, 0, 0, {}, nullptr},
                                 {135, 30, 0, 0, {}, nullptr},
                                 {3, 8, 0, 0, {}, nullptr},
                                 {60, 0, 0, 0, rbBitmap(9133), u"スタイル読込"},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {61, 0, 0, 0, rbList(&kImgRefList), u"基準点"},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {4, 0, 0, 0, rbText(u"倍率:"), nullptr},
                                 {140, 44, 0, 0, {}, nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {4, 0, 0, 0, rbText(u"角度:"), nullptr},
                                 {46, 24, 0, 0, rbText(u"0\n90\n180\n270"), nullptr},
                                 {1, 8, 0, 0, {}, nullptr},
                                 {51, 0, 0, 0, {}, u"垂直対称"},
                                 {52, 0, 0, 0, {}, u"水平対称"},
                                 {0, 0, 0, 0, {}, nullptr}};

const QString kImgFilter = QStringLiteral(
    "Tagged Image File Format(*.tif)|*.tif|JPEG(*.jpg)|*.jpg|Windowsﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp||");
const QString kImgTitle = QStringLiteral("イメージファイルを開く");
const QString kImgMsgReadOnly =
    QStringLiteral("指定されたファイルは開けません。\n別フォルダにコピーするか、別のファイルを指定してください。");
const QString kImgMsgConvert =
    QStringLiteral("Tiffファイルの変換に失敗しました。\n指定のファイルが正しく読み込めない場合があります。");

QString& converterOverride() {
    static QString program;
    return program;
}
// 0 or less means that the normal limit applies.
int& timeLimitOverride() {
    static int ms = 0;
    return ms;
}

bool isTiffName(const QString& path) {
    return path.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive);
}

// The file opens for reading and writing (a regular file only; nothing is changed).
bool opensReadWrite(const QString& path) {
    // O_NONBLOCK keeps the open from waiting on something that is not a plain file, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Tested on the open descriptor, not the path, so the answer is about the very file that was
    // opened.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

// A fresh empty file of the private temporary folder, created exclusively; empty on failure.
QString freshBitmapName() {
    // Used just for its folder; the file name itself comes from QTemporaryFile.
    const QString probe = _oMakeFullTempName(QStringLiteral("g"));
    if (probe.isEmpty()) return {};
    QTemporaryFile file(QFileInfo(probe).absolutePath() + QStringLiteral("/gravelin-XXXXXX.bmp"));
    // The file must outlive this object, because the converter writes to it by name; deleting it
    // is up to the caller.
    file.setAutoRemove(false);
    if (!file.open()) return {};
    return file.fileName();
}

// Accepts a regular file that has at least 54 bytes and begins with the letters BM. A shorter file
// fails because the count read differs from the buffer size.
bool readableBitmap(const QString& path) {
    unsigned char head[54];
    return plat::readRegularFileHead(path, head, sizeof head) == qint64(sizeof head) && head[0] == 'B' &&
           head[1] == 'M';
}

// Finds the operation that owns the loaded picture: this one, or the source operation when working
// in another document. The result is null if the source is missing or is another kind of
// operation.
CKOpInImage* sourceImageOp(CKOpInImage* self) {
    if (!self->ckIsOtherDoc()) return self;
    return dynamic_cast<CKOpInImage*>(self->ckGetSourceOperate());
}

const CKOpMakerRegistration kRegInImage("CKOpInImage",
                                        [](const std::vector<int>&) -> CKOperate* { return new CKOpInImage(); });

} // namespace

namespace tvimage {
void setConverterForTests(const QString& program) { converterOverride() = program; }
void setConvertTimeLimitForTests(int ms) { timeLimitOverride() = ms; }
} // namespace tvimage

// Returns the name of a temporary bitmap, which the caller has to delete, or an empty string on
// failure.
QString ckConvertTiffToBitmap(const QString& source) {
    const QString program =
        converterOverride().isEmpty() ? Zilui_GetBinPath() + QStringLiteral("Gravelin") : converterOverride();
    const QString target = freshBitmapName();
    if (target.isEmpty()) return {};
    const int limit = timeLimitOverride() > 0 ? timeLimitOverride() : kImgTimeLimitMs;
    const plat::ProgramRun run = plat::runProgram(program, {source, target}, limit);
    // A good exit alone is not enough: the output must also have a bitmap header, since the empty
    // target exists before the program starts.
    if (run.succeeded() && readableBitmap(target)) return target;
    // The file was created before the run, so it is removed on failure too.
    QFile::remove(target);
    return {};
}

// ---------------------------------------------------------------- life cycle

CKOpInImage::CKOpInImage() : CKOpMove(1, 0) { ckSetOverlayMode(1); }

CKOpInImage::~CKOpInImage() = default;

BOOL CKOpInImage::ckInitialize(CZilDoc* doc, CZilDoc* srcDoc, CZlBase* base, int cmdId, int pointMax,
                               unsigned autoFlags) {
    // Calls CKOperate directly, going past CKOpMove, as the other overrides here do; the moving
    // command's own handling is not wanted in between.
    if (!CKOperate::ckInitialize(doc, srcDoc, base, cmdId, pointMax, autoFlags)) return 0;
    if (base) m_imgEnt.ckLoadDef(base, 0xffff);
    // The bar's attribute map: the fields of an object, the main colour among them.
    _CZlEntAttrMAP& map = CKOpSelect::ckSharedAttrMap();
    // The attribute map is shared through CKOpSelect, so it is set up afresh at each start,
    // whatever was left in it before.
    map.ckInit4(0);
    map.m_by[_CZlEntAttrMAP::COLOR1] = 0;
    return 1;
}

// Going back to step 0 drops the picture and its path. A call with flag 0 at a later step keeps
// them, so the same picture can be placed again.
BOOL CKOpInImage::ckRestart(int flag) {
    if (flag) m_nPoint = 0;
    if (m_nPoint == 0) {
        m_imgEnt.Clear();
        m_strImgPath.clear();
        // Posted only in the document that owns the picture; in another document the source
        // operation looks after the file step.
        if (!ckIsOtherDoc()) ckPostCmdMessage(ID_OPECMD_INC);
    }
    return CKOperate::ckRestart(flag);
}

_CZlEntAttr* CKOpInImage::ckGetEntAttr(int kind) {
    (void)kind;
    return &m_imgEnt;
}

UINT CKOpInImage::ckGetStepMessageID() { return ckGetSourceStep() <= 0 ? 10925 : 10927; }

// The step that counts is the source operation's when there is one, since that is where the
// picture was loaded.
int CKOpInImage::ckGetSourceStep() {
    if (ckIsOtherDoc())
        if (CKOperate* src = ckGetSourceOperate()) return src->ckGetSourceStep();
    return m_nPoint;
}

// Null until a picture has been loaded. In another document this is the source operation's entity,
// so ckCalcImgOutline then writes scale and position into that entity.
CZlImgEnt* CKOpInImage::ckGetPlaceImage() {
    if (ckGetSourceStep() < 1) return nullptr;
    CKOpInImage* src = sourceImageOp(this);
    return src ? &src->m_imgEnt : &m_imgEnt;
}

void CKOpInImage::ckReloadImgDef() {
    if (m_pBase) m_imgEnt.ckLoadDef(m_pBase, 0xffff);
    ckRefreshPropSheet(1, 0);
}

// ---------------------------------------------------------------- steps

int CKOpInImage::ckOnStep() {
    // Handles the file step first, here or in the source operation; the rest places the picture.
    if (ckIsOtherDoc()) {
        CKOperate* src = ckGetSourceOperate();
        // Another document can't place anything before the source has a picture, so the step is
        // passed on to the source.
        if (ckGetSourceStep() < 1) return src ? src->ckOnStep() : m_nPoint;
    } else if (m_nPoint == 0) {
        ckStepFile();
        return m_nPoint;
    }
    CZlImgEnt* image = ckGetPlaceImage();
    CZlEntGrp* grp = ckThisEntGrp();
    if (!image || !grp || !image->IsImageValid()) return m_nPoint;
    m_vtPlace = m_vtInput;
    // Brings the work entity's scale and position in line with the clicked point before it is
    // duplicated.
    ckCalcImgOutline();
    auto* copy = static_cast<CZlImgEnt*>(image->ckDup(grp));
    if (!copy) return m_nPoint;
    // Rotation, then mirror V, then mirror H, each about m_vtPlace: the same order as in
    // ckCalcImgOutline. With another order the placed picture would not match the frame the user
    // saw.
    if (m_dImgAngle != 0.0) {
        const double a = m_dImgAngle * kImgRadPerDeg;
        copy->ckRotate(&m_vtPlace, std::sin(a), std::cos(a), grp);
    }
    if (m_bMirrorV) copy->ckMirror(&m_vtPlace, 1.0, 0.0, grp);
    if (m_bMirrorH) copy->ckMirror(&m_vtPlace, 0.0, 1.0, grp);
    copy->m_pProp = std::make_unique<CZlProp>();
    // The file the user chose. For a TIFF the picture was loaded from a temporary bitmap that no
    // longer exists, so that name would be of no use.
    const QString path = sourceImageOp(this) ? sourceImageOp(this)->m_strImgPath : m_strImgPath;
    copy->m_pProp->ckAddItem(u"OriginalPathName", reinterpret_cast<const char16_t*>(path.utf16()));
    if (!grp->ckCmdInc(copy, 1, 0)) return m_nPoint;
    _CKMVar::sm_bDragDraw = 0;
    ckSetModifiedFlag(1);
    // Measured on the turned and mirrored copy, so the redraw covers the picture as placed.
    CKDReg2D reg;
    reg.kPreReg();
    copy->ckCalReg2D(&reg, grp);
    ckSetCurPoint(m_vtInput);
    ckUpdateDrawHint4(&reg);
    return CKOperate::ckOnStep();
}

// Asks for a file and loads it. Returns 1 with the command at step 1, or 0 after a cancel or a
// failed load, when the default tool takes over.
int CKOpInImage::ckStepFile() {
    QString initial;
    {
        CkProfileWorkMemo memo;
        initial = memo.GetLastImageDataPath();
    }
    QString chosen;
    // Asks again only for a TIFF that can't be opened for reading and writing; other file types
    // leave the loop at the first choice.
    for (;;) {
        CKFileDialog dlg(1, u"*.tif", initial, 4102, kImgFilter, tvui::mainWindow());
        dlg.SetTitle(kImgTitle);
        dlg.SetFilterIndex(sm_nFilterIndex + 1);
        if (dlg.DoModal() != IDOK) {
            ckToolDefault();
            return 0;
        }
        // Back to counting from 0: filter 2 in the dialog is kept as 1, and max() stops an index
        // of 0 from becoming -1.
        sm_nFilterIndex = std::max(0, dlg.GetFilterIndex() - 1);
        chosen = dlg.GetPathName();
        if (!isTiffName(chosen) || opensReadWrite(chosen)) break;
        plat::messageBox(kImgMsgReadOnly, MB_OK);
    }
    QString bitmap;
    if (isTiffName(chosen)) {
        bitmap = ckConvertTiffToBitmap(chosen);
        // A failed conversion is not the end: after the message the loader is given the original
        // TIFF.
        if (bitmap.isEmpty()) plat::messageBox(kImgMsgConvert, MB_OK);
    }
    const QString load = bitmap.isEmpty() ? chosen : bitmap;
    const int loaded = m_imgEnt.LoadImageObjectFile(load, ckThisEntGrp());
    // Deleted before the result is tested, so the temporary file goes away whether or not the load
    // worked.
    if (!bitmap.isEmpty()) QFile::remove(bitmap);
    if (!loaded) {
        _ZilMessageBox(kImgMsgLoadFailed, MB_OK);
        ckToolDefault();
        return 0;
    }
    // Has to be set before ckCalcImgOutline, which gets no picture from ckGetPlaceImage while the
    // step is below 1.
    m_nPoint = 1;
    const int slash = chosen.lastIndexOf(QLatin1Char('/'));
    // Keeps the folder with its closing slash: /data/pics/a.tif gives /data/pics/. A file directly
    // in the root has its slash at 0 and is not remembered.
    if (slash > 0) {
        CkProfileWorkMemo memo;
        memo.WriteLastImageDataPath(chosen.left(slash + 1));
    }
    m_vtPlace = m_vtInput;
    // The current point, if there is one, is preferred to the input point for the first frame.
    if (tagDVT2D cur; ckGetCurPoint(&cur, 0)) m_vtPlace = cur;
    ckCalcImgOutline();
    m_strImgPath = chosen;
    // The qualified call avoids this class's own ckOnStep, which would go on to place the picture
    // at once.
    CKOperate::ckOnStep();
    return 1;
}

// In another document the step back is left to the source operation. Here, arriving at 0 restarts
// the command, which drops the loaded picture.
int CKOpInImage::ckBackStep(int n) {
    if (ckIsOtherDoc()) {
        CKOperate* src = ckGetSourceOperate();
        return src ? src->ckBackStep(n) : CKOperate::ckBackStep(n);
    }
    ckRedrawOpe(0);
    const int result = CKOperate::ckBackStep(n);
    if (result != 0) return result;
    ckRestart(1);
    return 0;
}

// ---------------------------------------------------------------- geometry and preview

void CKOpInImage::ckCalcImgOutline() {
    CZlImgEnt* image = ckGetPlaceImage();
    if (!image) return;
    CZlEntGrp* grp = ckThisEntGrp();
    image->m_dScale = m_dImgScale;
    // Measured at the origin first, because width and height at the present scale are needed to
    // find the position.
    image->m_vtPos = tagDVT2D{0.0, 0.0};
    CKDReg2D reg;
    image->ckCalReg2D(&reg, grp);
    const double w = reg.vmax.x - reg.vmin.x, h = reg.vmax.y - reg.vmin.y;
    const tagDVT2D p = m_vtPlace;
    const int col = m_nRefPos / 3, row = m_nRefPos % 3;
    // Columns left, middle, right; rows top, middle, bottom.
    image->m_vtPos = tagDVT2D{p.x - w * col / 2.0, p.y - h * (2 - row) / 2.0};
    image->ckCalReg2D(&reg, grp);
    // The corners are taken from the upright picture at its final position, then turned and
    // mirrored about p; the entity itself stays upright.
    m_vtOutline[0] = tagDVT2D{reg.vmin.x, reg.vmin.y};
    m_vtOutline[1] = tagDVT2D{reg.vmax.x, reg.vmin.y};
    m_vtOutline[2] = tagDVT2D{reg.vmax.x, reg.vmax.y};
    m_vtOutline[3] = tagDVT2D{reg.vmin.x, reg.vmax.y};
    if (m_dImgAngle != 0.0) {
        const double a = m_dImgAngle * kImgRadPerDeg;
        _kRotateVt2Ds(4, m_vtOutline, &p, std::sin(a), std::cos(a));
    }
    if (m_bMirrorV) _kMirrorYVt2Ds(4, m_vtOutline, p.x);
    if (m_bMirrorH) _kMirrorVt2Ds(4, m_vtOutline, p.y);
    // Repeats the first corner so that the five points draw a closed frame.
    m_vtOutline[4] = m_vtOutline[0];
}

void CKOpInImage::ckOnMovePoint(UINT flags) {
    // Before a picture is loaded there is no frame to move, and the base class handles the
    // movement alone.
    if (ckGetSourceStep() >= 1) {
        m_vtPlace = m_vtInput;
        ckCalcImgOutline();
    }
    CKOperate::ckOnMovePoint(flags);
}

BOOL CKOpInImage::ckDrawOpe(CKDC& dc, int arg) {
    (void)dc, (void)arg;
    // Reports the drawing as done without drawing; the frame is drawn in ckOnDrawOpe.
    return 1;
}

void CKOpInImage::ckOnDrawCapture(CKDC& dc) { CKOperate::ckOnDrawCapture(dc); }

void CKOpInImage::ckOnDrawOpe(CKDC& dc) {
    CZlImgEnt* image = ckGetPlaceImage();
    if (!image) return;
    const int rop = CKUi::sm_rgbFrg != 0 ? 7 : 10;
    dc.kDrawOpPolyLine(5, m_vtOutline, rop, CKDC::sm_ckUI.m_pcPenOpe.get());
    // The picture itself is shown while dragging only at angle 0, because the work entity is not
    // rotated and would not fit a turned frame.
    if (kIsDragDraw() && ckGetSourceStep() == 1 && m_dImgAngle == 0.0) image->czDraw(dc);
}

BOOL CKOpInImage::ckGetOpeReg2D(CKDReg2D& region) {
    if (!ckGetPlaceImage()) return 0;
    region.kPreReg();
    // Measured from the frame, so rotation and mirrors are included.
    region.kExpand(5, m_vtOutline);
    return 1;
}

// ---------------------------------------------------------------- options

template <class F>
void CKOpInImage::ckChangeOutline(F change) {
    // Common path for the option changes. The old area is collected and cleared while the frame
    // still has its old shape, then the change is made and the new area drawn; so the members have
    // to be altered inside change(), not before the call.
    _CZlHintRegs regs;
    ckAddOpeRegs(regs, 0);
    ckClearOpeDraw(&regs);
    change();
    ckCalcImgOutline();
    _CZlHintRegs after;
    ckAddOpeRegs(after, 0);
    ckUpdateOpeDraw(&after);
}

int CKOpInImage::ckOnCmdParam(CKCmdPack* pack) {
    if (!pack) return 0;
    // Default 2 is bottom left.
    pack->ckExchangeInt(0, m_nRefPos, 0, 8, 2);
    pack->ckExchangeDouble(1, m_dImgScale, 1e-6, 1e15, 1.0);
    pack->ckExchangeDouble(2, m_dImgAngle, -360.0, 360.0, 0.0);
    return 1;
}

// Finds the combo entry by exact comparison. An angle outside the four, such as 45, gives entry 0.
static int angleIndexOf(double angle) {
    for (int i = 0; i < 4; ++i)
        if (angle == kImgAngles[i]) return i;
    return 0;
}

const CKRBarItemDef* CKOpInImage::ckGetRBarDef() { return kImgBar; }

void CKOpInImage::ckDoRBarExchange(CKRBarExchange* ex) {
    CKOperate::ckDoRBarExchange(ex);
    ckDDXComboIndex(ex, kImgItemRefPos, m_nRefPos);
    ckSetCtrlRange(kImgItemScale, 1e-6, 1e15);
    ckDDXDouble(ex, kImgItemScale, m_dImgScale);
    // Sent to the bar through a local and write-only, so an angle like 45, which the combo can't
    // show, is not replaced by the 0 displayed.
    int angle = angleIndexOf(m_dImgAngle);
    ckDDXComboIndex(ex, kImgItemAngle, angle, RBX_WRITEONLY);
    // The check boxes are exchanged through BOOL locals, and the members then get a plain 0 or 1.
    BOOL v = m_bMirrorV, h = m_bMirrorH;
    ckDDXCheck(ex, kImgItemMirrorV, v);
    ckDDXCheck(ex, kImgItemMirrorH, h);
    m_bMirrorV = v ? 1 : 0;
    m_bMirrorH = h ? 1 : 0;
}

void CKOpInImage::ckBuildMsgMap(CKOpMsgMap& map) {
    map.On(kImgItemRefPos, kImgChange, [this](UINT) { ckOnBarRefPos(); })
        .On(kImgItemScale, kImgChange, [this](UINT) { ckOnBarImgScale(); })
        .On(kImgItemAngle, kImgChange, [this](UINT) { ckOnBarImgAngle(); })
        .On(kImgItemMirrorV, CN_COMMAND, [this](UINT) { ckOnBarMirrorV(); })
        .On(kImgItemMirrorH, CN_COMMAND, [this](UINT) { ckOnBarMirrorH(); })
        .On(kImgItemStyle, CN_COMMAND, [this](UINT) { ckOnStyleLoad(); });
    map.OnUpdate(kImgItemScale, [](CCmdUI*) {});
    map.OnUpdate(kImgItemAngle, [](CCmdUI*) {});
    CKOperate::ckBuildMsgMap(map);
}

void CKOpInImage::ckOnBarRefPos() {
    int index = m_nRefPos;
    // An unreadable, out-of-range or unchanged choice ends here, without a repaint.
    if (!ckExComboIndex(this, 1, kImgItemRefPos, index) || index < 0 || index > 8 || index == m_nRefPos) return;
    ckChangeOutline([&] { m_nRefPos = index; });
}

void CKOpInImage::ckOnBarImgScale() {
    double scale = m_dImgScale;
    // Written as a negated range test so that a NaN is refused as well.
    if (!ckExDouble(this, 1, kImgItemScale, scale) || !(scale >= 1e-6 && scale <= 1e15) || scale == m_dImgScale)
        return;
    ckChangeOutline([&] { m_dImgScale = scale; });
}

void CKOpInImage::ckOnBarImgAngle() {
    int index = 0;
    if (!ckExComboIndex(this, 1, kImgItemAngle, index) || index < 0 || index > 3) return;
    if (double(kImgAngles[index]) == m_dImgAngle) return;
    ckChangeOutline([&] { m_dImgAngle = kImgAngles[index]; });
}

void CKOpInImage::ckOnBarMirrorV() {
    // Toggles the member instead of reading the button, then sets the button from it. Command code
    // 119 can thus use the same handler and the button still agrees.
    ckChangeOutline([&] { m_bMirrorV = m_bMirrorV ? 0 : 1; });
    BOOL v = m_bMirrorV;
    ckExCheck(this, 0, kImgItemMirrorV, v);
}

void CKOpInImage::ckOnBarMirrorH() {
    ckChangeOutline([&] { m_bMirrorH = m_bMirrorH ? 0 : 1; });
    BOOL h = m_bMirrorH;
    ckExCheck(this, 0, kImgItemMirrorH, h);
}

void CKOpInImage::ckOnStyleLoad() { ckLoadStyle(static_cast<CKOperate*>(this)); }

// Takes the choice from the code itself and ignores value: 112 means entry 2 of kImgAngles, 180
// degrees, and 165 means reference point 5. Other codes are dropped, not passed to the base class.
void CKOpInImage::ckSetCmdValue(int index, double value, int mode) {
    (void)value, (void)mode;
    const int code = index;
    if (code == 50) {
        ckOnStyleLoad();
    } else if (code >= 110 && code <= 113) {
        ckChangeOutline([&] { m_dImgAngle = kImgAngles[code - 110]; });
        // The change did not come from the bar, so the combo has to be brought up to date here.
        ckUpdateRBar(0, kImgItemAngle);
    } else if (code == 118) {
        ckOnBarMirrorH();
    } else if (code == 119) {
        ckOnBarMirrorV();
    } else if (code >= 160 && code <= 168) {
        ckChangeOutline([&] { m_nRefPos = code - 160; });
        ckUpdateRBar(0, kImgItemRefPos);
    }
}

void CKOpInImage::ckUpdateCmdUI(int index, CCmdUI* cmdUI) {
    if (!cmdUI) return;
    // Turns the angle back into its code: 180 / 90 = 2 ticks 112.
    if (index >= 110 && index <= 113) cmdUI->SetCheck(index == 110 + int(m_dImgAngle / 90.0) ? 1 : 0);
    else if (index == 118) cmdUI->SetCheck(m_bMirrorH ? 1 : 0);
    else if (index == 119) cmdUI->SetCheck(m_bMirrorV ? 1 : 0);
    else if (index >= 160 && index <= 169) cmdUI->SetCheck(index == 160 + m_nRefPos ? 1 : 0);
}
