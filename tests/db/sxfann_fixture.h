#pragma once
// A drawing written whole as an SXF file and its sheet read back feature by feature through
// the binding, for the tests of the leader, marker and coordinate writers.

#include "sxfdim_support.h"

#include "db/core/entity.h"
#include "db/core/env.h"
#include "db/sxf/sxf_feature.h"
#include "tests/support/test_math.h"

#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sxfanntest {

using Features = std::vector<sxfdimtest::Feature>;

// The names of the features in order.
inline std::vector<std::string> featureNames(const Features& f) {
    std::vector<std::string> out;
    for (const sxfdimtest::Feature& x : f) out.push_back(x.name.toStdString());
    return out;
}

// The coded text of a text field as UTF-16.
inline QString textOf(const char* field) {
    QString out;
    muStrTv2U(QByteArray(field, int(strnlen(field, sxf::kTextBytes))), out, 1);
    return out;
}

class AnnSxf : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("ann.sfc"));
    }
    CZlEntGrp* grp() { return db->thisEntGrpRoot(); }
    // A new entity of the type with the drawing's defaults on layer 1, colour 1, line type 1
    // and pen 1.
    template <class T>
    T* make(int type) {
        auto* e = dynamic_cast<T*>(CZlEnt::ckCreate(type, grp()));
        e->ckLoadDef(db.get(), -1);
        e->ckLoadDefAttr(db.get(), 0xFFFF);
        e->m_wLayer = 1;
        e->m_mcColor1.setIndex(1);
        e->m_mcColor2.setIndex(2);
        e->m_byLType = 1;
        e->m_byPen1 = 1;
        e->m_byPen2 = 1;
        return e;
    }
    void add(CZlEnt* e) { grp()->ckInc(e, 1, 0, nullptr); }
    void setPaperScale(double s) {
        db->ckGetCZlEnv()->ckSetPScaleEx(s);
    }
    // Writes the drawing (the origin is the minimum corner of its extent) and reads the
    // sheet's features back; false when the write failed.
    bool write(int want = 1) {
        CKDReg2D extent;
        grp()->ckGetReg2D(&extent);
        org = extent.vmin;
        // The fonts the annotations use have their entries whether or not the attribute
        // marking lists them.
        db->m_aSXFFontCv.SetAtGrow(0, 1);
        const int r = grp()->ckWriteSXF(path);
        db->ckClearSXFCvTab(1);
        EXPECT_EQ(r, want);
        if (r != 1) return false;
        for (const QString& t : boxes.texts) ADD_FAILURE() << "box: " << t.toStdString();
        boxes.texts.clear();
        features = sxfdimtest::readFeatures(path);
        return true;
    }
    // Features of one kind in order.
    template <class R>
    std::vector<R> all() const {
        std::vector<R> out;
        for (const sxfdimtest::Feature& f : features)
            if (const R* r = std::get_if<R>(&f.rec)) out.push_back(*r);
        return out;
    }
    template <class R>
    const R& at(size_t i) const {
        return features.at(i).as<R>();
    }
    // The written form of a drawing point.
    tagDVT2D w(const tagDVT2D& p) const { return {p.x - org.x, p.y - org.y}; }

    QTemporaryDir dir;
    QString path;
    sxftest::Boxes boxes;
    std::unique_ptr<CZlBase> db = sxftest::newDb();
    tagDVT2D org{0.0, 0.0};
    Features features;
};

} // namespace sxfanntest
