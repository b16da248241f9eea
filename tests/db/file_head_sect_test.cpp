// The head section as a whole and its own records: file attributes, picture information,
// properties, reference record, grid reference and parameter count, the extended environment
// record, the sub-section search, the counts the writer announces, and reading damaged heads.

#include "db/core/base.h"
#include "db/core/ent_grp.h"
#include "db/core/head.h"
#include "db/core/head_io.h"
#include "db/draw/kui.h"
#include "db/file/native/head_sect.h"
#include "db/geom/mvar.h"
#include "db/text/font_table.h"
#include "tests/db/file_head_support.h"
#include "tests/db/group_test_ents.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cfloat>

using namespace headtest;

namespace {

// The bytes of a Std16 text in the revision's form.
Bytes std16(const QString& t, int rev) {
    Bytes b;
    if (rev >= 20) {
        // The length prefix counts 16-bit units from revision 20 on and bytes of the converted
        // text below it. "品名" therefore starts with 2 in a revision-20 record and with 4 in a
        // revision-19 one. Expected layouts built by hand depend on this difference.
        b.u16(int(t.size())).units(t, int(t.size()));
    } else {
        const QByteArray s = plat::fromUnicode(t);
        b.u16(int(s.size())).raw(s);
    }
    return b;
}

// A file holding the head section a base writes, behind 62 bytes, with the directory set in
// the reading head.
struct WrittenHead {
    QByteArray chain;
    std::unique_ptr<HeadFile> file;
    // The constructor sets the target revision on the source base, so a test that reuses the same
    // source for several revisions needs no reset. The length the writer returns must equal the
    // bytes it produced, because that number is what a directory entry would have to hold.
    WrittenHead(CZlBase& src, CZlHead& dst, int rev) {
        src.m_iRevTarget = rev;
        plat::CMemFile f;
        const DWORD len = zlnative::ckWriteHeadSect(src, &f);
        chain = written(f);
        EXPECT_EQ(len, DWORD(chain.size()));
        file = std::make_unique<HeadFile>(dst, chain, rev);
    }
    plat::CFile* get() { return file->get(); }
};

// Keeps the process-wide switches and decimals a head read may change.
class HeadSect : public ::testing::Test {
protected:
    // These values are static and outlive a test, so a head read in one test would otherwise
    // change what the next one sees. One test also calls this itself between its cases, for the
    // same reason.
    void TearDown() override {
        CZlBase::sm_bConvertMode = 0;
        CKUi::sm_nDecL = 3;
        CKUi::sm_nDecA = 3;
        CKUi::sm_nDecS = 6;
        _CKMVar::sm_nLenPrecision = _CKMVar::sm_nAngPrecision = _CKMVar::sm_nCalcPrecision = 6;
    }
};

TEST_F(HeadSect, FileAttributesLayout) {
    for (int rev : {20, 19}) {
        SCOPED_TRACE(rev);
        CZlFileAtt a;
        zlhead::putUnits(a.m_szProject, 21, QStringLiteral("新規プロジェクト"));
        // The text has 25 letters, but the field has 21 places including the terminator. Only the
        // first 20, up to T, are kept, and that is what the layout below expects.
        zlhead::putUnits(a.m_szName, 21, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"));
        // Dates are packed as (year - 1900) * 10000 + month * 100 + day. For 2013-04-01 this gives
        // 113 * 10000 + 400 + 1 = 1130401.
        a.m_iCreated = 1130401; // 2013-04-01
        a.m_iUpdated = 1250102; // 2025-01-02
        plat::CMemFile f;
        a.ckWrite(&f, rev);
        Bytes b;
        // The leading mask 0x67 has bits 0, 1, 2, 5 and 6 set, and five fields follow: a byte, the
        // two texts and the two dates. Bit 0x10, which announces the password in the password
        // tests, is clear, since an unset field takes no room in the record.
        b.u16(0x67).u8(0).raw(std16(QStringLiteral("新規プロジェクト"), rev).b);
        b.raw(std16(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), rev).b).u32(1130401).u32(1250102);
        EXPECT_EQ(written(f), sec(0, b));

        CZlHead h;
        HeadFile hf(h, written(f), rev);
        ASSERT_EQ(h.m_fileAtt.ckRead(hf.get(), rev, &h), 1);
        EXPECT_EQ(zlhead::unitsText(h.m_fileAtt.m_szProject, 21), QStringLiteral("新規プロジェクト"));
        EXPECT_EQ(zlhead::unitsText(h.m_fileAtt.m_szName, 21), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        EXPECT_EQ(h.m_fileAtt.m_szComment[0], 0);
        EXPECT_EQ(h.m_fileAtt.m_iCreated, 1130401);
        EXPECT_EQ(h.m_fileAtt.m_iUpdated, 1250102);
        EXPECT_EQ(h.m_fileAtt.m_wFlag, 0x67);

        // Every shorter record fails; so does a missing sub-section.
        const QByteArray data = part(written(f), 0);
        // Cutting at each length from 1 up to one byte short of the whole puts the end of data
        // inside or between all the fields in turn. A new head per cut keeps an earlier read from
        // leaving values behind.
        for (qsizetype cut = 1; cut < data.size(); ++cut) {
            CZlHead hc;
            HeadFile fc(hc, sec(0, Bytes().raw(data.left(cut))), rev);
            ASSERT_EQ(hc.m_fileAtt.ckRead(fc.get(), rev, &hc), 0) << cut;
        }
        CZlHead none;
        HeadFile fn(none, sec(1, Bytes().zeros(4)), rev);
        EXPECT_EQ(none.m_fileAtt.ckRead(fn.get(), rev, &none), 0);
    }
    // A text longer than 20 characters in a revision-20 file.
    Bytes over;
    // Mask 0x03 announces the byte and the first text only. The text has 21 units, one more than
    // the field can hold beside its terminator, so the read must refuse it instead of trimming it.
    over.u16(0x03).u8(0).raw(std16(QString(21, QChar(u'x')), 20).b);
    CZlHead h;
    HeadFile f(h, sec(0, over), 20);
    EXPECT_EQ(h.m_fileAtt.ckRead(f.get(), 20, &h), 0);
}

TEST_F(HeadSect, PasswordIsStoredAsADigest) {
    CZlFileAtt a;
    // Without a stored password the record has nothing to compare with, so it answers 1 to
    // whatever text is tried. Callers that need to know whether a password exists must ask
    // ckHasPassword.
    EXPECT_EQ(a.ckHasPassword(), 0);
    EXPECT_EQ(a.ckIsPassword(QStringLiteral("anything")), 1);
    a.ckSetPassword(QStringLiteral("秘密のpass"));
    const QString stored = zlhead::unitsText(a.m_szPassword, 21);
    // The stored form fills the field exactly: one marker character, U+0001, and 19 characters of
    // digest, with the last of the 21 places left for the terminator.
    EXPECT_EQ(stored.size(), 20);
    EXPECT_TRUE(stored.startsWith(u'\x01'));
    EXPECT_FALSE(stored.contains(QStringLiteral("pass")));
    EXPECT_EQ(a.ckIsPassword(QStringLiteral("秘密のpass")), 1);
    EXPECT_EQ(a.ckIsPassword(QStringLiteral("秘密のPass")), 0);
    EXPECT_EQ(a.ckIsPassword(QString()), 0);

    // The digest keeps its length and meaning through a Shift-JIS revision.
    plat::CMemFile f;
    a.ckWrite(&f, 13);
    EXPECT_FALSE(written(f).contains(plat::fromUnicode(QStringLiteral("秘密"))));
    CZlHead h;
    HeadFile hf(h, written(f), 13);
    ASSERT_EQ(h.m_fileAtt.ckRead(hf.get(), 13, &h), 1);
    EXPECT_EQ(h.m_fileAtt.ckIsPassword(QStringLiteral("秘密のpass")), 1);

    // A plain text from an older file still answers.
    CZlFileAtt old;
    zlhead::putUnits(old.m_szPassword, 21, QStringLiteral("abc"));
    EXPECT_EQ(old.ckIsPassword(QStringLiteral("abc")), 1);
    EXPECT_EQ(old.ckIsPassword(QStringLiteral("abd")), 0);
    // Setting an empty text removes the password altogether; it does not store the digest of an
    // empty text.
    a.ckSetPassword(QString());
    EXPECT_EQ(a.ckHasPassword(), 0);
}

TEST_F(HeadSect, PlainPasswordsThatLookLikeDigestsStillOpen) {
    // Plain passwords another program stored, laid out by hand: a "$" and 19 characters of
    // the digest alphabet read as a well-formed digest, yet only the text itself matches.
    QRandomGenerator rng(44);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
    QString random(QStringLiteral("$"));
    // The seed is fixed, so the same 19 characters come out on every run and a failure can be
    // repeated. With the "$" in front the text has the full 20 characters of a digest.
    for (int i = 0; i < 19; ++i) random += alphabet[int(rng.bounded(alphabet.size()))];
    const QString plains[] = {QStringLiteral("$AAAAAAAAAAAAAAAAAAA"), QStringLiteral("$___________________"), random,
                              QStringLiteral("$AAAAAAAAAAAAAAAAAA"), QStringLiteral("$"), QStringLiteral("pass")};
    for (int rev : {20, 13}) {
        for (const QString& plain : plains) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(rev).arg(plain).toStdString());
            Bytes b;
            b.u16(0x10).raw(std16(plain, rev).b);
            CZlHead h;
            HeadFile hf(h, sec(0, b), rev);
            ASSERT_EQ(h.m_fileAtt.ckRead(hf.get(), rev, &h), 1);
            EXPECT_EQ(h.m_fileAtt.ckHasPassword(), 1);
            EXPECT_EQ(h.m_fileAtt.ckIsPassword(plain), 1);
            QString other = plain;
            // The last character becomes B, or C if it already is B, so the altered text has the
            // same length and differs in exactly one place.
            other[other.size() - 1] = other.back() == u'B' ? u'C' : u'B';
            EXPECT_EQ(h.m_fileAtt.ckIsPassword(other), 0);
            EXPECT_EQ(h.m_fileAtt.ckIsPassword(QString()), 0);
            // Only texts below 20 characters are tried with one more appended, because a
            // 20-character text already fills the stored field.
            if (plain.size() < 20) {
                EXPECT_EQ(h.m_fileAtt.ckIsPassword(plain + u'x'), 0);
            }
        }
    }
    // Digests still answer to the password and not to other texts, also to one that is itself
    // a well-formed digest of the same alphabet.
    for (const QString& typed : {QStringLiteral("$AAAAAAAAAAAAAAAAAAA"), QStringLiteral("秘密"), random}) {
        SCOPED_TRACE(typed.toStdString());
        CZlFileAtt a;
        a.ckSetPassword(typed);
        EXPECT_EQ(a.ckIsPassword(typed), 1);
        EXPECT_EQ(a.ckIsPassword(typed + u'x'), 0);
        EXPECT_EQ(a.ckIsPassword(QStringLiteral("$AAAAAAAAAAAAAAAAAAB")), 0);
    }
}

// The password record as it stands in a file, read back through the head of the revision.
CZlFileAtt passwordRecord(const QString& stored, int rev) {
    Bytes b;
    b.u16(0x10).raw(std16(stored, rev).b);
    CZlHead h;
    HeadFile hf(h, sec(0, b), rev);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed read is only
    // recorded here. The record is returned by value, which lets the head and the file go out of
    // scope.
    EXPECT_EQ(h.m_fileAtt.ckRead(hf.get(), rev, &h), 1);
    return h.m_fileAtt;
}

TEST_F(HeadSect, AStoredDigestAnswersOnlyToItsPassword) {
    // The digest this program stores, through both revisions' string forms.
    CZlFileAtt set;
    set.ckSetPassword(QStringLiteral("secret"));
    const QString digest = zlhead::unitsText(set.m_szPassword, 21);
    ASSERT_EQ(digest.size(), 20);
    QString dollar = digest;
    dollar[0] = u'$';
    // A "$" digest as earlier saves wrote it (read out of such a file).
    const QString earlier = QStringLiteral("$h5p42Qgi-obXQQZwfm4");
    struct Case {
        QString stored, typed;
        int opens;
    };
    // The marker decides how a stored text may match. U+0001 allows a match through the digest
    // only, so typing the stored text itself gives 0. A "$" text may match either as a digest or
    // as the plain text, since both kinds exist in files. Text without a marker is compared as it
    // stands.
    const Case cases[] = {
        {digest, QStringLiteral("secret"), 1},
        {digest, digest, 0},                  // the stored text read out of the file
        {digest, digest.mid(1), 0},           // the same without the marker
        {digest, dollar, 0},                  // the same with the earlier marker
        {digest, QStringLiteral("Secret"), 0},
        {digest, QString(), 0},
        {earlier, QStringLiteral("secret"), 1}, // files saved before stay readable
        {earlier, QStringLiteral("secreT"), 0},
        {earlier, earlier, 1},                // which cannot be told from another program's text
        {QStringLiteral("$plain"), QStringLiteral("$plain"), 1},
        {QStringLiteral("$plain"), QStringLiteral("$plaim"), 0},
        {QStringLiteral("\x01plain"), QStringLiteral("\x01plain"), 0}, // a malformed digest opens with nothing
        {QStringLiteral("pass"), QStringLiteral("pass"), 1},
    };
    for (int rev : {20, 13}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 [%2] [%3]").arg(rev).arg(c.stored, c.typed).toStdString());
            const CZlFileAtt a = passwordRecord(c.stored, rev);
            // Reading leaves the stored text as it was, whatever its marker: an earlier "$" digest
            // is neither converted nor given the new marker by being loaded.
            EXPECT_EQ(zlhead::unitsText(a.m_szPassword, 21), c.stored);
            EXPECT_EQ(a.ckIsPassword(c.typed), c.opens);
        }
    }
    // Written and read back by the record itself, the digest keeps its marker.
    for (int rev : {20, 13}) {
        plat::CMemFile f;
        set.ckWrite(&f, rev);
        CZlHead h;
        HeadFile hf(h, written(f), rev);
        ASSERT_EQ(h.m_fileAtt.ckRead(hf.get(), rev, &h), 1);
        EXPECT_EQ(zlhead::unitsText(h.m_fileAtt.m_szPassword, 21), digest);
        EXPECT_EQ(h.m_fileAtt.ckIsPassword(QStringLiteral("secret")), 1);
        EXPECT_EQ(h.m_fileAtt.ckIsPassword(digest), 0);
    }
}

// The picture information of a new record in revisions 13 and 20, by hand.
Bytes newPicInfo(int rev, const CZlPicInfo& pi) {
    Bytes b;
    // The two masks differ in bit 0x400000, which announces the path texts at the end of the
    // record and is set from revision 14 on. The window count after the mask, here 1, is present
    // whatever bits are set, as is the default layer byte further down.
    b.u32(rev >= 14 ? 0x44003D : 0x4003D).u16(1);
    b.u16(0).u16(0).u32(0).u32(0).u16(0).f64(0).f64(0).f64(1.0);
    if (rev >= 14) {
        // From revision 14 on each of the 255 layers has a status byte. Index 4 is hidden, value
        // 1, and index 5 carries bits 1 and 2, value 6.
        for (int i = 0; i < 255; ++i) b.u8(i == 4 ? 1 : i == 5 ? 6 : 0);
    } else {
        // Older revisions keep one bit per layer, set when the layer is shown, with the highest
        // bit of each byte first. Clearing index 4 turns 0xFF into 0xF7. The 32 bytes hold 256
        // bits for 255 layers, so the last bit stays clear and the last byte is 0xFE.
        QByteArray bits(32, char(0xFF));
        bits[0] = char(0xF7); // layer 5 hidden
        bits[31] = char(0xFE);
        b.raw(bits);
    }
    // Only layers that have a name are listed: first their number, then a zero-based index and a
    // text for each one.
    b.u16(2).u16(2).raw(std16(QStringLiteral("三番"), rev).b).u16(254).raw(std16(QStringLiteral("last"), rev).b);
    if (rev >= 17)
        for (int i = 0; i < 255; ++i) b.u32(pi.m_layers[i].m_dwColor);
    b.u8(6); // default layer 7
    // Ten groups give the display mask 0x3FF; with group index 1 hidden it becomes 0x3FD. The
    // second mask, 0x201, marks groups 0 and 9 as used. One comment follows per used group in that
    // order, so group 9 needs an empty text even though it has no comment.
    b.u16(0x3FF & ~0x2).u16(0x201).raw(std16(QStringLiteral("外形"), rev).b).raw(std16(QString(), rev).b);
    b.u8(0).zeros(64);
    // Three point lists follow one another, each led by its own count. The first holds one point
    // and the other two are empty, so they consist of a zero count only.
    b.u32(1).f64(1.0).f64(-2.0).u32(0).u32(0);
    b.u32(12345);
    // Path texts carry a 32-bit count and 16-bit units even in revisions 14 to 19, unlike the
    // names above, which go through the converted byte form below revision 20.
    if (rev >= 14) b.u32(2).units(QStringLiteral("/a"), 2).u32(3).units(QStringLiteral("/bc"), 3);
    return b;
}

CZlPicInfo samplePicInfo() {
    CZlPicInfo pi;
    // Layer display is set by zero-based index, while the default layer below is given counting
    // from 1: ckSetDefLayer(7) is stored as byte 6. Mixing the two shifts the result by one layer.
    pi.ckSetLayerDisp(4, 0);
    pi.m_layers[5].setOnlyShow(1);
    pi.m_layers[5].m_byStatus |= CZlLayer::ST_BACK; // bits 1 and 2
    zlhead::putUnits(pi.m_layers[2].m_szName, 41, QStringLiteral("三番"));
    zlhead::putUnits(pi.m_layers[254].m_szName, 41, QStringLiteral("last"));
    pi.m_layers[100].m_dwColor = 42;
    pi.ckSetDefLayer(7);
    pi.m_groups[1].m_dwDisp = 0;
    pi.m_byGroupUsed[0] = pi.m_byGroupUsed[9] = 1;
    zlhead::putUnits(pi.m_szGroupComment[0], 41, QStringLiteral("外形"));
    tagDVT2D p{1.0, -2.0};
    pi.m_ti.m_pts[0].ckInc(&p, 1);
    pi.m_dwEntCn = 12345;
    pi.theZlPathRef().m_str[0] = QStringLiteral("/a");
    pi.theZlPathRef().m_str[1] = QStringLiteral("/bc");
    pi.theZlPathRef().m_str[2] = QStringLiteral("/not/stored");
    return pi;
}

TEST_F(HeadSect, PictureInformationLayout) {
    const CZlPicInfo pi = samplePicInfo();
    for (int rev : {20, 13}) {
        SCOPED_TRACE(rev);
        plat::CMemFile f;
        pi.ckWrite(&f, rev);
        EXPECT_EQ(written(f), sec(1, newPicInfo(rev, pi)));

        CZlHead h;
        // The colour is set beforehand to prove that a read replaces it in both revisions.
        // Revision 20 takes the colour from the file; revision 13 has none and must return to the
        // start colour. For index 10 both come to 258.
        h.m_picInfo.m_layers[10].m_dwColor = 99;
        HeadFile hf(h, written(f), rev);
        ASSERT_EQ(h.m_picInfo.ckRead(hf.get(), &h, rev), 1);
        const CZlPicInfo& r = h.m_picInfo;
        EXPECT_EQ(r.ckGetDefLayer(), 7);
        EXPECT_EQ(r.m_layers[4].m_byStatus, CZlLayer::ST_HIDDEN);
        // The one-bit form below revision 14 can only say shown or hidden. The status 6 is
        // therefore lost in revision 13 and the layer comes back as plainly shown.
        EXPECT_EQ(r.m_layers[5].m_byStatus, rev >= 14 ? 6 : 0);
        EXPECT_EQ(zlhead::unitsText(r.m_layers[2].m_szName, 41), QStringLiteral("三番"));
        EXPECT_EQ(zlhead::unitsText(r.m_layers[254].m_szName, 41), QStringLiteral("last"));
        // Files before revision 17 carry no layer colours: the start colours apply.
        EXPECT_EQ(r.m_layers[100].m_dwColor, rev >= 17 ? 42u : 93u);
        EXPECT_EQ(r.m_layers[10].m_dwColor, 258u);
        EXPECT_EQ(r.m_groups[1].m_dwDisp, 0u);
        EXPECT_EQ(r.m_groups[2].m_dwDisp, 1u);
        EXPECT_EQ(r.ckIsTheTvGroupUsed(9), 1);
        EXPECT_EQ(zlhead::unitsText(r.m_szGroupComment[0], 41), QStringLiteral("外形"));
        ASSERT_EQ(r.m_ti.m_pts[0].ckGetCn(), 1);
        EXPECT_EQ(r.m_ti.m_pts[0].ckGetVts()[0].y, -2.0);
        EXPECT_EQ(r.m_dwEntCn, 12345u);
        EXPECT_EQ(r.m_pathRef.m_str[1], rev >= 14 ? QStringLiteral("/bc") : QString());
        EXPECT_EQ(r.m_pathRef.m_str[2], QString());
        ZlWindow w;
        EXPECT_EQ(r.ckGetZlWndInfo(&w), 1);
        EXPECT_EQ(w.m_dUnitPix, 1.0);
        EXPECT_EQ(CZlPicInfo().ckGetZlWndInfo(&w), 0);
    }
}

TEST_F(HeadSect, OlderPictureInformationForms) {
    // Revision 7: no group display mask, every group shown.
    CZlPicInfo pi = samplePicInfo();
    plat::CMemFile f;
    pi.ckWrite(&f, 7);
    CZlHead h;
    HeadFile hf(h, written(f), 7);
    ASSERT_EQ(h.m_picInfo.ckRead(hf.get(), &h, 7), 1);
    // The sample hides group 1, but that has no place in a revision-7 file. The read must set all
    // ten groups to shown, not leave the values the head happened to have.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.m_picInfo.m_groups[i].m_dwDisp, 1u) << i;
    EXPECT_EQ(h.m_picInfo.m_ti.m_pts[0].ckGetCn(), 0);

    // Layers 9 to 16 take the extended colours in a revision-13 file.
    for (int n = 9; n <= 16; ++n) EXPECT_EQ(h.m_picInfo.ckGetLayer(n)->m_dwColor, DWORD(247 + n));

    // Conversion mode stores the fixed window, whatever the view set.
    pi.m_wnd.m_dCx = 1234.5;
    CZlBase::sm_bConvertMode = 1;
    plat::CMemFile a, b;
    pi.ckWrite(&a, 20);
    pi.m_wnd.m_dCx = -7;
    pi.ckWrite(&b, 20);
    EXPECT_EQ(written(a), written(b));
    // The slice skips the 6 bytes of sub-section header (id and length) and another 6 for the mask
    // and the window count. What remains is one window record of 2 + 2 + 4 + 4 + 2 + 3 * 8 = 38
    // bytes.
    EXPECT_EQ(written(a).mid(6 + 6, 38), Bytes().u16(0).u16(0).u32(800).u32(600).u16(0).f64(400).f64(300).f64(1).b);
}

TEST_F(HeadSect, DamagedPictureInformation) {
    const int rev = 20;
    auto read = [&](const Bytes& data, CZlHead& h) {
        HeadFile f(h, sec(1, data), rev);
        return h.m_picInfo.ckRead(f.get(), &h, rev);
    };
    // The announced number of names is passed apart from the names themselves, so a case can make
    // the two disagree. All other parts, including the colours and the default layer byte, are
    // complete.
    auto layersWith = [&](int named, const std::vector<std::pair<int, QString>>& names) {
        Bytes b;
        b.u32(0x4).u16(0);
        for (int i = 0; i < 255; ++i) b.u8(0);
        b.u16(named);
        for (const auto& [i, n] : names) b.u16(i).raw(std16(n, rev).b);
        for (int i = 0; i < 255; ++i) b.u32(1);
        b.u8(0);
        return b;
    };
    // A named layer beyond the table is passed over; the rest stays readable.
    CZlHead h;
    // The entries for 255 and 0xFFFF have no layer to go to, but their texts must still be read
    // past. Otherwise the entry for index 3 would be taken from the wrong place.
    ASSERT_EQ(read(layersWith(3, {{255, "x"}, {0xFFFF, "y"}, {3, "four"}}), h), 1);
    EXPECT_EQ(zlhead::unitsText(h.m_picInfo.m_layers[3].m_szName, 41), QStringLiteral("four"));
    EXPECT_EQ(h.m_picInfo.m_layers[254].m_szName[0], 0);
    // More than 255 named layers fail.
    CZlHead h2;
    EXPECT_EQ(read(layersWith(256, {}), h2), 0);
    // A name cut short fails.
    Bytes cut = layersWith(1, {});
    // Chopping 255 * 4 + 1 = 1021 bytes removes the colours and the default layer byte, so the
    // record ends right after the name count. The name added next announces 5 units and supplies
    // 2.
    cut.b.chop(255 * 4 + 1);
    cut.u16(0).u16(5).units(QStringLiteral("ab"), 2);
    CZlHead h3;
    EXPECT_EQ(read(cut, h3), 0);
    // Used-group bits beyond the ten groups are passed over with their comments.
    Bytes g;
    // The used mask 0x1001 sets bits 0 and 12, and only ten groups exist. The comment "thirteen"
    // belongs to bit 12: it is consumed from the data but stored nowhere. The byte 2 before the
    // masks is the default layer, read back as 3.
    g.u32(0x8).u16(0).u8(2).u16(0xFFFF).u16(0x1001).raw(std16("one", rev).b).raw(std16("thirteen", rev).b);
    g.zeros(4);
    CZlHead h4;
    ASSERT_EQ(read(g, h4), 1);
    EXPECT_EQ(zlhead::unitsText(h4.m_picInfo.m_szGroupComment[0], 41), QStringLiteral("one"));
    EXPECT_EQ(h4.m_picInfo.ckGetDefLayer(), 3);
    // Window and point counts beyond the data fail before anything is made for them.
    CZlHead h5;
    // 0xFFFF windows of 38 bytes would need 2,490,330 bytes where 40 are left. The count has to be
    // compared with the remaining data before it is used as a size; the point count in the next
    // case, at 16 bytes a point, calls for the same check.
    EXPECT_EQ(read(Bytes().u32(0x1).u16(0xFFFF).zeros(40), h5), 0);
    CZlHead h6;
    EXPECT_EQ(read(Bytes().u32(0x40010).u16(0).u8(0).u8(0).zeros(64).u32(0x7FFFFFFF).zeros(16), h6), 0);
    // Several windows: the first is kept, the others passed over.
    Bytes w;
    // The first window has distinct values and the second is 38 zero bytes. The count 9 at the end
    // comes out right only if the second window is skipped by exactly its own size.
    w.u32(0x21).u16(2).u16(1).u16(2).u32(3).u32(4).u16(0).f64(5).f64(6).f64(7).zeros(38).u8(0).u32(9);
    CZlHead h7;
    ASSERT_EQ(read(w, h7), 1);
    EXPECT_EQ(h7.m_picInfo.m_wnd.m_dwWidth, 4u);
    EXPECT_EQ(h7.m_picInfo.m_dwEntCn, 9u);
}

TEST_F(HeadSect, AllLayersNamedInJapanese) {
    for (int rev : {20, 19, 13}) {
        SCOPED_TRACE(rev);
        CZlPicInfo pi;
        // Names of 40 characters; below revision 20 a name keeps at most 40 bytes, and the
        // writer stores no more than that.
        for (int i = 0; i < 255; ++i) {
            QString name = QStringLiteral("第%1層　").arg(i + 1);
            while (name.size() < 40) name += QChar(char16_t(u'あ' + (i + name.size()) % 80));
            zlhead::putUnits(pi.m_layers[i].m_szName, 41, name);
        }
        plat::CMemFile f;
        pi.ckWrite(&f, rev);
        CZlHead h;
        HeadFile hf(h, written(f), rev);
        ASSERT_EQ(h.m_picInfo.ckRead(hf.get(), &h, rev), 1);
        for (int i = 0; i < 255; ++i) {
            // The digits of the number take one byte each.
            QString want = zlhead::unitsText(pi.m_layers[i].m_szName, 41);
            // The expected name is shortened by whole characters until its converted form fits 40
            // bytes, so a double-byte character is not split. Layer 1 has one single-byte digit: 1
            // + 19 * 2 = 39 bytes, 20 characters, and a further character would make 41. That is
            // why at least 20 must remain.
            if (rev < 20)
                while (plat::fromUnicode(want).size() > 40) want.chop(1);
            ASSERT_EQ(zlhead::unitsText(h.m_picInfo.m_layers[i].m_szName, 41), want) << i;
            if (rev < 20) {
                ASSERT_GE(want.size(), 20);
            }
        }
        plat::CMemFile again;
        h.m_picInfo.ckWrite(&again, rev);
        EXPECT_EQ(written(again), written(f));
    }
}

TEST_F(HeadSect, PropertiesOfTheHead) {
    CZlProp p;
    plat::CMemFile none;
    p.ckWriteH(&none, 20);
    // A head without properties writes no sub-section at all, not one with a count of zero. The
    // reader accordingly takes an absent sub-section as an empty list.
    EXPECT_EQ(none.GetLength(), 0u);

    ZlPropItem it{};
    zlhead::putUnits(it.m_szName, 17, QStringLiteral("品名"));
    zlhead::putUnits(it.m_szValue, 65, QStringLiteral("ブラケット"));
    p.ckExInc(it, 0);
    zlhead::putUnits(it.m_szName, 17, QStringLiteral("0123456789ABCDEF"));
    zlhead::putUnits(it.m_szValue, 65, QString(64, QChar(u'v')));
    p.ckExInc(it, 0);
    // An item with an empty name ends the list for the writer. Four items are added here, but the
    // layout below has a count of 2.
    ZlPropItem empty{};
    p.ckExInc(empty, 0);
    p.ckExInc(it, 0); // after the empty name: not written
    {
        // A name of 12 double-byte characters is stored as 8 below revision 20, where the
        // reader takes at most 16 bytes: a longer field would make the file unreadable.
        CZlProp jp;
        zlhead::putUnits(it.m_szName, 17, QStringLiteral("設計担当者の所属部署名"));
        zlhead::putUnits(it.m_szValue, 65, QString(40, QChar(u'値')));
        jp.ckExInc(it, 0);
        plat::CMemFile f;
        jp.ckWriteH(&f, 19);
        CZlHead h;
        HeadFile hf(h, written(f), 19);
        ASSERT_EQ(h.m_prop.ckReadH(hf.get(), 19, &h), 1);
        EXPECT_EQ(zlhead::unitsText(h.m_prop.ckGetItemI(0)->m_szName, 17), QStringLiteral("設計担当者の所属"));
        // The value of 40 double-byte characters would take 80 bytes. The field allows 64 below
        // revision 20, which leaves 32 characters.
        EXPECT_EQ(zlhead::unitsText(h.m_prop.ckGetItemI(0)->m_szValue, 65), QString(32, QChar(u'値')));
    }
    for (int rev : {20, 19}) {
        SCOPED_TRACE(rev);
        plat::CMemFile f;
        p.ckWriteH(&f, rev);
        Bytes b;
        b.u8(2).raw(std16(QStringLiteral("品名"), rev).b).raw(std16(QStringLiteral("ブラケット"), rev).b);
        b.raw(std16(QStringLiteral("0123456789ABCDEF"), rev).b).raw(std16(QString(64, QChar(u'v')), rev).b);
        EXPECT_EQ(written(f), sec(2, b));
        CZlHead h;
        HeadFile hf(h, written(f), rev);
        ASSERT_EQ(h.m_prop.ckReadH(hf.get(), rev, &h), 1);
        ASSERT_EQ(h.m_prop.ckGetCn(), 2);
        EXPECT_EQ(zlhead::unitsText(h.m_prop.ckGetItemI(1)->m_szValue, 65), QString(64, QChar(u'v')));

        // A name over 16 characters fails in both forms and leaves the items.
        Bytes bad;
        bad.u8(1).raw(std16(QStringLiteral("0123456789ABCDEFG"), rev).b).raw(std16("v", rev).b);
        HeadFile bf(h, sec(2, bad), rev);
        EXPECT_EQ(h.m_prop.ckReadH(bf.get(), rev, &h), 0);
        // The head still holds the two items of the successful read above. A failing read must not
        // touch them, so the new items may replace the old ones only once the record has been read
        // completely.
        EXPECT_EQ(h.m_prop.ckGetCn(), 2);
        // Without sub-section 2 there are no items.
        HeadFile nf(h, sec(3, Bytes().zeros(48)), rev);
        EXPECT_EQ(h.m_prop.ckReadH(nf.get(), rev, &h), 1);
        EXPECT_EQ(h.m_prop.ckGetCn(), 0);
    }
}

TEST_F(HeadSect, SmallRecords) {
    CZlRef ref;
    // A new region is inverted, with its minimum at DBL_MAX and its maximum at -DBL_MAX, so the
    // first point taken in by minimum and maximum sets both ends.
    EXPECT_EQ(ref.m_reg.vmin.x, DBL_MAX);
    EXPECT_EQ(ref.m_reg.vmax.y, -DBL_MAX);
    EXPECT_EQ(ref.ckGetReg2D(nullptr), 0);
    ref.m_vtBase = {1, 2};
    ref.m_reg = {{3, 4}, {5, 6}};
    plat::CMemFile f;
    ref.ckWrite(&f);
    EXPECT_EQ(written(f), sec(3, Bytes().f64(1).f64(2).f64(3).f64(4).f64(5).f64(6)));
    CZlHead h;
    // The sub-sections stand in the order 3, 7, 6. Each read looks its own up by id from the start
    // of the section, so neither their order in the file nor the order of the calls matters.
    HeadFile hf(h, written(f) + sec(7, Bytes().f64(-1).f64(1e7)) + sec(6, Bytes().u32(17)), 20);
    ASSERT_EQ(h.m_ref.ckRead(hf.get(), &h), 1);
    EXPECT_EQ(h.m_ref.m_reg.vmax.y, 6.0);
    ASSERT_EQ(h.ckRead_GridRef(hf.get()), 1);
    EXPECT_EQ(h.m_env.m_dGridOrgY, 1e7);
    ASSERT_EQ(h.ckRead_Param(hf.get()), 1);
    EXPECT_EQ(h.m_iParamCn, 17);

    // Short records fail; absent grid reference and parameter count leave the values.
    CZlHead s;
    // Each record is one byte short of its size: 47 of 48, 15 of 16 and 3 of 4. A record that is
    // present but short is an error even for the two that may be missing.
    HeadFile sf(s, sec(3, Bytes().zeros(47)) + sec(7, Bytes().zeros(15)) + sec(6, Bytes().zeros(3)), 20);
    EXPECT_EQ(s.m_ref.ckRead(sf.get(), &s), 0);
    EXPECT_EQ(s.ckRead_GridRef(sf.get()), 0);
    EXPECT_EQ(s.ckRead_Param(sf.get()), 0);
    CZlHead a;
    a.m_iParamCn = 5;
    HeadFile af(a, sec(0, Bytes().zeros(2)), 20);
    // The reference record is required, so its absence gives 0. The grid reference and the
    // parameter count are optional: their reads return 1 and keep what the head had.
    EXPECT_EQ(a.m_ref.ckRead(af.get(), &a), 0);
    EXPECT_EQ(a.ckRead_GridRef(af.get()), 1);
    EXPECT_EQ(a.ckRead_Param(af.get()), 1);
    EXPECT_EQ(a.m_iParamCn, 5);
}

TEST_F(HeadSect, SubSectionSearchStaysInsideTheSection) {
    CZlHead h;
    const QByteArray chain = sec(5, Bytes().u8(1)) + sec(9, Bytes()) + sec(4, Bytes().u32(7));
    HeadFile f(h, chain + sec(8, Bytes().u8(2)), 20);
    h.m_tag.m_items[0].m_dwLength = DWORD(chain.size()); // sub-section 8 lies beyond
    EXPECT_EQ(h.ckSeekSec(f.get(), 4), 4u);
    // The search returns the data length and leaves the file at the first data byte. The chain
    // takes 7 + 6 + 10 = 23 bytes behind the 62 in front, so the 4 data bytes of sub-section 4
    // begin at 62 + 23 - 4 = 81.
    EXPECT_EQ(f->GetPosition(), uint64_t(62 + chain.size() - 4));
    EXPECT_EQ(h.ckSeekSec(f.get(), 9), 0u);  // empty
    EXPECT_EQ(h.ckSeekSec(f.get(), 8), 0u);  // outside the section
    EXPECT_EQ(h.ckSeekSec(f.get(), 77), 0u); // missing

    // A length running past the section ends the search.
    QByteArray bad = sec(5, Bytes().u8(1));
    // A sub-section starts with a 2-byte id and a 4-byte length, lowest byte first. Changing byte
    // 2 raises the length from 1 to 127, far past the end, so the intact sub-section 4 behind it
    // can no longer be reached.
    bad[2] = char(0x7F);
    CZlHead h2;
    HeadFile f2(h2, bad + sec(4, Bytes().u32(7)), 20);
    EXPECT_EQ(h2.ckSeekSec(f2.get(), 4), 0u);
    // No head section in the directory, or a section beyond the file.
    CZlHead h3;
    HeadFile f3(h3, chain, 20);
    h3.m_tag.m_items[0].m_wId = CZlTag::TAG_ENTITY;
    EXPECT_EQ(h3.ckSeekSec(f3.get(), 5), 0u);
    h3.m_tag.m_items[0] = {CZlTag::TAG_HEAD, 0xFFFFFF00, 100};
    EXPECT_EQ(h3.ckSeekSec(f3.get(), 5), 0u);
}

// A drawing whose head carries a value of its own in most fields that every revision keeps.
void fillHead(CZlBase& db, int rev) {
    zlhead::putUnits(db.m_fileAtt.m_szComment, 21, QStringLiteral("コメント"));
    db.m_fileAtt.m_iCreated = 990101;
    db.m_picInfo = samplePicInfo();
    // Values a revision cannot carry are put back to what a read of that revision yields: status
    // bits and paths before 14, colours before 17, points before 11 and the group mask before 8.
    // When a threshold in the writer moves, the matching line here has to move too.
    if (rev < 14) db.m_picInfo.m_layers[5].m_byStatus = 0;
    if (rev < 17) db.m_picInfo.m_layers[100].m_dwColor = CZlPicInfo().m_layers[100].m_dwColor;
    db.m_picInfo.theZlPathRef().m_str[2].clear();
    if (rev < 14) db.m_picInfo.theZlPathRef() = _CZlPathRef();
    if (rev < 11) db.m_picInfo.m_ti.m_pts[0].ckEmpty();
    if (rev < 8) db.m_picInfo.m_groups[1].m_dwDisp = 1;
    ZlPropItem it{};
    zlhead::putUnits(it.m_szName, 17, QStringLiteral("材質"));
    zlhead::putUnits(it.m_szValue, 65, QStringLiteral("SS400"));
    db.m_prop.ckExInc(it, 0);
    db.m_ref.m_vtBase = {10, 20};
    db.m_env.m_dGridOrgX = 2.5;
    db.m_env.ckSetPScale(-1, 2.0, "1/2");
    db.m_env.m_dwPrnFlag = CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP;
    db.m_env.m_vtPrnOrg = {5, 6};
    db.m_env.m_byPoinTx = 1;
    db.m_env.m_mcColBack = MCOLOR(30);
    db.m_env.m_byConfCSw = 1;
    db.m_def.m_byPen = 4;
    db.theZlFont().ckAddFont(QStringLiteral("ＭＳ Ｐゴシック"), CZlFont::KIND_TRUETYPE);
}

TEST_F(HeadSect, WholeHeadRoundTripInEveryRevision) {
    for (int rev = 1; rev <= 20; ++rev) {
        SCOPED_TRACE(rev);
        CZlBase src;
        fillHead(src, rev);
        CZlBase dst;
        WrittenHead w(src, dst, rev);
        // The last three arguments are the switch for the defaults, the environment mode and the
        // switch for keeping the file's layer settings. With 1, 3 and 1 everything the file has is
        // taken over.
        ASSERT_EQ(zlnative::ckReadHeadSect(dst, w.get(), 1, 3, 1), 1);
        EXPECT_EQ(zlhead::unitsText(dst.m_fileAtt.m_szComment, 21), QStringLiteral("コメント"));
        EXPECT_EQ(dst.m_picInfo.ckGetDefLayer(), 7);
        // The sample sets 12345 here, but the writer puts in the count of what the drawing really
        // holds, and this one has no entities.
        EXPECT_EQ(dst.m_picInfo.m_dwEntCn, 0u);
        EXPECT_EQ(dst.m_prop.ckGetCn(), 1);
        EXPECT_EQ(dst.m_ref.m_vtBase.y, 20.0);
        EXPECT_EQ(dst.m_env.m_dGridOrgX, 2.5);
        EXPECT_EQ(dst.m_env.m_dPScale, 2.0);
        EXPECT_EQ(dst.m_def.m_byPen, 4);
        EXPECT_EQ(dst.m_env.m_byPoinTx, rev > 6 ? 1 : 0);
        EXPECT_EQ(dst.m_env.m_mcColBack, rev >= 14 ? MCOLOR(30) : MCOLOR(253));
        EXPECT_EQ(dst.theZlFont().ckGetAllFontCn(), rev > 6 ? 4 : 3);
        // Written again, the head is the same byte for byte.
        dst.m_iRevTarget = rev;
        plat::CMemFile again;
        zlnative::ckWriteHeadSect(dst, &again);
        EXPECT_EQ(written(again), w.chain);
    }
}

TEST_F(HeadSect, ExtendedEnvironmentRecord) {
    CZlBase db;
    db.m_env.m_iDecL = 9;
    db.m_env.m_iDecA = -2;
    db.m_env.m_byBackSSw = 0;
    db.m_env.m_mcColOnly = MCOLOR(40);
    db.m_env.m_byConfCSw = 1;
    db.m_env.m_iSnapDigits = 4;
    db.m_env.m_dwSnapSw = 1;
    // Revision 6 has no extended record. The others stand on both sides of each step at which a
    // field was added: 15, 16, 17 and 18.
    for (int rev : {6, 14, 15, 16, 17, 18}) {
        SCOPED_TRACE(rev);
        db.m_iRevTarget = rev;
        plat::CMemFile f;
        zlnative::ckWriteHeadSect(db, &f);
        const QByteArray s100 = part(written(f), 100);
        if (rev == 6) {
            EXPECT_TRUE(s100.isEmpty());
            continue;
        }
        plat::CMemFile fonts;
        db.theZlFont().ckWrite(&fonts, rev);
        Bytes b;
        // The mask is 0x3B in revision 14 and gains 0x40 from 15, 0x80 from 17 and 0x100 from 18,
        // which makes 0x1FB in revision 18. The decimals added from revision 16 have no bit that
        // changes with them.
        b.u32(0x1B | (rev >= 15 ? 0x40 : 0) | 0x20 | (rev >= 17 ? 0x80 : 0) | (rev >= 18 ? 0x100 : 0));
        b.raw(written(fonts)).u32(1).u32(4).u32(4).u8(0);
        if (rev >= 15) b.u32(0xFF00);
        b.u8(0).u8(1).colour(253).colour(40);
        // The writer stores the decimals as they stand, even 9 and -2; limiting them to a usable
        // range is left to the reader.
        if (rev >= 16) b.u32(9).u32(uint32_t(-2)).u32(6);
        if (rev >= 17) b.u8(1);
        if (rev >= 18) b.u8(0);
        EXPECT_EQ(s100, b.b);
    }
    // With the print origin set, bit 2 and the origin follow the snap values.
    const tagDVT2D org{7.0, 8.0};
    db.ckSetPrintOrgVt(&org);
    db.m_iRevTarget = 14;
    plat::CMemFile f;
    zlnative::ckWriteHeadSect(db, &f);
    const QByteArray s100 = part(written(f), 100);
    plat::CMemFile fonts;
    db.theZlFont().ckWrite(&fonts, 14);
    // The origin follows the 4-byte mask, the fonts and two 4-byte snap values. Setting it also
    // adds bit 1 to the print flags, which turns 4 into 5, and bit 4 to the record mask, which
    // turns 0x3B into 0x3F.
    const int at = 4 + int(fonts.GetLength()) + 8;
    EXPECT_EQ(uint8_t(s100[0]), 0x3F);
    EXPECT_EQ(s100.mid(at, 20), Bytes().f64(7).f64(8).u32(5).b);
}

TEST_F(HeadSect, ExtendedEnvironmentReadFollowsModeAndKeepLayers) {
    CZlBase src;
    src.m_env.m_dwPrnFlag = CZlEnv::PRN_ORGSET | CZlEnv::PRN_SHEETDISP;
    src.m_env.m_vtPrnOrg = {3, 4};
    src.m_env.m_byPoinTx = 1;
    src.m_env.m_iDecL = 9;
    src.m_env.m_iDecA = 1;
    src.m_env.m_iDecC = -4;
    src.m_env.m_byBackSSw = 0;
    src.m_env.m_mcColBack = MCOLOR(77);
    src.m_env.m_byConfCSw = 1;
    src.theZlFont().ckAddFont(QStringLiteral("Extra"), 1);
    struct Case {
        int envMode, keepLayers;
    };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{3, 1}}) {
        SCOPED_TRACE(c.envMode * 10 + c.keepLayers);
        CZlBase dst;
        // The value is set to 1 before the read so that three outcomes can be told apart: taken
        // from the file when layers are kept, reset to 0 by a full read without them, and left
        // alone otherwise.
        dst.m_env.m_byConfCSw = 1;
        WrittenHead w(src, dst, 20);
        ASSERT_EQ(zlnative::ckRead_ZilEnv(dst, w.get(), c.envMode, c.keepLayers), 1);
        const CZlEnv& e = dst.m_env;
        EXPECT_EQ(dst.theZlFont().ckGetAllFontCn(), 4);
        const bool full = c.envMode & 1;
        EXPECT_EQ(e.m_vtPrnOrg.x, full ? 3.0 : 0.0);
        EXPECT_EQ(e.m_dwPrnFlag, full ? 5u : 4u);
        EXPECT_EQ(e.m_byPoinTx, full ? 1 : 0);
        // Decimals from the file are limited to 0 to 6 on reading, so 9 becomes 6 and -4 becomes
        // 0. Without bit 0 of the mode they keep their start values 3 and 6. The fonts above are
        // read in every mode.
        EXPECT_EQ(e.m_iDecL, full ? 6 : 3);
        EXPECT_EQ(e.m_iDecC, full ? 0 : 6);
        EXPECT_EQ(CKUi::sm_nDecL, full ? 6 : 3);
        EXPECT_EQ(CKUi::sm_nDecA, full ? 1 : 3);
        EXPECT_EQ(e.m_byBackSSw, c.keepLayers ? 0 : 1);
        EXPECT_EQ(e.m_mcColBack, c.keepLayers ? MCOLOR(77) : MCOLOR(253));
        EXPECT_EQ(e.m_byConfCSw, c.keepLayers ? 1 : c.envMode & 1 ? 0 : 1);
        // A full read changes the static decimals as well. They must go back before the next case,
        // which expects 3 when its mode leaves them alone.
        TearDown();
    }
    // A record cut anywhere fails; an absent one changes nothing.
    CZlBase tmp;
    WrittenHead w(src, tmp, 20);
    const QByteArray s100 = part(w.chain, 100);
    for (qsizetype cut = 1; cut < s100.size(); ++cut) {
        CZlBase dst;
        HeadFile f(dst, sec(100, Bytes().raw(s100.left(cut))), 20);
        ASSERT_EQ(zlnative::ckRead_ZilEnv(dst, f.get(), 3, 1), 0) << cut;
    }
    CZlBase dst;
    HeadFile f(dst, sec(4, Bytes()), 20);
    EXPECT_EQ(zlnative::ckRead_ZilEnv(dst, f.get(), 3, 1), 1);
    EXPECT_EQ(dst.theZlFont().ckGetAllFontCn(), 3);
}

TEST_F(HeadSect, ReadResetsLayersAndRepairsOldPrintAngles) {
    CZlBase src;
    src.m_picInfo.ckSetLayerDisp(9, 0);
    src.m_picInfo.ckSetDefLayer(12);
    src.m_env.m_dPrnAngle = 5.18;
    for (int rev : {6, 7}) {
        SCOPED_TRACE(rev);
        CZlBase dst;
        WrittenHead w(src, dst, rev);
        // With the last switch at 0 the read ends with every-day start values for layers: index 9,
        // hidden in the file, is shown and the default layer is 1 instead of 12.
        ASSERT_EQ(zlnative::ckReadHeadSect(dst, w.get(), 0, 1, 0), 1);
        EXPECT_EQ(dst.m_picInfo.m_layers[9].m_byStatus, 0);
        EXPECT_EQ(dst.m_picInfo.ckGetDefLayer(), 1);
        // The stored angle 5.18 is replaced by 0 in files up to revision 6 and taken as it stands
        // from revision 7 on.
        EXPECT_EQ(dst.m_env.m_dPrnAngle, rev <= 6 ? 0.0 : 5.18);
        CZlBase keep;
        WrittenHead w2(src, keep, rev);
        ASSERT_EQ(zlnative::ckReadHeadSect(keep, w2.get(), 0, 1, 1), 1);
        EXPECT_EQ(keep.m_picInfo.m_layers[9].m_byStatus, CZlLayer::ST_HIDDEN);
        EXPECT_EQ(keep.m_picInfo.ckGetDefLayer(), 12);
    }
    // Without the defaults switch the defaults stay.
    src.m_def.m_byPen = 5;
    CZlBase dst;
    WrittenHead w(src, dst, 20);
    ASSERT_EQ(zlnative::ckReadHeadSect(dst, w.get(), 0, 3, 1), 1);
    EXPECT_EQ(dst.m_def.m_byPen, 1);
}

TEST_F(HeadSect, CountsFollowTheWriteSwitches) {
    CZlBase db;
    CZlEntGrp* root = db.thisEntGrpRoot();
    // The three boxes are a plain one, one marked MARKUP and one with attribute 0x2, which counts
    // as selected. Each write switch below picks a different number of them.
    root->ckInc(tvtest::box(1, 0, 0, 1, 1), 1, 0, nullptr);
    root->ckInc(tvtest::box(1, 0, 0, 1, 1, _CZlEntAttr::MARKUP), 1, 0, nullptr);
    root->ckInc(tvtest::box(1, 0, 0, 1, 1, 0x2), 1, 0, nullptr);
    ASSERT_EQ(root->ckGetSelCn(), 1);
    struct Case {
        int rev, sel, symbol;
        DWORD want;
    };
    // Revisions 18 and 20 count all three boxes, while revision 17 leaves out the markup one and
    // gives 2. Saving the selection alone gives 1, and the symbol switch on top of it gives 2.
    for (const Case c : {Case{20, 0, 0, 3}, Case{18, 0, 0, 3}, Case{17, 0, 0, 2}, Case{20, 1, 0, 1}, Case{20, 1, 1, 2}}) {
        SCOPED_TRACE(c.rev * 100 + c.sel * 10 + c.symbol);
        db.m_iRevTarget = c.rev;
        db.m_bSelOnly = c.sel;
        db.m_bSymbol = c.symbol;
        EXPECT_EQ(zlnative::ckGetHeadCounts(db).entities, c.want);
        plat::CMemFile f;
        zlnative::ckWriteHeadSect(db, &f);
        EXPECT_EQ(db.m_picInfo.m_dwEntCn, c.want);
    }
}

TEST_F(HeadSect, SelectionSaveKeepsAndRestoresTheHead) {
    CZlBase db;
    fillHead(db, 20);
    db.m_iRevFile = 17;
    db.m_iParamCn = 4;
    CZlFileAtt att;
    CZlPicInfo pic;
    CZlProp prop;
    int rev = 0, params = 0;
    // The head's own records move into the caller's variables and the drawing is left with empty
    // ones, so the saved selection does not carry them. The same variables must be handed to
    // _ckEndSaveSel afterwards.
    db._ckBeginSaveSel(att, pic, prop, rev, params);
    EXPECT_EQ(db.m_prop.ckGetCn(), 0);
    EXPECT_EQ(db.m_fileAtt.m_szComment[0], 0);
    EXPECT_EQ(db.m_fileAtt.m_iCreated, 0);
    EXPECT_EQ(rev, 17);
    // These lines stand for what a save may change between the two calls. The end call must undo
    // all of it, including the file revision and the parameter count.
    db.m_iRevFile = 20;
    db.m_iParamCn = 0;
    db.m_picInfo.ckSetDefLayer(2);
    db._ckEndSaveSel(att, pic, prop, rev, params);
    EXPECT_EQ(db.m_prop.ckGetCn(), 1);
    EXPECT_EQ(db.m_fileAtt.m_iCreated, 990101);
    EXPECT_EQ(db.m_picInfo.ckGetDefLayer(), 7);
    EXPECT_EQ(db.m_iRevFile, 17);
    EXPECT_EQ(db.m_iParamCn, 4);
}

TEST_F(HeadSect, DamagedHeadsFailCleanly) {
    CZlBase src;
    fillHead(src, 20);
    CZlBase probe;
    WrittenHead w(src, probe, 20);
    const QByteArray chain = w.chain;
    // Every section length: a section that ends inside a sub-section is damaged; one that
    // ends between two holds the sub-sections before (with 0, 1 and 3 required).
    const auto parts = split(chain);
    std::vector<qsizetype> whole;
    qsizetype end = 0;
    bool required = false;
    for (const auto& [id, data] : parts) {
        end += 6 + data.size();
        required = required || id == 3;
        // The ends are collected from sub-section 3 on, the last of the required ones in file
        // order. A cut at an earlier boundary lacks a required record and must fail like a cut
        // inside one.
        if (required) whole.push_back(end);
    }
    for (qsizetype cut = 0; cut < chain.size(); cut += (cut < 3000 ? 1 : 211)) {
        CZlBase dst;
        HeadFile f(dst, chain, 20);
        // Only the length in the directory is shortened; the bytes behind it stay in the file. A
        // reader that went by the end of the file instead of the end of the section would wrongly
        // succeed.
        dst.m_tag.m_items[0].m_dwLength = DWORD(cut);
        const bool ok = std::find(whole.begin(), whole.end(), cut) != whole.end();
        ASSERT_EQ(zlnative::ckReadHeadSect(dst, f.get(), 1, 3, 1), ok ? 1 : 0) << cut;
    }
    // Corrupted length fields of every sub-section.
    qsizetype at = 0;
    for (const auto& [id, data] : parts) {
        for (uint32_t bad : {0u, 1u, uint32_t(data.size() - 1), uint32_t(data.size() + 1), 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            QByteArray c = chain;
            for (int k = 0; k < 4; ++k) c[at + 2 + k] = char((bad >> (8 * k)) & 0xFF);
            CZlBase dst;
            HeadFile f(dst, c, 20);
            const int r = zlnative::ckReadHeadSect(dst, f.get(), 1, 3, 1);
            // A wrong length may still leave a readable head, so either result is accepted. What
            // counts is that the read comes back with a plain 0 or 1 for lengths up to 0xFFFFFFFF.
            EXPECT_TRUE(r == 0 || r == 1);
        }
        at += 6 + data.size();
    }
    // Random bytes in place of each sub-section's data.
    QRandomGenerator rng(15);
    for (int round = 0; round < 200; ++round) {
        QByteArray c = chain;
        const int n = 1 + int(rng.bounded(8));
        // Each round overwrites 1 to 8 bytes at random offsets anywhere in the chain, so ids and
        // lengths are hit as well as data. The fixed seed makes a failing round repeatable.
        for (int k = 0; k < n; ++k) c[int(rng.bounded(int(c.size())))] = char(rng.bounded(256));
        CZlBase dst;
        HeadFile f(dst, c, 20);
        const int r = zlnative::ckReadHeadSect(dst, f.get(), 1, 3, 1);
        EXPECT_TRUE(r == 0 || r == 1);
    }
}

TEST(HeadScaleText, ScaleValuesAsText) {
    struct Case {
        double value;
        const char* want;
    };
    // Values below 1 are written as 1/x and the others as x/1, with at most six decimals and no
    // trailing zeros: 0.4 gives 1/2.5 and 1/7.0000001 gives 1/7. For -2 and 1e-6 the text passed
    // in stays as it was.
    const Case cases[] = {
        {0.5, "1/2"}, {2.0, "2/1"}, {1.0, "1/1"}, {0.4, "1/2.5"}, {2.5, "2.5/1"}, {1.0 / 3, "1/3"},
        {0.01, "1/100"}, {1e-3, "1/1000"}, {1e7, "10000000/1"}, {1e-6, "keep"}, {-2.0, "keep"},
        {0.3, "1/3.333333"}, {1.0 / 7.0000001, "1/7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QString t = QStringLiteral("keep");
        _ohGetScaleTvane(c.value, t);
        EXPECT_EQ(t, QString::fromLatin1(c.want));
        char narrow[12] = "keep";
        _ohGetScaleTvane(c.value, narrow, int(sizeof narrow));
        EXPECT_STREQ(narrow, c.want);
    }
    // Four bytes hold three characters and the terminator, so "1/100" is cut to "1/1", which reads
    // as a different scale. A caller has to supply room for the whole text.
    char small[4] = "x";
    _ohGetScaleTvane(0.01, small, int(sizeof small));
    EXPECT_STREQ(small, "1/1");
}

} // namespace
