// The search filter: the text of a drawing through the filter object, its protocol and the
// class object.

#include "searchfilter_support.h"

#include "searchfilter/tvg_filter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

using namespace tvgfilt;
using namespace filttest;

namespace {

// A filter object from the class object, released with the holder.
struct Filter {
    // Goes the way a client does: class object, then filter, then its IPersistFile side. The class
    // object is released as soon as the filter exists, while f and p each keep a reference of
    // their own. The checks are EXPECT because the fatal ASSERT forms cannot be used in a
    // constructor.
    Filter() {
        IClassFactory* cf = nullptr;
        EXPECT_EQ(DllGetClassObject(CLSID_TvgFilter, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
        EXPECT_EQ(cf->CreateInstance(nullptr, IID_IFilter, reinterpret_cast<void**>(&f)), S_OK);
        cf->Release();
        EXPECT_EQ(f->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&p)), S_OK);
    }
    // Gives back both references taken in the constructor; leaving one out would keep the
    // library's object count above zero for later tests.
    ~Filter() {
        p->Release();
        f->Release();
    }
    HRESULT load(const QString& path) { return p->Load(reinterpret_cast<const WCHAR*>(path.utf16()), 0); }
    // No flags and no attribute list: in this form the filter delivers the contents. Call load
    // first, since Init fails without a path.
    HRESULT init() {
        ULONG flags = 0;
        return f->Init(0, 0, nullptr, &flags);
    }
    // The whole text of the chunk (with its final zero), or the chunk's failure.
    HRESULT text(std::u16string& out) {
        out.clear();
        STAT_CHUNK st{};
        const HRESULT hr = f->GetChunk(&st);
        // On a failure out is already empty, so no text of an earlier file is left in it.
        if (hr != S_OK) return hr;
        EXPECT_EQ(st.idChunk, 1u);
        EXPECT_EQ(st.flags, CHUNK_TEXT);
        EXPECT_TRUE(st.attribute.guidPropSet == FMTID_Storage);
        EXPECT_EQ(st.attribute.psProperty.propid, PID_STG_CONTENTS);
        // n goes in as the room in buf and comes back as the number of units written. The units
        // are appended before the result is looked at, because the last piece arrives together
        // with FILTER_S_LAST_TEXT; testing first would lose it.
        for (;;) {
            WCHAR buf[64];
            ULONG n = 64;
            const HRESULT r = f->GetText(&n, buf);
            out.append(buf, n);
            if (r != S_OK) break;
        }
        return S_OK;
    }
    IFilter* f = nullptr;
    IPersistFile* p = nullptr;
};

class FilterTest : public testing::Test {
protected:
    // An existing file of the same name is overwritten, which lets tests use one name for several
    // contents.
    QString put(const QString& name, const QByteArray& bytes) {
        const QString p = m_dir.filePath(name);
        EXPECT_TRUE(writeFile(p, bytes));
        return p;
    }
    // The text of the file through a fresh filter; the chunk's failure as the result.
    HRESULT textOf(const QString& path, std::u16string& out) {
        Filter f;
        EXPECT_EQ(f.load(path), S_OK);
        // A failure of Init and one of GetChunk come back the same way, so callers cannot tell
        // which of the two calls refused the file.
        const HRESULT hr = f.init();
        if (hr != S_OK) return hr;
        return f.text(out);
    }
    QTemporaryDir m_dir;
};

// The + 1 takes in the terminating zero, because the filter delivers one at the end of its text:
// u(u"AB") has three units.
std::u16string u(const char16_t* s) { return std::u16string(s, std::char_traits<char16_t>::length(s) + 1); }

TEST_F(FilterTest, TextOfAttributesPropertiesSymbolsAndBlocks) {
    // The same drawing has to give the same text at both revisions.
    for (int rev : {20, 14}) {
        SCOPED_TRACE(rev);
        const QString p = put(QStringLiteral("a.tvg"), drawing([](CZlBase& db) {
            setText(db.theZlFileAtt().m_szProject, QStringLiteral("Bridge"));
            setText(db.theZlFileAtt().m_szComment, QStringLiteral("橋梁"));
            // The password must neither stop the reading nor turn up in the text.
            db.theZlFileAtt().ckSetPassword(QStringLiteral("secret"));
            addProps(db.theZlProp(), {{"Owner", "Kim"}});
            CZlEntGrp* g = db.thisEntGrpRoot();
            text(g, QStringLiteral("not emitted"));
            symbol(g, QStringLiteral("Bolt"), {{"Size", "M8"}});
            auto* b = new CZlBlock(g);
            b->m_strName = QStringLiteral("Frame");
            text(b->thisGrp(), QStringLiteral("inside"));
            b->thisGrp()->ckReBuildGrpCnAr(0);
            g->ckInc(b, 1, 0, nullptr);
        }, rev));
        std::u16string t;
        ASSERT_EQ(textOf(p, t), S_OK);
        // File attributes come first, then the drawing's properties, then the entities. A symbol's
        // own properties stand before its name, and a block gives its name only: neither the text
        // inside it nor the one beside it appears.
        EXPECT_EQ(t, u(u"Bridge 橋梁 Owner Kim Size M8 Bolt Frame"));
    }
}

TEST_F(FilterTest, EmptyStringsSeparatorsAndTheProtocol) {
    // A, "", B: one space between, one final zero.
    const QString ab = put(QStringLiteral("ab.tvg"), drawing([](CZlBase& db) {
        setText(db.theZlFileAtt().m_szProject, QStringLiteral("A"));
        setText(db.theZlFileAtt().m_szComment, QStringLiteral("B"));
    }));
    std::u16string t;
    ASSERT_EQ(textOf(ab, t), S_OK);
    // The length is given because a string built from the pointer alone would end at the zero and
    // have three units, not four.
    EXPECT_EQ(t, std::u16string(u"A B\0", 4));

    // 10 units through a 3-unit buffer.
    const QString ten = put(QStringLiteral("ten.tvg"), drawing([](CZlBase& db) {
        setText(db.theZlFileAtt().m_szProject, QStringLiteral("ABCDEFGHI"));
    }));
    Filter f;
    f.load(ten);
    ASSERT_EQ(f.init(), S_OK);
    STAT_CHUNK st{};
    ASSERT_EQ(f.f->GetChunk(&st), S_OK);
    WCHAR buf[3];
    // Nine letters and the final zero make 10 units: 3 + 3 + 3 + 1. The last status comes with the
    // fourth piece, and only the fifth call finds nothing and reports a count of 0.
    for (const auto& [n, hr] : std::vector<std::pair<ULONG, HRESULT>>{
             {3, S_OK}, {3, S_OK}, {3, S_OK}, {1, FILTER_S_LAST_TEXT}, {0, FILTER_E_NO_MORE_TEXT}}) {
        // Set anew for each call, since GetText replaces the room with the count written.
        ULONG got = 3;
        EXPECT_EQ(f.f->GetText(&got, buf), hr);
        EXPECT_EQ(got, n);
    }
    // All the text is in one chunk, so a second GetChunk is already the end.
    EXPECT_EQ(f.f->GetChunk(&st), FILTER_E_END_OF_CHUNKS);
    // A new Init reads the file again.
    ASSERT_EQ(f.init(), S_OK);
    std::u16string again;
    ASSERT_EQ(f.text(again), S_OK);
    EXPECT_EQ(again, u(u"ABCDEFGHI"));

    // Attributes that ask for no contents.
    FULLPROPSPEC other{};
    other.guidPropSet = FMTID_Storage;
    other.psProperty.propid = 5;
    ULONG flags = 0;
    // Asking for another property is no error: Init succeeds and there are simply no chunks. A
    // count of 1 without a list, two lines below, is refused.
    EXPECT_EQ(f.f->Init(0, 1, &other, &flags), S_OK);
    EXPECT_EQ(f.f->GetChunk(&st), FILTER_E_END_OF_CHUNKS);
    EXPECT_EQ(f.f->Init(0, 1, nullptr, &flags), E_INVALIDARG);
    FULLPROPSPEC contents = other;
    contents.psProperty.propid = PID_STG_CONTENTS;
    // The same property set with PID_STG_CONTENTS brings the chunk back, on the same object and
    // without a new load.
    ASSERT_EQ(f.f->Init(0, 1, &contents, &flags), S_OK);
    EXPECT_EQ(flags, IFILTER_FLAGS_OLE_PROPERTIES);
    EXPECT_EQ(f.f->GetChunk(&st), S_OK);

    // The other members.
    EXPECT_EQ(f.f->GetValue(nullptr), FILTER_E_NO_VALUES);
    EXPECT_EQ(f.f->BindRegion(FILTERREGION{}, IID_IUnknown, nullptr), E_NOTIMPL);
    EXPECT_EQ(f.p->IsDirty(), S_FALSE);
    EXPECT_EQ(f.p->Save(nullptr, 0), E_FAIL);
    CLSID id{};
    EXPECT_EQ(f.p->GetClassID(&id), S_OK);
    EXPECT_TRUE(id == CLSID_TvgFilter);
    WCHAR* cur = nullptr;
    ASSERT_EQ(f.p->GetCurFile(&cur), S_OK);
    EXPECT_EQ(QString::fromUtf16(cur), ten);
    // The string from GetCurFile belongs to the caller.
    CoTaskMemFree(cur);
}

TEST_F(FilterTest, FilesWithoutTextOrParts) {
    std::u16string t;
    // All strings empty, nothing else.
    EXPECT_EQ(textOf(put(QStringLiteral("e.tvg"), drawing([](CZlBase&) {})), t), FILTER_E_END_OF_CHUNKS);
    // No head section: no attributes.
    QByteArray bytes = drawing([](CZlBase& db) { setText(db.theZlFileAtt().m_szProject, QStringLiteral("P")); });
    QByteArray noHead = bytes;
    // Patches the section entries in place: six of 10 bytes each, starting at byte 2, so i = 1
    // looks at bytes 12 and 13. The entry whose first two bytes are 2 and 0 becomes 9, and the
    // head is no longer found although its data is still in the file.
    for (int i = 0; i < 6; ++i)
        if (noHead[2 + 10 * i] == 2 && noHead[3 + 10 * i] == 0) noHead[2 + 10 * i] = 9;
    EXPECT_EQ(textOf(put(QStringLiteral("h.tvg"), noHead), t), FILTER_E_ACCESS);
    // No entity section: attributes and properties only.
    const QByteArray withEnts = drawing([](CZlBase& db) {
        setText(db.theZlFileAtt().m_szProject, QStringLiteral("P"));
        addProps(db.theZlProp(), {{"K", "V"}});
        symbol(db.thisEntGrpRoot(), QStringLiteral("S"));
    });
    QByteArray noEnts = withEnts;
    // The same patch for the entity section, whose entry starts with 3 and 0. Its absence is no
    // failure, unlike that of the head: the text just ends after the properties.
    for (int i = 0; i < 6; ++i)
        if (noEnts[2 + 10 * i] == 3 && noEnts[3 + 10 * i] == 0) noEnts[2 + 10 * i] = 9;
    ASSERT_EQ(textOf(put(QStringLiteral("n.tvg"), withEnts), t), S_OK);
    EXPECT_EQ(t, u(u"P K V S"));
    ASSERT_EQ(textOf(put(QStringLiteral("n.tvg"), noEnts), t), S_OK);
    EXPECT_EQ(t, u(u"P K V"));
    // Missing files and folders cannot be read.
    EXPECT_EQ(textOf(m_dir.filePath(QStringLiteral("none.tvg")), t), FILTER_E_ACCESS);
    EXPECT_EQ(textOf(m_dir.path(), t), FILTER_E_ACCESS);
    // A filter that was never given a path: Init reports E_FAIL, and GetChunk after it
    // FILTER_E_ACCESS.
    Filter f;
    ULONG flags = 0;
    EXPECT_EQ(f.f->Init(0, 0, nullptr, &flags), E_FAIL); // no path loaded
    STAT_CHUNK st{};
    EXPECT_EQ(f.f->GetChunk(&st), FILTER_E_ACCESS);
}

TEST_F(FilterTest, SymbolFilesHideTheFirstSymbolsName) {
    const QByteArray bytes = drawing([](CZlBase& db) {
        symbol(db.thisEntGrpRoot(), QStringLiteral("Self"), {{"Part", "P1"}});
        symbol(db.thisEntGrpRoot(), QStringLiteral("Other"));
    });
    std::u16string t;
    ASSERT_EQ(textOf(put(QStringLiteral("x.SYD"), bytes), t), S_OK);
    // Only the name of the first symbol, Self, is left out; its properties and the names of later
    // symbols stay. The same bytes as a .tvg file, below, give Self as well. The case of the
    // extension does not matter.
    EXPECT_EQ(t, u(u"Part P1 Other"));
    ASSERT_EQ(textOf(put(QStringLiteral("x.syw"), bytes), t), S_OK);
    EXPECT_EQ(t, u(u"Part P1 Other"));
    ASSERT_EQ(textOf(put(QStringLiteral("x.tvg"), bytes), t), S_OK);
    EXPECT_EQ(t, u(u"Part P1 Self Other"));
    // A path that is only the extension is no symbol file.
    EXPECT_TRUE(ckIsSymbolPath(QStringLiteral("a.SyD")));
    EXPECT_FALSE(ckIsSymbolPath(QStringLiteral(".syd")));
}

TEST_F(FilterTest, OldRevisionsAndManyChunks) {
    // Revision 2: a symbol record holding a path gives its base name; names in code page 932.
    const QByteArray old = drawing([](CZlBase& db) {
        setText(db.theZlFileAtt().m_szName, QStringLiteral("図面"));
        symbol(db.thisEntGrpRoot(), QStringLiteral("C:\\Parts\\ボルト.syd"));
    }, 2);
    std::u16string t;
    ASSERT_EQ(textOf(put(QStringLiteral("old.tvg"), old), t), S_OK);
    // The folder and the extension are gone from the stored path, leaving ボルト.
    EXPECT_EQ(t, u(u"図面 ボルト"));
    // A revision text of no known revision is read as the first revisions are.
    QByteArray unknown = old;
    const QByteArray revText(CZlHead::s_ckRevisionNumToStr(2));
    const qsizetype at = unknown.indexOf(revText);
    ASSERT_GE(at, 0);
    // Only the last character changes, so the text keeps its length and everything after it keeps
    // its place. The check below makes sure that the result really is an unknown revision, number
    // 0.
    unknown[at + revText.size() - 1] = '#';
    ASSERT_EQ(CZlHead::s_ckRevisionStrToNum(std::string_view(unknown.constData() + at, size_t(revText.size()))), 0);
    ASSERT_EQ(textOf(put(QStringLiteral("unknown.tvg"), unknown), t), S_OK);
    EXPECT_EQ(t, u(u"図面 ボルト"));
    // Revision 20 over several chunks: the last block's name is found.
    const QByteArray big = drawing([](CZlBase& db) {
        // The 40000 texts only take up room: the filter does not emit plain texts, so the block's
        // name is the whole result. The size check below keeps the test from passing on a file too
        // small to need several chunks.
        for (int i = 0; i < 40000; ++i) text(db.thisEntGrpRoot(), QStringLiteral("filler text %1").arg(i));
        auto* b = new CZlBlock(db.thisEntGrpRoot());
        b->m_strName = QStringLiteral("LastBlock");
        db.thisEntGrpRoot()->ckInc(b, 1, 0, nullptr);
    });
    ASSERT_GT(big.size(), 200000);
    ASSERT_EQ(textOf(put(QStringLiteral("big.tvg"), big), t), S_OK);
    EXPECT_EQ(t, u(u"LastBlock"));
}

TEST_F(FilterTest, DamagedRecordsAndChunksEndTheWalk) {
    auto fill = [](CZlBase& db) {
        setText(db.theZlFileAtt().m_szProject, QStringLiteral("P"));
        for (int i = 0; i < 5; ++i) symbol(db.thisEntGrpRoot(), QStringLiteral("S%1").arg(i));
    };
    // The same drawing at revisions 19 and 20, as the plain and the packed input for the damage.
    const QByteArray plain = drawing(fill, 19), packed = drawing(fill, 20);
    std::vector<tvtest::DamagedFile> cases = tvtest::damagedWalks(plain, packed, 9);
    // Keeps just two bytes of the entity section, so that its count is incomplete. This is the one
    // case expected to fail as a whole; the others still deliver the attributes.
    cases.push_back({"cut count", plain.left(qsizetype(entitySection(plain)) + 2)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string t;
        QElapsedTimer timer;
        timer.start();
        const HRESULT hr = textOf(put(QStringLiteral("d.tvg"), c.bytes), t);
        // A damaged record must not send the walk through endless or very many steps. The second
        // also covers writing the file.
        EXPECT_LT(timer.elapsed(), 1000);
        if (std::string(c.what) == "cut count") {
            EXPECT_EQ(hr, FILTER_E_ACCESS);
        } else {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(t.substr(0, 1), u"P"); // the attributes always come first
        }
    }
}

TEST(FilterClassObject, ClassesAggregationAndUnloading) {
    // Starts as a non-null value, so the null check below proves that a failed call clears it.
    void* out = reinterpret_cast<void*>(1);
    GUID other = CLSID_TvgFilter;
    // One flipped bit is enough to make a class id the library does not know.
    other.Data1 ^= 1;
    EXPECT_EQ(DllGetClassObject(other, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    // A known class asked for an interface its class object lacks gives E_UNEXPECTED, not the
    // usual E_NOINTERFACE.
    EXPECT_EQ(DllGetClassObject(CLSID_TvgFilter, IID_IFilter, &out), E_UNEXPECTED);
    EXPECT_EQ(out, nullptr);
    // Holds only if the tests before this one released all their objects, as the count is shared
    // by the whole process.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* cf = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_TvgFilter, IID_IUnknown, reinterpret_cast<void**>(&cf)), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    void* made = nullptr;
    // Any non-null outer object is refused; cf is passed only because it is at hand.
    EXPECT_EQ(cf->CreateInstance(cf, IID_IFilter, &made), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(cf->CreateInstance(nullptr, IID_IClassFactory, &made), E_UNEXPECTED);
    EXPECT_EQ(made, nullptr);
    IFilter* f = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IID_IFilter, reinterpret_cast<void**>(&f)), S_OK);
    EXPECT_EQ(cf->LockServer(1), S_OK);
    // The class object goes away here, but the lock taken through it stays.
    EXPECT_EQ(cf->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE); // the filter and the lock live
    EXPECT_EQ(f->Release(), 0u);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE); // the lock lives
    // Locks and living objects share one count, and the 1 left is the lock.
    EXPECT_EQ(objectCount(), 1);
    // The lock is undone through a new class object.
    ASSERT_EQ(DllGetClassObject(CLSID_TvgFilter, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    EXPECT_EQ(cf->LockServer(0), S_OK);
    cf->Release();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

} // namespace
