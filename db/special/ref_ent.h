#pragma once
// Base of the file-reference entities: the referenced file's path, the insertion point,
// angle and scale, and the frame of the placed file; changes of folder, scale and angle.
// Its member group, drawing and records are still to be written; until then its records
// are not read (0) and writing them fails.

#include "db/core/entity.h"
#include "db/core/pending_records.h"
#include "db/geom/dvt2d.h"

#include <QString>

class CKDReg2D;
class CZlBase;
class CZlProp;

// The folder of path: the path without its file name and without the separator before it
// ("/" or "\"); true when the folder is not empty.
bool _kGetDirectory(const QString& path, QString& folder);

// The path up to and with its last separator ("/" or "\"); empty when it has none.
QString _kGetDirectoryPart(const QString& path);

// Base of the file-reference entities.
class CZlRefEnt : public TZlPendingRecords<CZlEnt> {
public:
    ~CZlRefEnt() override;

    // The label of a symbol, block or reference with the given text: the text, then, when
    // withProps is set and the properties give a label text, "\r\n" and that text. Returns
    // the label's length.
    static int s_ckGetLabelStrWithProp(const QString& text, const CZlProp* props, QString& out,
                                       int withProps);

    // Stores the path and clears the resolved one.
    void coSetPathRef(const QString& path);
    // The referenced file's full path: the resolved path when there is one, else the stored
    // path; 0 when it is empty.
    int coGetPathRef(CZlBase* base, QString& out) const;
    const QString& coGetStoredPath() const { return m_strPath; }
    // The entity as a reference (type codes 28, 29); null for other kinds.
    static CZlRefEnt* s_ckCast(CZlEnt* e);
    // True for old-version picture and symbol paths (".pi3", ".sy3", any case).
    static bool s_ckIsOldVPath(const QString& path);

    // Whether ckScale and ckRotate move the reference with its member group and frame: 0
    // until the member group is built, so that no scale or angle change touches it.
    virtual int coIsTransAble();

    // True when the path has a folder equal to folder without regard to case.
    bool ckIsSameDirectory(const QString& folder) const;
    // True when every checked, applicable value equals the reference's (scale within 1e-6,
    // angle as the same angle within 1e-6); true ("same") when it cannot be transformed.
    bool ckIsSameCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte);
    // A checked scale scales the reference about its insertion point by scale / own scale
    // (when that is not 1); a checked angle that is not the same angle rotates it about its
    // insertion point by the difference. 0 (nothing changed) when it cannot be transformed or
    // a checked value is unusable.
    int ckChxCZlRefEx(double scale, double angle, BYTE scaleByte, BYTE angleByte);
    // Moves the reference to folder (keeping its file name) and reads the file's head there:
    // on success the frame is recomputed; otherwise message 1002 is shown and the frame stays
    // (the new path is kept either way). 1 when the head was read.
    int ckChxDirectory(const QString& folder, CZlBase* base);
    // The frame of a file region placed at ins with the file's base point, scale and angle:
    // its corners (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax) scaled and rotated
    // about the base point, then moved by ins - base.
    static void s_ckCalRefBox(tagDVT2D out[4], const tagDVT2D& ins, const tagDVT2D& base, const CKDReg2D& reg,
                              double scale, double angle);

    // The group the reference lives in.
    CZlEntGrp* thisGrpPa() const { return m_pGrpPa; }

    tagDVT2D m_vtIns{0.0, 0.0}; // insertion point
    double m_dAngle = 0.0;       // radians
    double m_dScale = 1.0;
    tagDVT2D m_vtFrame[4]{};     // frame corners

protected:
    // Built with the group the entity is read into.
    explicit CZlRefEnt(CZlEntGrp* grp);

private:
    QString m_strPath;     // as stored
    QString m_strPathRes;  // resolved full path (empty until resolved)
    CZlEntGrp* m_pGrpPa = nullptr;
};
