// Shell registration of the drawing files and the printer facts handed to the database.

#include "cmd/app/printer_query.h"
#include "cmd/app/shell_reg.h"
#include "db/core/base.h"
#include "platform/registry.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <gtest/gtest.h>

namespace {

// Checks the desktop entry, MIME package and registry key written for the drawing files, and the
// page data the database reads from a printer. The registration tests write below a temporary home
// and compare the files as bytes; readAll gives an empty array for a file it cannot open, so a
// missing file fails the comparison. The printer tests put a made-up source behind the database's
// query through ScopedPrinter, then compare the results with values computed from millimetres and
// resolution.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ShellRegistration, WritesMimeEntryAndNewActionOnlyWhenMissing) {
    tvtest::ScopedTempHome home;
    // The space in the folder name shows whether the path is quoted.
    const QString program = QStringLiteral("/opt/t vane/bin/TvaneLt");
    ASSERT_EQ(tvshell::registerShellFileTypes(program), 1);
    // The action is added to the entry that registerShellFileTypes has just written, so the order
    // of the two calls matters.
    ASSERT_EQ(tvshell::registerNewFileAction(program, QStringLiteral(".tvg")), 1);
    const QString entry = tvshell::desktopEntryPath();
    EXPECT_TRUE(entry.startsWith(home.path()));
    const QByteArray d = readAll(entry);
    EXPECT_TRUE(d.contains("Exec=\"/opt/t vane/bin/TvaneLt\" %F\n")) << d.constData();
    // The installed icon, which a per-user entry would otherwise hide.
    EXPECT_TRUE(d.contains("\nIcon=tvane-lt\n")) << d.constData();
    EXPECT_TRUE(d.contains("Actions=New;\n"));
    EXPECT_TRUE(d.contains("[Desktop Action New]\nName=新規作成\nExec=\"/opt/t vane/bin/TvaneLt\" /New\n"));
    // The action line belongs to the main group, before any other group.
    EXPECT_LT(d.indexOf("Actions=New;"), d.indexOf("[Desktop Action New]"));
    const QByteArray mime = readAll(tvshell::mimePackagePath());
    EXPECT_TRUE(mime.contains("*.tvg")) << mime.constData();
    EXPECT_TRUE(mime.contains("*.syd"));

    plat::RegKey key;
    ASSERT_TRUE(key.open(plat::RegRoot::ClassesRoot, QStringLiteral(".tvg\\ShellNew")));
    // The registry command holds the path without quotes, unlike the Exec lines of the entry.
    EXPECT_EQ(key.queryString(QStringLiteral("command")), program + QStringLiteral(" /New"));

    // Existing files are left as they are: no second action, no rewrite.
    QFile f(entry);
    // The extra line marks the file: a rewrite would lose it, even one with the same contents
    // otherwise.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("X-Mine=1\n");
    f.close();
    const QByteArray mine = readAll(entry);
    // Another program path would show up in a rewritten entry. The result is still 1, so 1 means
    // that an entry is there, not that this call wrote it.
    EXPECT_EQ(tvshell::registerShellFileTypes(QStringLiteral("/other/TvaneLt")), 1);
    EXPECT_EQ(tvshell::registerNewFileAction(QStringLiteral("/other/TvaneLt"), QStringLiteral(".tvg")), 1);
    EXPECT_EQ(readAll(entry), mine);
}

TEST(ShellRegistration, ProgramPathsAreQuotedOrRefused) {
    struct Case {
        const char* path;
        const char* quoted; // null: refused
    } cases[] = {
        {"/usr/bin/TvaneLt", "\"/usr/bin/TvaneLt\""},
        {"/a b/$HOME/`x`/\"q\"/TvaneLt", "\"/a b/\\\\$HOME/\\\\`x\\\\`/\\\\\"q\\\\\"/TvaneLt\""},
        {"/a\\b/100%/TvaneLt", "\"/a\\\\\\\\b/100%%/TvaneLt\""},
        {"relative/TvaneLt", nullptr},
        {"/a\nExec=/bin/evil", nullptr},
        {"/a\tb", nullptr},
    };
    for (const Case& c : cases) {
        const QString q = tvshell::quoteExecArgument(QString::fromUtf8(c.path));
        if (c.quoted) EXPECT_EQ(q.toStdString(), c.quoted) << c.path;
        else EXPECT_TRUE(q.isEmpty()) << c.path;
    }
    // A refused path writes nothing.
    tvtest::ScopedTempHome home;
    // Written as it is, the line break would end the Exec line and begin a second one with another
    // program.
    EXPECT_EQ(tvshell::registerShellFileTypes(QStringLiteral("/a\nExec=/bin/evil")), 0);
    EXPECT_FALSE(QFileInfo::exists(tvshell::desktopEntryPath()));
}

TEST(ShellRegistration, AForeignFileUnderTheEntryNameIsNotRead) {
    tvtest::ScopedTempHome home;
    QDir().mkpath(tvshell::desktopEntryPath()); // a folder in its place
    // Something already stands under the entry's name, which counts as registered. Adding the
    // action needs the entry's text, which a folder cannot give, hence the 0 below.
    EXPECT_EQ(tvshell::registerShellFileTypes(QStringLiteral("/usr/bin/TvaneLt")), 1);
    EXPECT_EQ(tvshell::registerNewFileAction(QStringLiteral("/usr/bin/TvaneLt"), QStringLiteral(".tvg")), 0);
}

// A printer source answering a fixed page at a resolution, or none.
class ScopedPrinter {
public:
    // Keeps the former source and query for the destructor. Setting a null query serves to get the
    // old one back before installPrinterQuery puts in the one under test.
    explicit ScopedPrinter(std::optional<tvprint::PrinterFacts> facts) {
        m_previous = tvprint::setPrinterSource([facts] { return facts; });
        m_query = kSetPrinterQuery(nullptr);
        tvprint::installPrinterQuery();
    }
    // Objects may be nested: the inner one goes first and puts back what it found, which is the
    // outer one's source and query.
    ~ScopedPrinter() {
        tvprint::setPrinterSource(std::move(m_previous));
        kSetPrinterQuery(m_query);
    }

private:
    tvprint::PrinterSource m_previous;
    KPrinterQueryProc m_query;
};

tvprint::PrinterFacts a4(int dpi, QPageLayout::Orientation o, double margin) {
    return {QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(margin, margin, margin, margin),
                        QPageLayout::Millimeter),
            dpi, dpi};
}

TEST(PrinterQuery, DatabaseSeesTheInstalledPrinter) {
    struct Case {
        int dpi;
        QPageLayout::Orientation orientation;
        double margin;
        // Width and height as the turned page has them, so landscape A4 is 297 by 210.
        double w, h; // paper in millimetres
    } cases[] = {{600, QPageLayout::Portrait, 5.0, 210, 297},
                 {300, QPageLayout::Landscape, 4.2, 297, 210},
                 {1200, QPageLayout::Portrait, 0.0, 210, 297}};
    for (const Case& c : cases) {
        ScopedPrinter printer(a4(c.dpi, c.orientation, c.margin));
        ZlPrinterCaps caps;
        ASSERT_EQ(kGetDefaultPrinterCaps(caps), 1);
        EXPECT_EQ(caps.m_dDpiX, c.dpi);
        // Sizes in dots are millimetres / 25.4 * dpi. At 600 dpi in portrait the paper is 210 /
        // 25.4 * 600 = 4960.6 dots wide, the 5 mm margin 118.1 and the printable width 4724.4; one
        // dot of tolerance allows for rounding.
        EXPECT_NEAR(caps.m_dPhysW, c.w / 25.4 * c.dpi, 1.0);
        EXPECT_NEAR(caps.m_dOffX, c.margin / 25.4 * c.dpi, 1.0) << c.dpi;
        EXPECT_NEAR(caps.m_dHorzRes, (c.w - 2 * c.margin) / 25.4 * c.dpi, 1.0);
        // This one is in millimetres, not dots: 297 - 2 * 5 = 287 in the first case.
        EXPECT_NEAR(caps.m_dVertSize, c.h - 2 * c.margin, 0.5);
        tagDVT2D size{};
        CKDReg2D margins;
        ASSERT_EQ(_kGetPrintPaperSize(size, &margins), 1);
        EXPECT_NEAR(size.x, c.w, 0.2);
        EXPECT_NEAR(size.y, c.h, 0.2);
    }
}

TEST(PrinterQuery, NoPrinterGivesTheNoPrinterResults) {
    ScopedPrinter none(std::nullopt);
    ZlPrinterCaps caps;
    // A value left from before, to show that a failed query clears the structure and not just
    // returns 0.
    caps.m_dDpiX = 7;
    EXPECT_EQ(kGetDefaultPrinterCaps(caps), 0);
    EXPECT_EQ(caps.m_dDpiX, 0.0);
    tagDVT2D size{};
    EXPECT_EQ(_kGetPrintPaperSize(size, nullptr), 0);
    // A source with a useless resolution counts as none.
    ScopedPrinter broken(tvprint::PrinterFacts{QPageLayout(), 0, 0});
    EXPECT_EQ(kGetDefaultPrinterCaps(caps), 0);
}

TEST(PrinterQuery, UnknownPrinterNameIsNotSelected) {
    // The control character makes a match with a real printer of the machine unlikely.
    EXPECT_FALSE(tvprint::selectPrinter(QStringLiteral("no such printer \x01"), 9, 1));
    EXPECT_TRUE(tvprint::selectedPrinterName().isEmpty());
}

} // namespace
