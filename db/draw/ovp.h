#pragma once
// The plot intermediate file: a 4096-byte head followed by the drawing objects in integer
// plot units, stored column by column: word c of row r of R rows lies at
// 4096 + 4 * (R * c + r). Each of the seven columns is collected in a work file of its own
// (created exclusively in the private temporary folder) and appended to the output when it
// is closed; the output is written whole through the atomic writer.

#include "db/geom/dvt2d.h"
#include "db/text/font.h"
#include "platform/win_types.h"

#include <QString>

#include <array>
#include <cstdio>
#include <list>
#include <memory>
#include <vector>

class QFile;
class QTemporaryFile;
namespace plat {
class AtomicFile;
}

class COvpEnv {
public:
    COvpEnv();
    ~COvpEnv();
    COvpEnv(const COvpEnv&) = delete;
    COvpEnv& operator=(const COvpEnv&) = delete;

    // Reads the option file (sections "OVPENV", "OVPCNV"); 0 when it is not a readable file.
    int ReadOptFile(const QString& path);
    // Opens the output and the seven work files; 0 (nothing written) on failure.
    int OpenOvpFile(const QString& path);
    // Appends the work files to the output, removes them and puts the output in place:
    // 0 when any write or copy failed (the output is then left as it was).
    int CloseOvpFile();
    int IsOpen() const { return m_pcOut ? 1 : 0; }

    void SetCoodCvRate(double rate) { m_dRate = rate; }
    double GetCoodCvRate() const { return m_dRate; }
    void SetOrigin(double x, double y) {
        m_dOrgX = x;
        m_dOrgY = y;
    }
    // Drawing millimetres to plot units (y down); 0 when a value does not fit 32 bits.
    int CvCoodPiw2Ovp(const tagDVT2D& p, int& x, int& y) const;
    int CvLenPiw2Ovp(double len, int& out) const;

    // Colour code of a colour value, or of a palette index, and a pen number.
    int GetOvpColor(COLORREF colour, int pen) const;
    int GetOvpColorIndex(int index, int pen) const;
    static int GetOvpLType(int ltype);
    int IsEnablePenColor() const { return m_pnPenColor ? 1 : 0; }

    double GetRasterPitch() const { return m_dRasterPitch; }
    double GetPaintPitch() const { return m_dPaintPitch; }
    int GetStroke2TTF() const { return m_bStroke2TTF; }
    int GetOutCLine() const { return m_bOutCLine; }
    int GetPaperRect() const { return m_bPaperRect; }
    void SetStroke2TTF(int on) { m_bStroke2TTF = on; }
    void SetOutCLine(int on) { m_bOutCLine = on; }
    void SetPaperRect(int on) { m_bPaperRect = on; }
    void SetLog(FILE* log) { m_pLog = log; }

    // Writes raw bytes into the output (the head); one row word into work file column.
    int WriteOut(const void* data, int size);
    int WriteWord(int column, int32_t word);
    // Objects refused because a coordinate did not fit (their rows are not written).
    int GetRefusedCount() const { return m_nRefused; }
    void AddRefused() { ++m_nRefused; }

private:
    void log(const char* text) const;
    void closeWork();

    double m_dRate = 1000000.0;
    double m_dOrgX = 0.0;
    double m_dOrgY = 0.0;
    double m_dRasterPitch = 0.1;
    double m_dPaintPitch = 0.1;
    int m_bStroke2TTF = 1;
    int m_bOutCLine = 1;
    int m_bPaperRect = 0;
    std::unique_ptr<plat::AtomicFile> m_pcOut;
    std::array<std::unique_ptr<QTemporaryFile>, 7> m_work;
    FILE* m_pLog = nullptr;
    std::unique_ptr<std::array<int, 7>> m_pnPenColor;
    bool m_bFailed = false;
    int m_nRefused = 0;
};

// The fixed head block.
class COvpHead {
public:
    COvpHead();
    void SetScale(double scale);
    int OvpWrite(COvpEnv* env) const;
    const BYTE* data() const { return m_by.data(); }

private:
    std::array<BYTE, 4096> m_by{};
};

// One object row (seven words) and its kind.
class COvpObject {
public:
    COvpObject() = default;
    virtual ~COvpObject() = default;
    COvpObject(const COvpObject&) = default;
    COvpObject& operator=(const COvpObject&) = default;

    // Writes the rows; 0 when the object was refused or a write failed.
    virtual int OvpWrite(COvpEnv* env);
    void SetObjectType(int kind) { m_w[0] = int32_t((m_w[0] & 0xFF) | ((kind & 0xFF) << 8)); }
    void SetLayer(int layer) { m_w[0] = int32_t((m_w[0] & 0xFF00) | (layer & 0xFF)); }
    int GetObjectType() const { return (m_w[0] >> 8) & 0xFF; }
    void SetGroupNumber(int g) { m_w[1] = g & 0xFFFF; }
    void SetColor(int code) { m_w[2] = int32_t((m_w[2] & 0xFF) | ((code & 0xFF) << 8)); }
    void SetLineType(int code) { m_w[2] = int32_t((m_w[2] & 0xFF00) | (code & 0xFF)); }
    const int32_t* Row1() const { return m_w; }
    int32_t* Row1() { return m_w; }

protected:
    static int writeRow(COvpEnv* env, const int32_t* row);
    int32_t m_w[7] = {};
    bool m_bRefused = false; // a coordinate of the last SetParam did not fit
};

class COvpLine : public COvpObject {
public:
    COvpLine() { SetObjectType(2); }
    int SetParam(COvpEnv* env, const tagDVT2D& p1, const tagDVT2D& p2);
};

class COvpArcCirc : public COvpObject {
public:
    COvpArcCirc();
    int SetParam(COvpEnv* env, const tagDVT2D& c, double r, int isArc, const tagDVT2D* p1, const tagDVT2D* p2);
    int OvpWrite(COvpEnv* env) override;
    const int32_t* Row2() const { return m_w2; }

private:
    int32_t m_w2[7] = {};
};

class COvpText : public COvpObject {
public:
    COvpText();
    int SetParam(COvpEnv* env, const tagDVT2D& pos);
    int SetParamText(COvpEnv* env, double width, double height, double spacing, double angleDeg, double slantDeg);
    void SetOrgFlg(int placement);
    void AddNewSection();
    void SetChar(int code);
    int SetTotalLength();
    int IsEmpty() const { return m_rows.empty() ? 1 : 0; }
    int IsFull() const { return (!m_rows.empty() && m_nLast == 6) ? 1 : 0; }
    void Dup(COvpText& other) const;
    void SetHalfWidth();
    int OvpWrite(COvpEnv* env) override;
    const int32_t* Row2() const { return m_w2; }
    const std::vector<std::array<int32_t, 7>>& Sections() const { return m_rows; }

private:
    int32_t m_w2[7] = {};
    std::vector<std::array<int32_t, 7>> m_rows;
    int m_nLast = 0;
};

class COvpTerm : public COvpObject {
public:
    COvpTerm() { m_w[0] = 0xFFFF; }
};

// Turns one Shift-JIS text into text objects of one-byte (5) and double-byte (6) runs.
class COvpTextArray {
public:
    COvpTextArray();
    ~COvpTextArray();
    COvpTextArray(const COvpTextArray&) = delete;
    COvpTextArray& operator=(const COvpTextArray&) = delete;

    COvpText* GetTemplate() { return m_pcTemplate.get(); }
    void SetPosition(const tagDVT2D& p) { m_vtPos = p; }
    void SetFont(const _CZlFont& font) { m_font = font; }
    _CZlFont& Font() { return m_font; }
    void SetText(COvpEnv* env, const QByteArray& sjis);
    // Writes the finished objects in order and deletes them; 0 when one failed.
    int OvpWrite(COvpEnv* env);
    void ClearText();
    const std::list<std::unique_ptr<COvpText>>& Finished() const { return m_done; }

private:
    void CreateNewObject(COvpEnv* env, int kind, double a, double v);
    void finish();

    std::unique_ptr<COvpText> m_pcTemplate;
    _CZlFont m_font;
    tagDVT2D m_vtPos{0.0, 0.0};
    std::list<std::unique_ptr<COvpText>> m_done;
    std::unique_ptr<COvpText> m_pcCur;
};

// Shift-JIS double-byte code to JIS X 0208 by the standard arithmetic; 0 for a code outside
// the double-byte ranges.
unsigned _kSjisToJis(unsigned sjis);
// 1 for a Shift-JIS lead byte.
inline int _kIsSjisLead(BYTE b) { return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 1 : 0; }
