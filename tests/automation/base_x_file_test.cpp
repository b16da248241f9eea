// The facade's placing of drawing files and the drawing's own information, by name through the
// dispatch table: placement transform and undo step, symbol blocks, references, parametric
// placement, the read-name request of whole-file loads, names, dates and file property items.

#include "variant_args.h"

#include "automation/base_x.h"
#include "automation/int_ar_x.h"
#include "automation/prop_ar_x.h"

#include "db/core/base.h"
#include "db/core/doc_base.h"
#include "db/core/ent_grp.h"
#include "db/core/head_rec.h"
#include "db/core/line.h"
#include "db/core/prop.h"
#include "db/special/block.h"
#include "db/special/ref_ent.h"
#include "db/special/symb.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/msgbus.h"
#include "tests/db/param_support.h"
#include "ui/frame/frame_msgs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using plat::PDispRef;
using plat::PHResult;
using plat::PInvokeKind;
using plat::PVariant;

// Named, so that the helpers stay apart from other files built in one unit.
namespace bxfiletest {

using dxtest::D;
using dxtest::S;
using dxtest::T;

// A facade over a document's database, released at the end.
struct DocFacade {
    DocFacade() : x(new CTvBaseX) { x->SetZlBase(doc.thisDbBase()); }
    ~DocFacade() { x->Release(); }
    PVariant call(const char* name, std::vector<PVariant> args = {}) {
        PVariant r;
        EXPECT_EQ(x->invoke(QString::fromLatin1(name), PInvokeKind::Method, plat::PArgs(args), &r),
                  plat::P_S_OK)
            << name;
        return r;
    }
    CZlBase* db() { return doc.thisDbBase(); }
    CZlEntGrp* grp() { return doc.thisDbBase()->thisEntGrp(); }
    int count() { return grp()->ckGetEntCn(); }
    CZilDocBase doc;
    CTvBaseX* x;
};

// A point argument: the doubles live as long as the variant is used.
struct Pt {
    explicit Pt(double x, double y) : v{x, y} {}
    PVariant arg() { return PVariant::refArray(&v); }
    std::vector<double> v;
};

CZlLine* line(tagDVT2D a, tagDVT2D b) {
    _CZlEntAttr attr;
    attr.m_wLayer = 1;
    return new CZlLine(attr, a, b);
}

// A native drawing written at path: the line (0,0)-(10,0) and (10,0)-(10,5) (times unit), with
// the base point given.
void writeDrawing(const QString& path, double unit, tagDVT2D base) {
    CZlBase db(1);
    db.thisEntGrpRoot()->ckInc(line({0, 0}, {10 * unit, 0}), 1, 0, nullptr);
    db.thisEntGrpRoot()->ckInc(line({10 * unit, 0}, {10 * unit, 5 * unit}), 1, 0, nullptr);
    db.theZlRef().m_vtBase = base;
    db.theZlRef().m_reg = {{0, 0}, {10 * unit, 5 * unit}};
    plat::CFile out;
    ASSERT_TRUE(out.Open(path, plat::CFile::modeCreate | plat::CFile::modeWrite));
    db.ckWrite(&out);
}

// A symbol file written at path: a symbol of two lines, the file carrying one property item.
void writeSymbol(const QString& path) {
    CZlBase db(1);
    CZlEntGrp& g = *db.thisEntGrpRoot();
    g.ckInc(line({0, 0}, {4, 0}), 1, 0, nullptr);
    g.ckInc(line({0, 0}, {0, 4}), 1, 0, nullptr);
    for (int i = 0; i < 2; ++i) {
        CZlEnt* e = g.ckGetEntAt(i);
        e->_ckSelOn();
        g._ckIncSelCnAr(e, i);
    }
    db.theZlProp().ckAddItem(u"size", u"M8");
    auto symb = std::make_unique<CZlSymb>();
    symb->m_wLayer = 1;
    ASSERT_EQ(db.ckSaveSymbFile(path, symb.get()), 1);
}

// Records the message boxes shown while it lives, answering OK.
struct BoxSpy {
    BoxSpy() {
        old = plat::setMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            ids.push_back(int(r.messageId));
            return IDOK;
        });
    }
    ~BoxSpy() { plat::setMessageBoxHandler(old); }
    std::vector<int> ids;
    plat::MessageBoxHandler old;
};

// A main window that answers the read-name request with a fixed file, recording each request.
struct ReadNameFrame {
    explicit ReadNameFrame(QString answer) : answer(std::move(answer)) {
        old = plat::setMainFrameHandler([this](const plat::BusMessage& m) -> LRESULT {
            if (auto* ref = zilmsg::payload<zilmsg::GetRefFnameL>(m)) {
                asked.push_back(ref->path);
                ref->answer = this->answer;
                return 1;
            }
            return 0;
        });
    }
    ~ReadNameFrame() { plat::setMainFrameHandler(old); }
    QString answer;
    QStringList asked;
    plat::BusHandler old;
};

void expectPlacedNear(tagDVT2D got, tagDVT2D want, double scale) {
    const double tol = 1e-9 * std::max(1.0, std::hypot(want.x, want.y) + scale);
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// Where the file's point q lands: P + R(angle) * s * (q - base).
tagDVT2D placed(tagDVT2D q, tagDVT2D base, tagDVT2D at, double s, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double x = s * (q.x - base.x), y = s * (q.y - base.y);
    return {at.x + x * std::cos(a) - y * std::sin(a), at.y + x * std::sin(a) + y * std::cos(a)};
}

// Placing a picture moves the file's base point onto the point, scaled and turned about it, as
// one undo step; the result is the index of the first new entity.
TEST(FacadeFiles, PicturePlacedAsOneStep) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        double unit, scale, degrees;
        tagDVT2D base, at;
        int undoMode; // 0 joins the placement to the step before
    };
    const Row rows[] = {{1e-3, 1.0, 0.0, {0, 0}, {0, 0}, 1},
                        {1.0, 2.0, 90.0, {5, 0}, {100, 50}, 1},
                        {1.0, 1e-6, -30.0, {1, 1}, {-3, 4}, 0},
                        {1e7, 0.5, 400.0, {1e7, 0}, {-1e7, 1e7}, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.unit << " " << row.scale << " " << row.degrees);
        const QString path = dir.filePath(QStringLiteral("pic.tvg"));
        writeDrawing(path, row.unit, row.base);
        DocFacade f;
        f.call("SetUndoMode", {S(row.undoMode)});
        f.grp()->ckCmdInc(line({0, 0}, {1, 1}), 1, 0);
        f.doc.SetModifiedFlag(0);
        Pt at(row.at.x, row.at.y);
        EXPECT_EQ(
            f.call("putPic", {T(path), at.arg(), D(row.scale), D(row.degrees), PVariant::fromBool(false)}).i4,
            1);
        ASSERT_EQ(f.count(), 3);
        EXPECT_TRUE(f.doc.IsModified());
        auto* l = static_cast<CZlLine*>(f.grp()->ckGetEntAt(1));
        expectPlacedNear(l->vs(), placed({0, 0}, row.base, row.at, row.scale, row.degrees), row.unit);
        expectPlacedNear(l->ve(), placed({10 * row.unit, 0}, row.base, row.at, row.scale, row.degrees), row.unit);
        // One undo takes the whole placement back (with the step before in mode 0).
        USHORT type = 0;
        ASSERT_TRUE(f.db()->ckOnEditUndo(type));
        EXPECT_EQ(f.count(), row.undoMode == 0 ? 0 : 1);
    }
}

// Arguments that cannot place anything change nothing: -1 and the count as it was.
TEST(FacadeFiles, RefusedPlacements) {
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("pic.tvg"));
    const QString sym = dir.filePath(QStringLiteral("bolt.syd"));
    writeDrawing(pic, 1.0, {0, 0});
    writeSymbol(sym);
    const QString missing = dir.filePath(QStringLiteral("none.tvg"));
    BoxSpy boxes;
    enum class Point { Good, Double, OneValue };
    struct Row {
        const char* what;
        QString path;
        Point point;
        double scale;
    };
    const Row rows[] = {
        {"scale 0", pic, Point::Good, 0.0},           {"scale below 1e-6", pic, Point::Good, 1e-7},
        {"scale above 1e15", pic, Point::Good, 2e15}, {"scale NaN", pic, Point::Good, NAN},
        {"point a double", pic, Point::Double, 1.0},  {"point of one value", pic, Point::OneValue, 1.0},
        {"empty path", QString(), Point::Good, 1.0},  {"missing file", missing, Point::Good, 1.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DocFacade f;
        Pt good(1, 2);
        std::vector<double> one{1.0};
        const auto point = [&] {
            switch (row.point) {
            case Point::Double:
                return D(3.0);
            case Point::OneValue:
                return PVariant::refArray(&one);
            case Point::Good:
                break;
            }
            return good.arg();
        };
        const PVariant no = PVariant::fromBool(false);
        EXPECT_EQ(f.call("putPic", {T(row.path), point(), D(row.scale), D(0), no}).i4, -1);
        EXPECT_EQ(
            f.call("putSymb", {T(row.path == pic ? sym : row.path), point(), D(row.scale), D(0), S(0), no})
                .i4,
            -1);
        EXPECT_EQ(f.call("putRefPic", {T(row.path), point(), D(row.scale), D(0)}).i4, -1);
        EXPECT_EQ(f.call("putRefSymb", {T(row.path == pic ? sym : row.path), point(), D(row.scale), D(0)}).i4,
                  -1);
        EXPECT_EQ(f.call("putParamPic", {T(row.path), T(missing), point(), D(row.scale), D(0), no, no}).i4,
                  -1);
        EXPECT_EQ(f.count(), 0);
        EXPECT_FALSE(f.doc.IsModified());
    }
    // Symbol modes outside 0 to 2, and a parametric placement without a parameter file name.
    DocFacade f;
    Pt at(0, 0);
    for (int mode : {3, -1, 1000})
        EXPECT_EQ(f.call("putSymb", {T(sym), at.arg(), D(1), D(0), S(mode), PVariant::fromBool(false)}).i4,
                  -1)
            << mode;
    for (const char* name : {"putParamPic", "putParamSymb"})
        EXPECT_EQ(f.call(name, {T(pic), T(QString()), at.arg(), D(1), D(0), PVariant::fromBool(false),
                                PVariant::fromBool(false)})
                      .i4,
                  -1)
            << name;
    EXPECT_EQ(f.count(), 0);
}

// A symbol file becomes a block named after the file up to its first full stop, in the
// insertion mode the member's mode maps to, carrying the file's property items; nothing stays
// selected.
TEST(FacadeFiles, SymbolBlockNameModeAndItems) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bolt.M8.syd"));
    writeSymbol(path);
    struct Row {
        int mode;
        int insertion; // 0 above, 1 normal, 2 below
    };
    for (const Row& row : {Row{0, 1}, Row{1, 0}, Row{2, 2}}) {
        SCOPED_TRACE(row.mode);
        DocFacade f;
        f.grp()->ckCmdInc(line({0, 0}, {1, 1}), 1, 0);
        f.grp()->ckSelOnAll();
        Pt at(20, 30);
        EXPECT_EQ(
            f.call("putSymb", {T(path), at.arg(), D(2), D(0), S(row.mode), PVariant::fromBool(false)}).i4, 1);
        ASSERT_EQ(f.count(), 2);
        CZlBlock* block = CZlBlock::s_ckAsBlock(f.grp()->ckGetEntAt(1));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->m_strName, QStringLiteral("bolt"));
        EXPECT_EQ(block->coGetBlkModeI(), row.insertion);
        ASSERT_TRUE(block->m_pProp);
        EXPECT_EQ(std::u16string(block->m_pProp->ckGetValue(u"size")), u"M8");
        EXPECT_EQ(f.grp()->ckGetSelCn(), 0);
        EXPECT_TRUE(f.doc.IsModified());
    }
}

// A reference holds the path, the placement and the file's region framed by the placement; the
// document is marked modified.
TEST(FacadeFiles, ReferencesFrameTheFilesRegion) {
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("pic.tvg"));
    const QString sym = dir.filePath(QStringLiteral("bolt.syd"));
    for (double unit : {1e-3, 1.0, 1e7}) {
        SCOPED_TRACE(unit);
        writeDrawing(pic, unit, {unit, 0});
        writeSymbol(sym);
        struct Row {
            const char* member;
            const QString& path;
            int type;
        };
        for (const Row& row : {Row{"putRefPic", pic, 29}, Row{"putRefSymb", sym, 28}}) {
            SCOPED_TRACE(row.member);
            DocFacade f;
            f.doc.SetModifiedFlag(0);
            Pt at(3 * unit, -2 * unit);
            EXPECT_EQ(f.call(row.member, {T(row.path), at.arg(), D(2), D(90)}).i4, 0);
            ASSERT_EQ(f.count(), 1);
            EXPECT_TRUE(f.doc.IsModified());
            CZlEnt* e = f.grp()->ckGetEntAt(0);
            EXPECT_EQ(e->ckType(), row.type);
            CZlRefEnt* ref = CZlRefEnt::s_ckCast(e);
            ASSERT_NE(ref, nullptr);
            EXPECT_EQ(ref->coGetStoredPath(), row.path);
            expectPlacedNear(ref->m_vtIns, {3 * unit, -2 * unit}, unit);
            EXPECT_NEAR(ref->m_dAngle, 3.14159265358979323846 / 2, 1e-12);
            EXPECT_EQ(ref->m_dScale, 2.0);
            if (row.type == 29) {
                // The drawing's region (0,0)-(10,5) times unit, base point (unit, 0).
                const tagDVT2D corners[] = {{0, 0}, {10 * unit, 0}, {10 * unit, 5 * unit}, {0, 5 * unit}};
                for (int i = 0; i < 4; ++i)
                    expectPlacedNear(ref->m_vtFrame[i], placed(corners[i], {unit, 0}, {3 * unit, -2 * unit}, 2, 90),
                               unit);
            }
        }
    }
}

// A file without parametric entities is placed whatever the parameter file is.
TEST(FacadeFiles, ParametricPlacementOfAPlainFile) {
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("pic.tvg"));
    const QString sym = dir.filePath(QStringLiteral("bolt.syd"));
    writeDrawing(pic, 1.0, {0, 0});
    writeSymbol(sym);
    const QString noValues = dir.filePath(QStringLiteral("none.txt"));
    for (const char* member : {"putParamPic", "putParamSymb"}) {
        SCOPED_TRACE(member);
        DocFacade f;
        f.call("SetUndoMode", {S(1)});
        f.grp()->ckCmdInc(line({0, 0}, {1, 1}), 1, 0);
        f.doc.SetModifiedFlag(0);
        Pt at(100, 0);
        const bool symbol = QByteArray(member).endsWith("Symb");
        EXPECT_EQ(f.call(member, {T(symbol ? sym : pic), T(noValues), at.arg(), D(1), D(0),
                                  PVariant::fromBool(false), PVariant::fromBool(false)})
                      .i4,
                  1);
        EXPECT_GT(f.count(), 1);
        EXPECT_TRUE(f.doc.IsModified());
        if (symbol) {
            EXPECT_EQ(f.grp()->ckGetSelCn(), 0);
        } else {
            auto* l = static_cast<CZlLine*>(f.grp()->ckGetEntAt(1));
            expectPlacedNear(l->vs(), {100, 0}, 1);
            expectPlacedNear(l->ve(), {110, 0}, 1);
        }
        USHORT type = 0;
        ASSERT_TRUE(f.db()->ckOnEditUndo(type));
        EXPECT_EQ(f.count(), 1);
    }
}

// A parametric drawing takes the parameter file's values before it is placed; a parameter file
// that cannot be read places nothing.
TEST(FacadeFiles, ParametricPlacementTakesTheValues) {
    QTemporaryDir dir;
    const QString pic = dir.filePath(QStringLiteral("param.tvg"));
    for (double unit : {1e-3, 1.0, 1e4}) {
        SCOPED_TRACE(unit);
        {
            CZlBase db(1);
            CZlEntGrp& g = *db.thisEntGrpRoot();
            auto* l = line({0, 0}, {10 * unit, 0});
            g.ckInc(l, 1, 0, nullptr);
            CZlParaml* p = paramtest::makeLength({0, 0}, {10 * unit, 0}, 2 * unit, QStringLiteral("L"), 1);
            g.ckInc(p, 1, 0, nullptr);
            CZlPppTbl t;
            t.ckExInc({WORD(0), WORD(608), p->ckGetID()});
            l->ckIncParamPnts(t);
            g.ckReBuildGrpCnAr(1);
            ASSERT_GT(db.ckGetParamCn(), 0);
            plat::CFile out;
            ASSERT_TRUE(out.Open(pic, plat::CFile::modeCreate | plat::CFile::modeWrite));
            db.ckWrite(&out);
        }
        const QString values = dir.filePath(QStringLiteral("values.txt"));
        {
            QFile f(values);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(25 * unit, 'g', 17) + "\r\n");
        }
        BoxSpy boxes;
        DocFacade f;
        Pt at(100 * unit, 0);
        const PVariant no = PVariant::fromBool(false);
        EXPECT_EQ(f.call("putParamPic",
                         {T(pic), T(dir.filePath(QStringLiteral("none.txt"))), at.arg(), D(1), D(0), no, no})
                      .i4,
                  -1);
        EXPECT_EQ(f.count(), 0);
        EXPECT_FALSE(f.doc.IsModified());
        EXPECT_EQ(f.call("putParamPic", {T(pic), T(values), at.arg(), D(1), D(0), no, no}).i4, 0);
        ASSERT_EQ(f.count(), 1);
        auto* placedLine = dynamic_cast<CZlLine*>(f.grp()->ckGetEntAt(0));
        ASSERT_NE(placedLine, nullptr);
        expectPlacedNear(placedLine->vs(), {100 * unit, 0}, unit);
        expectPlacedNear(placedLine->ve(), {125 * unit, 0}, unit);
    }
}

// A whole-file load asks the main window which file to read before it reads anything: its
// answer is read, an empty answer gives nothing; a missing file is told by message 3034.
TEST(FacadeFiles, WholeFileLoadAsksForTheFileToRead) {
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("old.pi3"));
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not read by the facade");
    }
    const QString converted = dir.filePath(QStringLiteral("converted.tvg"));
    writeDrawing(converted, 1.0, {0, 0});
    DocFacade f;
    {
        ReadNameFrame frame(converted);
        std::unique_ptr<CZlBase> db(f.x->cxLoadFile(older));
        EXPECT_EQ(frame.asked, QStringList{older});
        ASSERT_TRUE(db);
        EXPECT_EQ(db->thisEntGrpRoot()->ckGetEntCn(), 2);
    }
    {
        ReadNameFrame frame{QString()};
        EXPECT_EQ(f.x->cxLoadFile(older), nullptr);
        EXPECT_EQ(frame.asked, QStringList{older});
    }
    BoxSpy boxes;
    ReadNameFrame frame(converted);
    for (const QString& bad : {dir.filePath(QStringLiteral("none.pi3")), dir.path(), QString()}) {
        EXPECT_EQ(f.x->cxLoadFile(bad), nullptr);
    }
    EXPECT_TRUE(frame.asked.isEmpty());
    EXPECT_EQ(boxes.ids, (std::vector<int>{3034, 3034, 3034}));
    // Nothing attached: nothing asked, nothing loaded.
    CTvBaseX* none = new CTvBaseX;
    EXPECT_EQ(none->cxLoadFile(converted), nullptr);
    none->Release();
    EXPECT_TRUE(frame.asked.isEmpty());
}

// Names, project and comment keep at most 20 characters, never half a surrogate pair; each
// setter marks the document modified.
TEST(FacadeFiles, DrawingInformationTexts) {
    const QString face = QString::fromUtf16(u"\U0001F600"); // one character, two UTF-16 units
    struct Row {
        QString text, stored;
    };
    const Row rows[] = {{QString(30, u'a'), QString(20, u'a')},
                        {QString(20, u'b'), QString(20, u'b')},
                        {QString(19, u'c') + face, QString(19, u'c')},
                        {QString(18, u'd') + face + u'e', QString(18, u'd') + face},
                        {QString(25, QChar(0x56F3)), QString(20, QChar(0x56F3))},
                        {QStringLiteral("x"), QStringLiteral("x")},
                        {QString(), QString()}};
    const char* members[][2] = {{"SetDrawingName", "GetDrawingName"},
                                {"SetProjectName", "GetProjectName"},
                                {"SetCommentStr", "GetCommentStr"}};
    DocFacade f;
    for (const auto& m : members) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << m[0] << " " << row.text.size());
            f.doc.SetModifiedFlag(0);
            f.call(m[0], {T(row.text)});
            EXPECT_TRUE(f.doc.IsModified());
            EXPECT_EQ(f.call(m[1]).str, row.stored);
        }
    }
    // The three are distinct fields of the file attributes.
    f.call("SetDrawingName", {T(QStringLiteral("plan"))});
    f.call("SetProjectName", {T(QStringLiteral("tower"))});
    f.call("SetCommentStr", {T(QStringLiteral("draft"))});
    const CZlFileAtt& att = f.db()->theZlFileAtt();
    EXPECT_EQ(std::u16string(att.m_szName), u"plan");
    EXPECT_EQ(std::u16string(att.m_szProject), u"tower");
    EXPECT_EQ(std::u16string(att.m_szComment), u"draft");
}

TEST(FacadeFiles, DatesOfTheDrawing) {
    DocFacade f;
    struct Row {
        int32_t created, updated;
        const char *createdText, *updatedText;
    };
    for (const Row& row :
         {Row{1130702, 991231, "2013/ 7/ 2", "1999/12/31"}, Row{0, 1241001, "1900/ 0/ 0", "2024/10/ 1"}}) {
        f.db()->theZlFileAtt().m_iCreated = row.created;
        f.db()->theZlFileAtt().m_iUpdated = row.updated;
        EXPECT_EQ(f.call("GetCreateTime").str, QString::fromLatin1(row.createdText));
        EXPECT_EQ(f.call("GetModifiTime").str, QString::fromLatin1(row.updatedText));
    }
}

// The file property items are replaced by a property list's; any other object changes nothing.
TEST(FacadeFiles, FilePropertyItemsReplaced) {
    DocFacade f;
    f.db()->theZlProp().ckAddItem(u"old", u"1");
    f.doc.SetModifiedFlag(0);
    EXPECT_EQ(f.call("SetFilePropArrayEx", {PVariant::fromObject(PDispRef::adopt(new CXIntAr))}).i2, 0);
    EXPECT_EQ(f.db()->theZlProp().ckGetCn(), 1);
    EXPECT_FALSE(f.doc.IsModified());

    auto* list = new CxPropAr;
    const QString longName = QString(30, u'n');
    ASSERT_TRUE(list->thisProp().ckAddItem(u"maker", u"acme"));
    ASSERT_TRUE(list->thisProp().ckAddItem(reinterpret_cast<const char16_t*>(longName.utf16()), u"v"));
    EXPECT_EQ(f.call("SetFilePropArrayEx", {PVariant::fromObject(PDispRef::adopt(list))}).i2, 1);
    EXPECT_TRUE(f.doc.IsModified());
    const CZlProp& items = f.db()->theZlProp();
    ASSERT_EQ(items.ckGetCn(), 2);
    QString name, value;
    ASSERT_TRUE(items.ckGetItem(1, name, value));
    EXPECT_EQ(name, QString(16, u'n'));
    EXPECT_EQ(std::u16string(items.ckGetValue(u"maker")), u"acme");
    EXPECT_EQ(items.ckFindName(u"old"), -1);

    f.doc.SetModifiedFlag(0);
    EXPECT_EQ(f.call("SetFilePropArrayEx", {PVariant::fromObject(PDispRef::adopt(new CxPropAr))}).i2, 1);
    EXPECT_EQ(f.db()->theZlProp().ckGetCn(), 0);
    EXPECT_TRUE(f.doc.IsModified());
}

} // namespace bxfiletest
