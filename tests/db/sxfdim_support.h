#pragma once
// Helpers of the annotation writer tests: a file opened for writing with one entry in every
// table, and its sheet read back feature by feature through the binding.

#include "sxf_test_fixture.h"

#include "db/core/env.h"
#include "db/geom/mvar.h"

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace sxfdimtest {

using Record = std::variant<sxf::LineRec, sxf::PolylineRec, sxf::CircleRec, sxf::ArcRec, sxf::TextRec,
                            sxf::LinearDimRec, sxf::AngularDimRec, sxf::RadiusDimRec, sxf::DiameterDimRec,
                            sxf::LabelRec, sxf::BalloonRec>;

struct Feature {
    QString name;
    Record rec;
    template <class R> const R& as() const { return std::get<R>(rec); }
};

// The features of the sheet of the file at path (a test failure for a kind not listed).
inline std::vector<Feature> readFeatures(const QString& path) {
    using namespace sxftest;
    std::vector<Feature> out;
    EXPECT_GE(openRead(path), 0) << popCode();
    void* rec = nullptr;
    int end = 0;
    if (SXF_ReadAssemblyName(kSxfAsmSheet, &rec, &end) < 0) {
        ADD_FAILURE() << "sheet " << popCode();
        SXF_Close();
        return out;
    }
    SXF_DeleteAssembly(kSxfAsmSheet, &rec);
    for (end = 0; !end;) {
        QString name;
        if (SXF_ReadNextFeature(name, &rec, &end) < 0) {
            popCode();
            break;
        }
        if (!rec) break;
        auto keep = [&](auto tag) {
            using R = decltype(tag);
            out.push_back({name, Record(*static_cast<R*>(rec))});
        };
        if (name == "LINE") keep(sxf::LineRec{});
        else if (name == "POLYLINE") keep(sxf::PolylineRec{});
        else if (name == "CIRCLE") keep(sxf::CircleRec{});
        else if (name == "ARC") keep(sxf::ArcRec{});
        else if (name == "TEXT") keep(sxf::TextRec{});
        else if (name == "LINEAR_DIMENSION") keep(sxf::LinearDimRec{});
        else if (name == "ANGULAR_DIMENSION") keep(sxf::AngularDimRec{});
        else if (name == "RADIUS_DIMENSION") keep(sxf::RadiusDimRec{});
        else if (name == "DIAMETER_DIMENSION") keep(sxf::DiameterDimRec{});
        else if (name == "LABEL") keep(sxf::LabelRec{});
        else if (name == "BALLOON") keep(sxf::BalloonRec{});
        else ADD_FAILURE() << name.toStdString();
        SXF_DeleteFeature(name, &rec);
    }
    SXF_Close();
    popCode();
    return out;
}

// The names of the features in order, joined by spaces.
inline std::string namesOf(const std::vector<Feature>& fs) {
    std::string s;
    for (const Feature& f : fs) s += (s.empty() ? "" : " ") + f.name.toStdString();
    return s;
}

// A drawing whose conversion tables give code 1 for layer 1, colours 1 and 2, every line type,
// pens 1 to 8 and font 0; line type 1 has the code of the fifth line type of the file (ltCodes)
// and pen 3 code 3, so that heads tell them apart. A file is open for writing (with its tables and sheet) between open() and close().
class AnnFile : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::_ckInitConsts();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ann.sfc"));
        db->m_aSXFLayerCv.SetAtGrow(0, 1);
        db->m_aSXFColorCv.SetAtGrow(0, 1);
        db->m_aSXFColorCv.SetAtGrow(1, 2);
        for (int i = 0; i < 16; ++i) db->m_aSXFLTypeCv.SetAtGrow(i, 1);
        for (int i = 0; i < 8; ++i) db->m_aSXFWidthCv.SetAtGrow(i, 1);
        db->m_aSXFWidthCv[2] = 3;
        db->m_aSXFFontCv.SetAtGrow(0, 1);
    }
    void TearDown() override { db->ckClearSXFCvTab(1); }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    void setPaperScale(double s) {
        db->ckGetCZlEnv()->ckSetPScaleEx(s);
    }
    // Opens the file with the tables the codes above name (five line types so that code 5
    // exists), then the sheet.
    bool open() {
        using namespace sxftest;
        if (openWrite(path) < 0) return false;
        ltCodes.clear();
        bool ok = writeLayer("L1") >= 0 && writePreColour("black") >= 0 && writePreColour("red") >= 0;
        for (const char* lt : {"continuous", "dashed", "dotted", "chain", "dashed spaced"}) {
            const int code = writePreLType(lt);
            ok = ok && code >= 0;
            ltCodes.push_back(code);
        }
        EXPECT_EQ(ltCodes.front(), 1);
        db->m_aSXFLTypeCv[0] = UINT(ltCodes.back());
        for (double w : {0.13, 0.18, 0.25}) ok = ok && writeWidth(w) >= 0;
        ok = ok && writeFont("MS Gothic") >= 0 && writeSheet() >= 0;
        if (!ok) ADD_FAILURE() << "tables " << popCode();
        return ok;
    }
    std::vector<Feature> close() {
        EXPECT_GE(SXF_Close(), 0) << sxftest::popCode();
        return readFeatures(path);
    }

    QTemporaryDir dir;
    QString path;
    std::vector<int> ltCodes;
    sxftest::Boxes boxes;
    std::unique_ptr<CZlBase> db = sxftest::newDb();
};

inline double distOf(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

} // namespace sxfdimtest
