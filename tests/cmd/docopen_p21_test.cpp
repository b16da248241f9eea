// The outside sample drawing written both ways by its maker, opened through the document: the
// ".p21" file goes through the AP202 library and must give the entities the ".sfc" gives.

#include "tests/cmd/docopen_support.h"

#include <map>

namespace {

using docopen::DocOpenTest;

QString sample(const char* name) {
    const QString dir = tvtest::corpusDir();
    const QString path = dir + QStringLiteral("/sxf/") + QLatin1String(name);
    return !dir.isEmpty() && QFile::exists(path) ? path : QString();
}

// The root's entities counted by their kind.
std::map<UINT, int> kinds(CZilDoc& doc) {
    std::map<UINT, int> out;
    CZlEntGrp* root = doc.thisEntGrpRoot();
    for (int i = 0; i < root->ckGetEntCn(); ++i)
        ++out[root->ckGetEntAt(i)->coKind()];
    return out;
}

// What an open gave: whether it read, the boxes shown and the root's entities by kind.
struct Outcome {
    bool ok = false;
    std::vector<QString> boxes;
    std::map<UINT, int> kinds;
    int count = 0;
    bool operator==(const Outcome&) const = default;
};

TEST_F(DocOpenTest, SampleP21OpensLikeItsSfcTwin) {
    const QString p21 = sample("D0LS004Z_sxf30_ap202.p21");
    const QString sfc = sample("D0LS004Z_sxf30_feature.sfc");
    if (p21.isEmpty() || sfc.isEmpty()) GTEST_SKIP() << "sample corpus absent";
    // Copies under one name: the document may name files after the drawing.
    auto open = [&](const QString& from, const QString& name) {
        const QString copy = file(name);
        EXPECT_TRUE(QFile::copy(from, copy));
        const size_t before = m_boxes.requests().size();
        Outcome o;
        CZilDoc doc;
        o.ok = doc.OnOpenDocument(copy);
        for (size_t k = before; k < m_boxes.requests().size(); ++k)
            o.boxes.push_back(m_boxes.requests()[k].text);
        o.kinds = kinds(doc);
        o.count = doc.thisEntGrpRoot()->ckGetEntCn();
        return o;
    };
    const Outcome fromSfc = open(sfc, QStringLiteral("sample.sfc"));
    const Outcome fromP21 = open(p21, QStringLiteral("sample.p21"));
    EXPECT_EQ(CZlBase::sm_bSXF_APIMode, 0);
    // The same entities when the features convert; the same single error box where one of
    // them does not convert yet.
    EXPECT_EQ(fromP21.ok, fromSfc.ok);
    EXPECT_EQ(fromP21.boxes, fromSfc.boxes);
    EXPECT_LE(fromP21.boxes.size(), 1u);
    EXPECT_EQ(fromP21.count, fromSfc.count);
    EXPECT_EQ(fromP21.kinds, fromSfc.kinds);
    if (fromSfc.ok) EXPECT_GT(fromSfc.count, 100);
}

TEST_F(DocOpenTest, AFileOfTheOtherSxfFormShowsOneErrorBox) {
    const QByteArray head = "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 ";
    const QByteArray tail = "'),'2;1');\r\nFILE_NAME('t','',(''),(''),'','','');\r\n"
                            "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n"
                            "#10=DRAUGHTING_PRE_DEFINED_COLOUR('red');\r\nENDSEC;\r\nEND-ISO-10303-21;\r\n";
    const struct {
        const char* name;
        QByteArray mode;
    } cases[] = {{"features.p21", "feature_mode"}, {"instances.sfc", "AP202_mode"}};
    for (const auto& c : cases) {
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(tvtest::writeBytes(path, head + c.mode + tail));
        const size_t before = m_boxes.requests().size();
        CZilDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path)) << c.name;
        EXPECT_EQ(m_boxes.requests().size() - before, 1u) << c.name;
    }
}

} // namespace
