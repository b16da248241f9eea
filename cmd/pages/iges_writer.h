#pragma once
// The IGES file of the 3D export: the drawing's lines (entity 110), circles and arcs (100) in
// fixed 80-column lines (start, global, directory entry, parameter data and terminate
// sections, each line ended by CR LF), without any window. The parameter lines go to a work
// file while the directory lines are written, so memory stays flat however many entities
// there are; the output replaces an earlier file only when the whole file was written.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class CZlEnt;

// One entity as the file holds it.
struct IgesGeom {
    int kind = 0; // 0 line, 1 circle, 2 arc
    double cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int font = 1;
    int color = 0;
};

// The colour number of a basic colour (1-8): 1, 2, 3, 6, 7, 8 kept, 4 and 5 exchanged, else 0.
int kIgesColor(int basic);
// The line font number of a line type: 1 solid, 2 dashed, 3 phantom, 4 centre, 5 dotted.
int kIgesLineFont(int ltype);
// A line, circle or arc as the file holds it (a clockwise arc with its points exchanged);
// false for every other entity.
bool kIgesGeomOf(CZlEnt* ent, IgesGeom& out);
// "%.8f" with its trailing zeros removed, the point kept ("12.5", "100.", "0.").
QByteArray kIgesNumber(double v);

class CKIgesWriter {
public:
    enum Result : int { kOk = 0, kStopped = 2, kError = 3, kNothing = 4 };

    // out: the file to write; work: the work file's path (made and removed here); path: the
    // file name the global section names (its file-system bytes); time: the time stamped.
    CKIgesWriter(QString out, QString work, QByteArray path, QDateTime time);

    // Writes entities 0..count-1 (entityAt may answer null: passed over); before each one
    // step(i) is asked and false stops the pass (result kStopped). kNothing when no line,
    // circle or arc was written; kError when a file cannot be written. Only kOk replaces the
    // output file.
    int ckWrite(int count, const std::function<CZlEnt*(int)>& entityAt, const std::function<bool(int)>& step);

    // The sections as text (tests and the writer).
    static QByteArray ckStartSection();
    // The global section; lines counts its lines.
    static QByteArray ckGlobalSection(const QByteArray& path, const QDateTime& time, int* lines);
    // The two directory lines of an entity (k-th written, from 1) whose parameters start at
    // line first and take count lines.
    static QByteArray ckDirectoryLines(const IgesGeom& g, int k, int first, int count);
    // The parameter lines of an entity whose first directory line is de, numbered from seq;
    // lines counts them.
    static QByteArray ckParameterLines(const IgesGeom& g, int de, int seq, int* lines);
    static QByteArray ckTerminateLine(int s, int g, int d, int p);

    int ckGetEntityCount() const { return m_nEntities; }

private:
    QString m_strOut;
    QString m_strWork;
    QByteArray m_path;
    QDateTime m_time;
    int m_nEntities = 0;
};
