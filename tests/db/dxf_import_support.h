#pragma once
// Helpers of the DXF import tests: DXF files assembled from a header, layers and entity
// records, read into a fresh drawing through the converter object.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/entity.h"
#include "db/core/grp_cn.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/geom/reg2d.h"
#include "tests/db/dxf_read_support.h"
#include "tests/db/file_records_support.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace dxfimport {

// What a read made of the group: every member's type and record, the kind counters and both
// extents (with the answers of their calls), as bytes.
inline QByteArray readResultOf(CZlEntGrp& grp) {
    QByteArray all = tvtest::typedRecordsOf(grp, 20);
    for (int k = 0; k < CZlGrpCn::SLOT_CN; ++k) all += QByteArray::number(grp.theEntCn().kGetSlot(k)) + ',';
    CKDReg2D plain, cline;
    plain.kPreReg();
    cline.kPreReg();
    all += QByteArray::number(grp.ckGetReg2D(&plain));
    all += QByteArray::number(grp.ckGetReg2DCline(&cline));
    all += QByteArray(reinterpret_cast<const char*>(&plain), sizeof(tagDREG2D));
    all += QByteArray(reinterpret_cast<const char*>(&cline), sizeof(tagDREG2D));
    return all;
}

// A DXF file: header variables, a layer table ("0" is always there) and entity records, each
// given as group pairs.
class DxfFile {
public:
    DxfFile& header(std::initializer_list<const char*> pairs) {
        append(m_header, pairs);
        return *this;
    }
    // A layer: name, colour, line type, flags and line weight.
    DxfFile& layer(const char* name, int color = 7, const char* ltype = "CONTINUOUS", int flags = 0, int weight = -3) {
        m_layers << QStringLiteral("0") << QStringLiteral("LAYER") << QStringLiteral("2") << QString::fromUtf8(name)
                 << QStringLiteral("70") << QString::number(flags) << QStringLiteral("62") << QString::number(color)
                 << QStringLiteral("6") << QString::fromUtf8(ltype);
        if (weight != -3) m_layers << QStringLiteral("370") << QString::number(weight);
        return *this;
    }
    DxfFile& entity(std::initializer_list<const char*> pairs) {
        append(m_entities, pairs);
        return *this;
    }
    DxfFile& entity(const QStringList& pairs) {
        m_entities << pairs;
        return *this;
    }
    // A block definition: name, base point, flags (and the external path of group 1 when not
    // empty) and its records; every block goes into the BLOCKS section in the order given.
    DxfFile& block(const QString& name, double bx, double by, const QStringList& records, int flags = 0,
                   const QString& xref = QString(), const char* layer = "0", int color = 0) {
        m_blocks << QStringLiteral("0") << QStringLiteral("BLOCK") << QStringLiteral("8") << QString::fromUtf8(layer)
                 << QStringLiteral("2") << name << QStringLiteral("70") << QString::number(flags)
                 << QStringLiteral("10") << QString::number(bx, 'g', 17) << QStringLiteral("20")
                 << QString::number(by, 'g', 17) << QStringLiteral("30") << QStringLiteral("0");
        if (color) m_blocks << QStringLiteral("62") << QString::number(color);
        m_blocks << QStringLiteral("3") << name;
        if (!xref.isEmpty()) m_blocks << QStringLiteral("1") << xref;
        m_blocks << records << QStringLiteral("0") << QStringLiteral("ENDBLK") << QStringLiteral("8")
                 << QString::fromUtf8(layer);
        return *this;
    }
    DxfFile& raw(std::initializer_list<const char*> pairs) {
        append(m_tables, pairs);
        return *this;
    }
    QByteArray bytes() const {
        QStringList g;
        g << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("2") << QStringLiteral("HEADER");
        bool version = false;
        for (qsizetype i = 0; i + 1 < m_header.size(); i += 2) version = version || m_header[i + 1] == u"$ACADVER";
        if (!version) g << QStringLiteral("9") << QStringLiteral("$ACADVER") << QStringLiteral("1") << QStringLiteral("AC1015");
        g << m_header << QStringLiteral("0") << QStringLiteral("ENDSEC");
        g << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("2") << QStringLiteral("TABLES");
        g << QStringLiteral("0") << QStringLiteral("TABLE") << QStringLiteral("2") << QStringLiteral("LAYER");
        g << QStringLiteral("0") << QStringLiteral("LAYER") << QStringLiteral("2") << QStringLiteral("0")
          << QStringLiteral("70") << QStringLiteral("0") << QStringLiteral("62") << QStringLiteral("7")
          << QStringLiteral("6") << QStringLiteral("CONTINUOUS");
        g << m_layers << QStringLiteral("0") << QStringLiteral("ENDTAB") << m_tables;
        g << QStringLiteral("0") << QStringLiteral("ENDSEC");
        if (!m_blocks.isEmpty()) {
            g << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("2") << QStringLiteral("BLOCKS");
            g << m_blocks << QStringLiteral("0") << QStringLiteral("ENDSEC");
        }
        g << QStringLiteral("0") << QStringLiteral("SECTION") << QStringLiteral("2") << QStringLiteral("ENTITIES");
        g << m_entities << QStringLiteral("0") << QStringLiteral("ENDSEC") << QStringLiteral("0") << QStringLiteral("EOF");
        QString text;
        for (qsizetype i = 0; i < g.size(); ++i) {
            text += i % 2 == 0 ? g[i].rightJustified(3, QLatin1Char(' ')) : g[i];
            text += QStringLiteral("\r\n");
        }
        return plat::fromUnicode(text);
    }

private:
    static void append(QStringList& to, std::initializer_list<const char*> pairs) {
        for (const char* p : pairs) to << QString::fromUtf8(p);
    }
    QStringList m_header, m_layers, m_tables, m_blocks, m_entities;
};

// Group pairs of a record from numbers.
inline QStringList rec(const char* type, std::initializer_list<std::pair<int, double>> values, const char* layer = "0") {
    QStringList g{QStringLiteral("0"), QString::fromUtf8(type), QStringLiteral("8"), QString::fromUtf8(layer)};
    for (const auto& [code, v] : values) g << QString::number(code) << QString::number(v, 'g', 17);
    return g;
}

// An INSERT of the block with the numeric groups (41, 42, 50, 70, 71, 44, 45 ...).
inline QStringList insertRec(const QString& block, std::initializer_list<std::pair<int, double>> values,
                             const char* layer = "0") {
    QStringList g{QStringLiteral("0"), QStringLiteral("INSERT"), QStringLiteral("8"), QString::fromUtf8(layer),
                  QStringLiteral("2"), block};
    for (const auto& [code, v] : values) g << QString::number(code) << QString::number(v, 'g', 17);
    return g;
}

// A drawing, a style folder and a converter that reads DXF files into the drawing's root.
class ImportFixture : public dxfread::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        registerStyleFolder();
        fresh();
    }
    void TearDown() override {
        cnv.reset();
        base.reset();
        EngineFixture::TearDown();
    }
    // A new drawing and converter (the converter's options are set before read()).
    void fresh() {
        cnv.reset();
        base = std::make_unique<CZlBase>();
        cnv = std::make_unique<CCnvDXF>(root());
    }
    CZlEntGrp* root() { return base->thisEntGrpRoot(); }
    // Reads the file through every stage; the result of the read.
    int read(const QByteArray& bytes, int initScale = 1, int initAnno = 1, int takeLayers = 1) {
        const QString path = write(QStringLiteral("in.dxf"), bytes);
        return cnv->coCDxfRead(path, initScale, initAnno, takeLayers);
    }
    int read(const DxfFile& f, int initScale = 1, int initAnno = 1, int takeLayers = 1) {
        return read(f.bytes(), initScale, initAnno, takeLayers);
    }
    // Entities of the root group.
    int count() { return root()->ckGetEntCn(); }
    CZlEnt* ent(int i) { return root()->ckGetEntAt(i); }
    template <class T> T* as(int i) {
        EXPECT_LT(i, count());
        return i < count() ? dynamic_cast<T*>(ent(i)) : nullptr;
    }
    std::vector<int> types() {
        std::vector<int> t;
        for (int i = 0; i < count(); ++i) t.push_back(ent(i)->ckType());
        return t;
    }

    std::unique_ptr<CZlBase> base;
    std::unique_ptr<CCnvDXF> cnv;
};

} // namespace dxfimport
