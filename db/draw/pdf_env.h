#pragma once
// The PDF writer: one page in paper millimetres, drawing millimetres placed by an origin and a
// scale, one optional-content group (PDF layer) per drawing layer with its content wrapped in
// marked content, texts in embedded fonts, images, and the document information. Built over
// PoDoFo; every failure is reported by result, never by an exception.

#include "db/geom/dvt2d.h"
#include "db/geom/reg2d.h"
#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class _CZlFont;

class CABCPdfEnv {
public:
    CABCPdfEnv();
    ~CABCPdfEnv();
    CABCPdfEnv(const CABCPdfEnv&) = delete;
    CABCPdfEnv& operator=(const CABCPdfEnv&) = delete;

    // Layer names: entry n - 1 names layer n (1-255), entry 255 the markup layer 256.
    QStringList m_saLayerName;

    // The settings file read by Initialize (empty: "PdfParam.ini" of the style folder).
    void SetParamFile(const QString& path) { m_strParamFile = path; }
    // Origin and scale of the drawing, paper size (mm) and the drawing's region; 0 when the
    // document cannot be made.
    int Initialize(const tagDVT2D& org, double scale, const tagDVT2D& paper, const CKDReg2D& region);
    int SetAttr(COLORREF colour, int ltype, int layer, double width);
    // Closes the current layer's content into its group; 0 for a layer outside the names.
    int SetLayer(int markup);
    void SetMarkupLayer() { m_bMarkup = 1; }
    int IsExistLayer(int layer) const;
    int SetLayerHide(int layer);
    void SetSolid();
    int AddLine(const tagDVT2D& p1, const tagDVT2D& p2);
    int AddArc(const tagDVT2D& c, double r, const tagDVT2D& p1, const tagDVT2D& p2);
    // Modes: 0 outline, 1 clip area (white, solid, filled), 2 filled.
    int AddCirc(const tagDVT2D& c, double r, int mode);
    int AddPoly(int n, const tagDVT2D* pts, int mode);
    int AddText(const tagDVT2D& pos, const QString& text, const _CZlFont& font, const QString& fontName);
    // A run of characters on one baseline as one string: advances (one fewer than the
    // characters, drawing millimetres along the font's direction) take each character from the
    // one before; viewers search and copy the run as the text it is.
    int AddTextRun(const tagDVT2D& pos, const QString& text, const std::vector<double>& advances,
                   const _CZlFont& font, const QString& fontName);
    int AddImage(const QString& path, const tagDVT2D& centre, double angleDeg, double width, double height);
    // Writes the document whole to path; 0 on failure (the file is then as it was).
    int SavePDF(const QString& path);
    // A temporary file the writer removes when it ends (images handed to AddImage).
    void AddTempFile(const QString& path) { m_tempFiles << path; }

    double GetX(double x) const { return (x - m_vtOrg.x) / m_dScale; }
    double GetY(double y) const { return (y - m_vtOrg.y) / m_dScale; }

    int GetContentCnt() const { return m_iContentCnt; }
    int GetStroke2TTF() const { return m_bStroke2Poly ? 0 : 1; }
    QString GetStroke2TTFName() const { return m_strStroke2TTF; }
    // Whether stroke-font texts go out as texts: STROKE2POLY is 0 and the face standing for
    // stroke fonts is installed or has an installed substitute. Otherwise they go as lines.
    int GetStroke2TTFFace() const;
    int GetEnableLineWidth() const { return m_bLineWidth; }
    double GetRasterPitch() const { return m_dRasterPitch; }
    double GetPaintPitch() const { return m_dPaintPitch; }
    int GetOutCLine() const { return m_bOutCLine; }
    void SetOutCLine(int on) { m_bOutCLine = on; }
    int GetColHatch() const { return m_iColHatch; }
    int GetColFill() const { return m_iColFill; }
    int GetMonochrome() const { return m_bMonochrome; }
    int GetPaperRect() const { return m_bPaperRect; }
    void SetPaperRect(int on) { m_bPaperRect = on; }
    int GetLayerOption() const { return m_bLayer; }
    int GetStroke2Poly() const { return m_bStroke2Poly; }
    double GetLTypeRatio() const { return m_dLTypeRatio; }
    // The layer's name in the document: n, or n, a blank and its name.
    QString LayerPdfName(int layer) const;
    // The drawing rectangle (mm: left, bottom, right, top).
    CKDReg2D GetDrawRect() const { return m_rcDraw; }
    // The face and language chosen for the last text.
    QString GetLastFontName() const { return m_strLastFont; }
    QString GetLastLanguage() const { return m_strLastLang; }
    // The page content as it stands, one piece per layer visit (saved as one stream).
    const std::vector<std::string>& Streams() const { return m_streams; }
    // The dash operator of a line type for a table pitch and a ratio ("[] 0 d" for solid).
    static std::string DashText(int ltype, double pitch, double ratio);
    // A PDF date "D:YYYYMMDDHHmmSS" of the local time t (seconds since the epoch).
    static std::string PdfDate(long long t);
    // The face and language for a text by the code-page rule.
    static void ChooseFont(const QString& text, const QString& face, QString& outFace, QString& outLang);

private:
    struct Impl;
    void readSettings();
    std::string& out();
    void emitPath(const std::string& path, int mode);
    void arcPath(std::string& s, double cx, double cy, double r, double a1, double a2, bool move);

    std::unique_ptr<Impl> m_p;
    QString m_strParamFile;
    tagDVT2D m_vtOrg{0.0, 0.0};
    double m_dScale = 1.0;
    double m_dRasterPitch = 0.05;
    double m_dPaintPitch = 0.05;
    double m_dLTypeRatio = 1.5;
    tagDVT2D m_vtPaper{0.0, 0.0};
    int m_bStroke2Poly = 0;
    QString m_strStroke2TTF;
    int m_bLayer = 0;
    int m_bLineWidth = 0;
    int m_bMonochrome = 0;
    int m_bOutCLine = 0;
    int m_bPaperRect = 0;
    int m_iCurLayer = -1;
    int m_iContentCnt = -1;
    int m_bMarkup = 0;
    int m_iColHatch = 0;
    int m_iColFill = 0;
    QString m_strTitle, m_strAuthor, m_strSubject, m_strKeyword;

    CKDReg2D m_rcDraw{0, 0, 0, 0};
    std::vector<std::string> m_streams;
    bool m_bNewStream = true;
    std::string m_strState; // colour, width and dash of the current attributes
    struct Group {
        QString name;
        int id; // index into the document's group objects
        bool hidden;
    };
    std::vector<Group> m_groups;
    QString m_strLastFont, m_strLastLang;
    QStringList m_tempFiles;
};
