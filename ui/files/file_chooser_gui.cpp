#include "ui/files/file_chooser_gui.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

namespace tvui {
namespace {

FileAcceptCheck& acceptCheck() {
    static FileAcceptCheck check;
    return check;
}

// The position of the selected filter: with the details hidden, Qt names it without its
// trailing pattern list.
int selectedFilterIndex(const QFileDialog& dialog) {
    const QStringList filters = dialog.nameFilters();
    const QString selected = dialog.selectedNameFilter();
    const qsizetype exact = filters.indexOf(selected);
    if (exact >= 0) return int(exact);
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (!selected.isEmpty() && filters[i].startsWith(selected.trimmed())) return int(i);
    return 0;
}

// Qt's dialog whose confirmation runs the installed check first.
class CheckedFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override {
        const FileAcceptCheck& check = acceptCheck();
        if (check && fileMode() != QFileDialog::Directory) {
            const QStringList files = selectedFiles();
            const int filter = selectedFilterIndex(*this);
            if (!files.isEmpty() && !QFileInfo(files.front()).isDir() && !check(files.front(), filter)) return;
        }
        QFileDialog::accept();
    }
};

// The window a dialog stays over: the given one, else the active window, else the shown main
// window.
QWidget* dialogOwner(QWidget* given) {
    if (given) return given;
    if (QWidget* active = QApplication::activeModalWidget()) return active;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

// The extension of a name filter's first pattern ("desc (*.tvg *.x)": "tvg"); empty for "*.*".
QString filterSuffix(const QString& filter) {
    static const QRegularExpression first(QStringLiteral("\\(\\*\\.([A-Za-z0-9_]+)[ )]"));
    const QRegularExpressionMatch m = first.match(filter);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The request's settings buttons in a row under Qt's own controls.
void addOptionButtons(QFileDialog& dialog, const plat::FileChooseRequest& request) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (request.options.empty() || !grid) return;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [label, run] : request.options) {
        auto* button = new QPushButton(label, &dialog);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, &dialog, [run = run, &dialog] {
            if (run) run(&dialog);
        });
        row->addWidget(button);
    }
    grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
}

std::optional<plat::FileChooseAnswer> showFileDialog(const plat::FileChooseRequest& request) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return plat::defaultFileChooseAnswer(request);
    CheckedFileDialog dialog(dialogOwner(qobject_cast<QWidget*>(request.owner)), request.title, request.initialPath);
    // A dialog's title bar: close only, no minimise or maximise.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? (request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                                    : QFileDialog::AnyFile);
    // The descriptions carry their patterns already. Qt's own dialog always: no platform or
    // portal dialog (a desktop service that does not answer holds the dialog back for the
    // bus's timeout) and no custom folder icons read from every folder listed.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
    // Wide enough for the name, size, type and date columns; the last three as wide as what
    // they show, the name taking the rest.
    dialog.resize(std::max(dialog.width(), 820), std::max(dialog.height(), 520));
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        dialog.selectNameFilter(request.filters.value(request.filterIndex, request.filters.first()));
    }
    dialog.setDefaultSuffix(request.defaultSuffix);
    addOptionButtons(dialog, request);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        if (dialog.acceptMode() == QFileDialog::AcceptSave) dialog.setDefaultSuffix(filterSuffix(filter));
    });
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    plat::FileChooseAnswer answer;
    answer.files = dialog.selectedFiles();
    answer.filterIndex = selectedFilterIndex(dialog);
    return answer;
}

} // namespace

ScopedFileAcceptCheck::ScopedFileAcceptCheck(FileAcceptCheck check) : m_previous(std::move(acceptCheck())) {
    acceptCheck() = std::move(check);
}

ScopedFileAcceptCheck::~ScopedFileAcceptCheck() { acceptCheck() = std::move(m_previous); }

void installFileChooseGuiHandler() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!plat::hasFileChooseHandler()) plat::setFileChooseHandler(showFileDialog);
}

bool isFileChooseGuiHandler() {
    if (!plat::hasFileChooseHandler()) return false;
    // The installed handler is taken out for a look and put back at once.
    plat::FileChooseHandler current = plat::setFileChooseHandler({});
    using Fn = std::optional<plat::FileChooseAnswer> (*)(const plat::FileChooseRequest&);
    const Fn* fn = current.target<Fn>();
    const bool gui = fn && *fn == &showFileDialog;
    plat::setFileChooseHandler(std::move(current));
    return gui;
}

} // namespace tvui
