/*
 * Drives a facade through its own class table, so a member added there is probed without a change
 * here. For each table entry it builds arguments from the declared parameter kinds, calls the
 * member by name and compares the answer with the failure value of the declared result kind. Void
 * methods report failure through the call's result code; the others return P_S_OK and carry the
 * failure in the value. The facade must already be without a database when it is passed in.
 */
#pragma once
// Calls every member of a facade with arguments of the right kinds and checks that each answers
// its failure value: for a facade without a database (never attached, or gone since).

#include "automation/base_x.h"
#include "automation/int_ar_x.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace facadeprobe {

inline void expectEveryMemberFails(CTvBaseX* x) {
    using plat::PKind;
    using plat::PVariant;
    ASSERT_EQ(x->GetZlBase(), nullptr);
    for (const plat::PMember& m : x->ckClassInfo().members) {
        const QString name = QString::fromLatin1(m.name);
        if (name.startsWith(QLatin1String("New"))) continue; // factories need no database
        SCOPED_TRACE(m.name);
        // The variants below keep pointers into these arrays, so they must outlive the invoke. The
        // slot is the parameter index, which limits a member to sixteen parameters.
        int16_t outS[16] = {};
        double outD[16] = {};
        QString outT[16];
        std::vector<double> arrays[16];
        std::vector<PVariant> args;
        for (uint8_t i = 0; i < m.paramCount; ++i) {
            switch (m.params[i].kind) {
            case PKind::Short: args.push_back(PVariant::fromShort(1)); break;
            case PKind::Long: args.push_back(PVariant::fromLong(0)); break;
            case PKind::Bool: args.push_back(PVariant::fromBool(true)); break;
            case PKind::Double: args.push_back(PVariant::fromDouble(1.0)); break;
            case PKind::String: args.push_back(PVariant::fromString(QStringLiteral("/nonexistent/a.tvg"))); break;
            case PKind::Object: args.push_back(PVariant::fromObject(plat::PDispRef::adopt(new CXIntAr))); break;
            case PKind::OutShort: args.push_back(PVariant::refShort(&outS[i])); break;
            case PKind::OutDouble: args.push_back(PVariant::refDouble(&outD[i])); break;
            case PKind::OutString: args.push_back(PVariant::refString(&outT[i])); break;
            // Kinds not named above are taken as arrays; 64 elements leave room, so a failure is
            // not due to a short array.
            default:
                arrays[i].assign(64, 1.0);
                args.push_back(PVariant::refArray(&arrays[i]));
                break;
            }
        }
        PVariant r;
        const auto kind = m.access == plat::PAccess::Method ? plat::PInvokeKind::Method : plat::PInvokeKind::Get;
        const plat::PHResult hr = x->invoke(name, kind, plat::PArgs(args), &r);
        switch (m.result) {
        case PKind::Void: EXPECT_EQ(hr, plat::P_E_FAIL); break;
        case PKind::Bool: EXPECT_FALSE(r.b); break;
        case PKind::Short: EXPECT_TRUE(r.i2 == 0 || r.i2 == -1) << r.i2; break;
        case PKind::Long: EXPECT_TRUE(r.i4 == 0 || r.i4 == -1) << r.i4; break;
        case PKind::Double: EXPECT_EQ(r.r8, 0.0); break;
        case PKind::String: EXPECT_TRUE(r.str.isEmpty()); break;
        case PKind::Object: EXPECT_FALSE(r.obj); break;
        default: ADD_FAILURE(); break;
        }
        if (m.result != PKind::Void) EXPECT_EQ(hr, plat::P_S_OK);
        // A put without a database is dropped silently: the call still succeeds.
        if (m.access == plat::PAccess::GetPut) {
            std::vector<PVariant> v{m.result == PKind::Bool ? PVariant::fromBool(true) : PVariant::fromShort(1)};
            EXPECT_EQ(x->invoke(name, plat::PInvokeKind::Put, plat::PArgs(v), nullptr), plat::P_S_OK);
        }
    }
}

} // namespace facadeprobe
