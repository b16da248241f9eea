#pragma once
// Helpers of the DXF writing tests: a bridge write into a file of the temporary home, read back
// by the engine, ezdxf and GDAL.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/dxf/bridge/br_write.h"
#include "db/dxf/read/cnv_dxf.h"
#include "db/dxf/bridge/bridge.h"
#include "outside/morrit/morrit_write.h"
#include "tests/db/dxf_read_support.h"
#include "tests/support/ezdxf.h"
#include "tests/support/librecad.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace dxfwrite {

// Version codes of the bridge and the $ACADVER each gives.
struct VersionRow {
    int code;
    const char* acadver;
};
inline constexpr VersionRow kVersionCodes[] = {{4, "AC1006"}, {0, "AC1009"}, {1, "AC1012"}, {3, "AC1015"}};

class WriteFixture : public dxfread::EngineFixture {
protected:
    void TearDown() override {
        brWriteDxfEnd();
        g_bDxfWritePDF = 0;
        EngineFixture::TearDown();
    }
    void begin() {
        brWriteDxfInit();
        brNewDxfDatabase(0, &ctx, &owner);
    }
    QString path(const QString& name) const { return m_home.path() + QLatin1Char('/') + name; }
    // Writes what was built to the file in the version; the pass's result. The write ends.
    int finish(const QString& file, int versionCode) {
        const int r = brWriteDxfFile(file, style(), QDir::tempPath(), 0, versionCode);
        brWriteDxfEnd();
        return r;
    }
    // The file read by the engine through the bridge; its drawing space or null. Pass flags 2
    // keep splines and explode hatches, 0 the other way round.
    const morrit::Space* readBack(const QString& file, int passFlags = 2) {
        librecadPrints(file);
        if (!brReadDxfFile(file, style(), QString(), 0, 0, 1, passFlags, 0, 0, nullptr)) return nullptr;
        return morrit::engGetRoot().space(1);
    }
    // ezdxf's view of the file (null object when ezdxf is absent); its audit must be clean.
    QJsonObject ezdxfClean(const QString& file, const QStringList& vars = {}) {
        librecadPrints(file);
        if (tvtest::ezdxfPython().isEmpty()) return {};
        QByteArray json;
        QString why;
        EXPECT_TRUE(tvtest::ezdxfInspect(file, vars, &json, &why)) << why.toStdString();
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(o[QStringLiteral("errors")].toArray().size(), 0) << json.toStdString();
        return o;
    }
    // LibreCAD opens the file and prints it to PDF when it is installed (all files of the test
    // program in one run, after its last test).
    void librecadPrints(const QString& file) { tvtest::librecadPrintsLater(file); }
    // GDAL reads the file when it is installed.
    void ogrReads(const QString& file) {
        const int r = tvtest::ogrConverts(file, file + QStringLiteral(".json"));
        if (r >= 0) {
            EXPECT_EQ(r, 1) << file.toStdString();
        }
    }
    uint32_t ctx = 0, owner = 0;
};

// A drawing and a converter of it, with the style folder registered.
class DrawingWriteFixture : public WriteFixture {
protected:
    void SetUp() override {
        WriteFixture::SetUp();
        registerStyleFolder();
        base = std::make_unique<CZlBase>();
        cnv = std::make_unique<CCnvDXF>(group());
    }
    void TearDown() override {
        cnv.reset();
        base.reset();
        WriteFixture::TearDown();
    }
    CZlEntGrp* group() { return base->thisEntGrpRoot(); }
    // Starts a write of the converter and runs the line-type and layer stages.
    void tablesOnly() {
        ASSERT_TRUE(cnv->_coCDxfReadFontCnvData());
        cnv->_coCDxfInitConv();
        brWriteDxfInit();
        brNewDxfDatabase(0, &cnv->m_hDb, &cnv->m_hOwner);
        ASSERT_TRUE(cnv->_coCDxfLinTyp2DXF());
        ASSERT_TRUE(cnv->_coCDxfLayer2DXF());
    }
    std::unique_ptr<CZlBase> base;
    std::unique_ptr<CCnvDXF> cnv;
};

// The numbers of a JSON array.
inline std::vector<double> jsonNumbers(const QJsonValue& v) {
    std::vector<double> out;
    for (const auto& x : v.toArray()) out.push_back(x.toDouble());
    return out;
}

// got equals want, value by value, within tol.
inline void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "value " << i;
}

// The records of a list, by DXF type.
inline std::vector<morrit::Record> recordsOf(const morrit::RecordList& list, std::string_view type) {
    std::vector<morrit::Record> out;
    for (size_t i = 0; i < list.count(); ++i)
        if (list.at(i).typeName() == type) out.push_back(list.at(i));
    return out;
}

inline bool hasGroup(const morrit::Record& r, int group) {
    return !morrit::engGetItemList(r, group).empty();
}

inline QString textOf(const morrit::Record& r, int group) {
    return brGetText(1, morrit::engGetItemText(r, group));
}

} // namespace dxfwrite
