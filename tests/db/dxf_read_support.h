#pragma once
// Helpers of the DXF reading tests: DXF files assembled from group pairs and loaded into the
// engine through the bridge's read pass.

#include "db/dxf/bridge/bridge.h"
#include "db/geom/mvar.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "res/zil_res.h"
#include "tests/db/dxf_bridge_support.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <initializer_list>

namespace dxfread {

// Group pairs of a DXF file, written with three-column codes, CR LF, code page 932.
class DxfBuilder {
public:
    DxfBuilder& operator()(std::initializer_list<const char*> pairs) {
        for (const char* p : pairs) m_groups << QString::fromUtf8(p);
        return *this;
    }
    DxfBuilder& pair(int code, const QString& value) {
        m_groups << QString::number(code) << value;
        return *this;
    }
    QByteArray bytes() const {
        QString text;
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            text += i % 2 == 0 ? m_groups[i].rightJustified(3, QLatin1Char(' ')) : m_groups[i];
            text += QStringLiteral("\r\n");
        }
        return plat::fromUnicode(text);
    }

private:
    QStringList m_groups;
};

// A temporary home with a style folder; loads DXF bytes into the engine.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bUseOpenDirectIF = 0;
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("Style")));
    }
    void TearDown() override {
        _CKMVar::sm_bDxfInterrupt = 0;
        _CKMVar::sm_bUseOpenDirectIF = 0;
    }
    QString style() const { return m_home.path() + QStringLiteral("/Style"); }
    // Makes the style folder the one the settings name, so that the converter finds it.
    void registerStyleFolder() {
        plat::RegKey key;
        ASSERT_TRUE(key.create(plat::RegRoot::CurrentUser, _ZilGetStyleRegPath()));
        ASSERT_TRUE(key.setString(QStringLiteral("StylePath"), style()));
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString p = m_home.path() + QLatin1Char('/') + name;
        dxftest::writeFile(p, bytes);
        return p;
    }
    int load(const QByteArray& bytes) {
        const QString p = write(QStringLiteral("in.dxf"), bytes);
        return brReadDxfFile(p, style(), QString(), 0, 0, 1, 2, 0, 0, nullptr);
    }

    tvtest::ScopedTempHome m_home;
    tvtest::MessageBoxRecorder m_boxes;
};

} // namespace dxfread
