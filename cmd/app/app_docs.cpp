// The application's services over its open documents: enumeration, broadcasts, the waits of
// automation callers, the child-document openers and the printer and quick-button accessors.

#include "cmd/app/app.h"

#include "cmd/app/doc.h"
#include "cmd/app/doc_template.h"
#include "cmd/app/view.h"
#include "cmd/ops/core/operate.h"
#include "platform/dialogs.h"
#include "platform/msgbox.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

// The exit code of a wait's event loop when the wait ends.
constexpr int kAutoWaitEnded = 0x7A17;

// The kind of child document being made, set only while an opener creates it.
int g_nOpenChildKind = 0;

// The open documents at the time of the call: a command may open or close documents while a
// broadcast runs, so the broadcasts walk a copy and skip documents closed meanwhile.
std::vector<CZilDoc*> openDocuments(const CZilDocTemplate* tmpl) {
    return tmpl ? tmpl->GetDocuments() : std::vector<CZilDoc*>{};
}

} // namespace

int _kGetOpenChildKind() { return g_nOpenChildKind; }

int _kIsCmdLocked() {
    const CZilDoc* doc = CZilDoc::s_ckGetActiveDocument();
    return doc ? doc->ckIsCmdLocked() : 0;
}

// ---- enumeration ----

int CZilApp::ckGetDocCn() const { return m_pDocTemplate ? int(m_pDocTemplate->GetDocuments().size()) : 0; }

CZilDoc* CZilApp::ckGetDocument(int index) const {
    if (!m_pDocTemplate || index < 0) return nullptr;
    const auto& docs = m_pDocTemplate->GetDocuments();
    return index < int(docs.size()) ? docs[size_t(index)] : nullptr;
}

int CZilApp::ckGetDocIndex(const CZilDoc* doc) const {
    if (!m_pDocTemplate || !doc) return -1;
    const auto& docs = m_pDocTemplate->GetDocuments();
    const auto it = std::find(docs.begin(), docs.end(), doc);
    return it == docs.end() ? -1 : int(it - docs.begin());
}

int CZilApp::ckIsValidZilDoc(const CZilDoc* doc) const { return ckGetDocIndex(doc) >= 0 ? 1 : 0; }

int CZilApp::ckIsValidOpe(const CKOperate* ope) const {
    if (!ope) return 0;
    for (int i = 0, n = ckGetDocCn(); i < n; ++i) {
        const CZilDoc* doc = ckGetDocument(i);
        if (doc->ckGetOperate() == ope) return ope->ckGetDoc() == doc ? 1 : 0;
    }
    return 0;
}

CKOperate* CZilApp::ckGetOperateSrc(UINT id, const CZilDoc* excluded) const {
    for (int i = 0, n = ckGetDocCn(); i < n; ++i) {
        const CZilDoc* doc = ckGetDocument(i);
        if (doc == excluded) continue;
        if (CKOperate* ope = doc->ckGetOperate(); ope && UINT(ope->ckGetCmdID()) == id) return ope->ckGetSourceOperate();
    }
    return nullptr;
}

CZilDoc* CZilApp::ckGetSamePathDoc(const QString& path) const {
    if (path.isEmpty()) return nullptr;
    for (int i = 0, n = ckGetDocCn(); i < n; ++i) {
        CZilDoc* doc = ckGetDocument(i);
        if (doc->GetPathName().compare(path, Qt::CaseInsensitive) == 0) return doc;
    }
    return nullptr;
}

// ---- broadcasts ----
// A document edited in place inside another program is reached only by its own broadcasts.

int CZilApp::ckNewOpCommand(UINT id, CZilDoc* origin, CZilDoc* active, int includeActive, UINT autoFlags) {
    if (origin && origin->ckIsInPlace()) {
        if (!ckIsValidZilDoc(origin)) return 0;
        origin->ckNewOpCommand(id, origin, autoFlags);
        return 1;
    }
    int reached = 0;
    for (CZilDoc* doc : openDocuments(m_pDocTemplate.get())) {
        if (doc == active || !ckIsValidZilDoc(doc) || doc->ckIsInPlace()) continue;
        doc->ckNewOpCommand(id, origin, autoFlags);
        ++reached;
    }
    if (includeActive && active && ckIsValidZilDoc(active)) {
        active->ckNewOpCommand(id, origin, autoFlags);
        ++reached;
    }
    return reached;
}

void CZilApp::ckSetOtherDocOpeView(CZilDoc* origin, CZilView* view) {
    if (origin && origin->ckIsInPlace()) return;
    for (CZilDoc* doc : openDocuments(m_pDocTemplate.get()))
        if (doc != origin && ckIsValidZilDoc(doc) && !doc->ckIsInPlace()) doc->ckSetOpeView(view);
}

void CZilApp::ckChxAllOpeDocSrc(CZilDoc* source) {
    if (source && source->ckIsInPlace()) {
        if (ckIsValidZilDoc(source)) source->ckSetOpeDocSrc(source);
        return;
    }
    for (CZilDoc* doc : openDocuments(m_pDocTemplate.get()))
        if (ckIsValidZilDoc(doc) && !doc->ckIsInPlace()) doc->ckSetOpeDocSrc(source);
}

void CZilApp::OnOpeCommandParent(CZilDoc* doc) {
    if (!doc || !doc->ckIsInPlace()) {
        for (CZilDoc* other : openDocuments(m_pDocTemplate.get()))
            if (other != doc && ckIsValidZilDoc(other) && !other->ckIsInPlace()) other->ckParentOperate(doc);
    }
    if (doc && ckIsValidZilDoc(doc)) doc->ckParentOperate(doc);
}

void CZilApp::ckOpeCommandEx(int code, CZilDoc* doc) {
    if (doc && doc->ckIsInPlace()) {
        if (ckIsValidZilDoc(doc)) doc->ckOpeCommandEx(code);
        return;
    }
    for (CZilDoc* other : openDocuments(m_pDocTemplate.get()))
        if (ckIsValidZilDoc(other) && !other->ckIsInPlace()) other->ckOpeCommandEx(code);
}

// ---- automation waits ----

CZilApp::AutoWait* CZilApp::findAutoWait(int wait) {
    for (AutoWait& w : m_autoWaits)
        if (w.id == wait) return &w;
    return nullptr;
}

const CZilApp::AutoWait* CZilApp::findAutoWait(int wait) const {
    for (const AutoWait& w : m_autoWaits)
        if (w.id == wait) return &w;
    return nullptr;
}

int CZilApp::ckRunOpeCmdActiveX(UINT id, CZilDoc* origin, CZilDoc* active, UINT autoFlags) {
    // The wait is open before the command starts, so that the operation can take its number
    // and may even end it while it starts.
    const int wait = ckBeginAutoWait();
    ckNewOpCommand(id, origin, active, 1, autoFlags);
    // A command that started no operation for this wait (no row, a document handler, a
    // refused interruption) would never end it: it ends now without a result.
    if (ckIsAutoRunning(wait)) {
        bool served = false;
        for (int i = 0, n = ckGetDocCn(); i < n && !served; ++i) {
            const CKOperate* ope = ckGetDocument(i)->ckGetOperate();
            served = ope && ope->ckGetAutoWait() == wait;
        }
        if (!served) ckClearAutoRunning(wait);
    }
    return ckLoopOpeCmdActiveX(wait);
}

int CZilApp::ckBeginAutoWait() {
    AutoWait w;
    w.id = m_nNextAutoWait++;
    m_autoWaits.push_back(w);
    return w.id;
}

int CZilApp::ckLoopOpeCmdActiveX(int wait) {
    if (!findAutoWait(wait)) {
        if (m_autoWaits.empty()) return 0;
        wait = m_autoWaits.back().id;
    }
    bool quitting = false;
    if (findAutoWait(wait)->running) {
        QEventLoop loop;
        findAutoWait(wait)->loop = &loop;
        QMetaObject::Connection idle;
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
            // Idle processing each time the queue runs empty, with a count rising from 0.
            idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop, [this, wait] {
                for (int count = 0; count < 1000; ++count) {
                    const AutoWait* w = findAutoWait(wait);
                    if (!w || !w->running || !OnIdle(count)) break;
                }
            });
        }
        // The loop is left with kAutoWaitEnded when the wait ends. Any other code means that the
        // application is quitting (QCoreApplication::exit leaves every running loop, and a loop
        // started after it returns at once): the wait then answers 0, also when closing the
        // documents on the way out ended its operation.
        quitting = loop.exec() != kAutoWaitEnded;
        QObject::disconnect(idle);
        findAutoWait(wait)->loop = nullptr;
    }
    const auto it = std::find_if(m_autoWaits.begin(), m_autoWaits.end(), [wait](const AutoWait& w) { return w.id == wait; });
    const int result = quitting || it->running ? 0 : it->result;
    m_autoWaits.erase(it);
    return result;
}

int CZilApp::ckCurrentAutoWait() const {
    for (auto it = m_autoWaits.rbegin(); it != m_autoWaits.rend(); ++it)
        if (it->running) return it->id;
    return 0;
}

int CZilApp::ckIsAutoRunning(int wait) const {
    const AutoWait* w = findAutoWait(wait);
    return w ? w->running : 0;
}

int CZilApp::ckGetAutoResult(int wait) const {
    const AutoWait* w = findAutoWait(wait);
    return w ? w->result : 0;
}

void CZilApp::ckSetAutoResult(int wait, int result) {
    if (AutoWait* w = findAutoWait(wait)) w->result = result;
}

void CZilApp::ckEndAutoWait(int wait, int result) {
    ckSetAutoResult(wait, result);
    ckClearAutoRunning(wait);
}

void CZilApp::ckClearAutoRunning(int wait) {
    AutoWait* w = findAutoWait(wait);
    if (!w) return;
    w->running = 0;
    if (w->loop) w->loop->exit(kAutoWaitEnded);
}

BOOL CZilApp::OnIdle(int) { return FALSE; }

// ---- child documents ----

namespace {

// A new untitled drawing made for a child of the kind (the kind holds only while it is made).
CZilDoc* newChildDocument(CZilApp& app, int kind, const QString& title) {
    g_nOpenChildKind = kind;
    CZilDoc* doc = app.ckNewDocment();
    g_nOpenChildKind = 0;
    if (doc) doc->SetTitle(title);
    return doc;
}

} // namespace

int CZilApp::ckOpenParamFile(const QString& path, int symbol) {
    CZilDoc* doc = newChildDocument(*this, symbol ? 2 : 1,
                                    symbol ? QStringLiteral("ｼﾝﾎﾞﾙ配置P") : QStringLiteral("ﾋﾟｸﾁｭｱ配置P"));
    return doc ? doc->ckOnOpenParamDocument(path, symbol ? 2 : 1) : 0;
}

int CZilApp::ckOpenPatternFile(const QString& path, CZilDoc* source) {
    CZilDoc* doc = newChildDocument(*this, 3, QStringLiteral("ﾊﾟﾀｰﾝ - 輪郭指定"));
    return doc ? doc->ckOnAppendPatternDocument(path, source) : 0;
}

int CZilApp::ckOpenSymbolFile(const QString& path, CZilDoc* source) {
    CZilDoc* doc = newChildDocument(*this, 2, QStringLiteral("ｼﾝﾎﾞﾙ - 基準点変更配置"));
    return doc ? doc->ckOnAppendSymbDocument(path, source) : 0;
}

// ---- printer and quick buttons ----

std::optional<tvprint::PrinterFacts> CZilApp::ckGetDevMode() const { return tvprint::printerFacts(); }

QString CZilApp::ckGetDevName() const { return tvprint::selectedPrinterName(); }

void CZilApp::OnFilePrintSetup() {
    plat::PrintSetupRequest request{GetMainWnd(), tvprint::selectedPrinterName(), tvprint::selectedPaperSize(),
                                    tvprint::selectedOrientation()};
    // The active drawing's own paper, when it has one, is what the dialog starts from.
    if (const CZilDoc* doc = CZilDoc::s_ckGetActiveDocument(); doc && doc->m_nPaperSize != -1) {
        request.paperSize = doc->m_nPaperSize;
        request.orientation = doc->m_nPaperOrient;
    }
    const std::optional<plat::PrintSetupAnswer> answer = plat::printSetup(request);
    if (!answer) return;
    if (answer->printerName.isEmpty() || !tvprint::selectPrinter(answer->printerName, answer->paperSize, answer->orientation)) {
        tvprint::selectDefaultPrinter();
        tvprint::setSelectedPaper(answer->paperSize, answer->orientation);
    }
}

namespace {

// The page-setup dialog of the requested printer (the system's default for none).
std::optional<plat::PrintSetupAnswer> showPageSetup(const plat::PrintSetupRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return plat::defaultPrintSetupAnswer(request);
    QPrinterInfo info = request.printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                      : QPrinterInfo::printerInfo(request.printerName);
    if (info.isNull()) info = QPrinterInfo::defaultPrinter();
    if (const QStringList names = QPrinterInfo::availablePrinterNames(); info.isNull() && !names.isEmpty())
        info = QPrinterInfo::printerInfo(names.first());
    // Without any printer the paper of printing to a PDF file is set up.
    QPrinter printer(QPrinter::HighResolution);
    if (info.isNull()) printer.setOutputFormat(QPrinter::PdfFormat);
    else printer.setPrinterName(info.printerName());
    if (request.paperSize > 0)
        if (const QPageSize::PageSizeId id = QPageSize::id(request.paperSize); id != QPageSize::Custom)
            printer.setPageSize(QPageSize(id));
    if (request.orientation == 1) printer.setPageOrientation(QPageLayout::Portrait);
    if (request.orientation == 2) printer.setPageOrientation(QPageLayout::Landscape);
    QPageSetupDialog dialog(&printer, qobject_cast<QWidget*>(request.owner));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QPageLayout layout = printer.pageLayout();
    return plat::PrintSetupAnswer{info.printerName(), layout.pageSize().windowsId(),
                                  layout.orientation() == QPageLayout::Landscape ? 2 : 1};
}

} // namespace

void installPrintSetupGuiHandler() {
    if (!plat::hasPrintSetupHandler()) plat::setPrintSetupHandler(showPageSetup);
}

int CZilApp::ckGetQBtnInfo(int index, QBtnInfo* out) const {
    const QBtnInfo* info = ckGetQBtnInfo(index);
    if (!info || !out) return 0;
    *out = *info;
    return 1;
}

// ---- the drawing windows' link ----

void CZilApp::ckFreeOfflineBMP(CZilViewBase* view) {
    if (auto* v = dynamic_cast<CZilView*>(view)) v->ckFreeOfflineBMP();
}

void CZilApp::ckRestorePropSheet(CZilDocBase* doc) {
    if (auto* d = dynamic_cast<CZilDoc*>(doc)) d->ckRestorePropSheet();
}

void CZilApp::ckOnActivateDoc(CZilDocBase* doc, BOOL activate) {
    if (auto* d = dynamic_cast<CZilDoc*>(doc)) d->ckOnActivateDoc(activate);
}

// Nothing is embedded in another program: no container to update.
void CZilApp::ckOnFileUpdate(CZilDocBase*, int) {}
