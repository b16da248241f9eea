#pragma once
// Browsing drawing files and editing their stored attributes in place: the drawing-file
// dialog without an OK button ("終了" ends it), whose details button rewrites the attributes
// of the selected file.

#include "ui/files/file_dialog.h"

class CKPictAttrDialog : public CKFileDialog {
public:
    // The filter of drawing and symbol files; the dialog starts in the attribute folder.
    explicit CKPictAttrDialog(QWidget* parent = nullptr);

    int ckPictAttrMode() const override { return 1; }
    // The file must be writable and not held by another process of ours (message 2126,
    // caption 2127); a protected file asks its password; the edited attributes are written
    // back into the file with its own revision.
    void OnFoBtDetail(CKFileDialogCore& core, const QString& path) override;
};
