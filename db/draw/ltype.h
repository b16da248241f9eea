#pragma once
// Software line types: dash patterns in millimetres and their device form, scaled to the
// resolution of the device being drawn.

// One line-type pattern: count elements (1 = solid), the period, and the element lengths
// (a positive value is a dash, a negative one a gap).
struct tagZlLTypeData {
    int count;
    double pitch;
    double dash[20];
};

// The line-type tables (one instance, CKDC::sm_ckLType, serves every surface).
class CKLType {
public:
    // Number of line types (0 is solid).
    static constexpr int kCount = 17;
    // The patterns in millimetres.
    static tagZlLTypeData sm_LTtables[kCount];
    // The patterns with elements as fractions of the period and the period in device units.
    static tagZlLTypeData sm_LTRtables[kCount];

    // Normalises the device table from the source table (once per instance).
    void kInit();
    // Copies count and pitch and divides the elements by the pitch.
    static void _kInit(const tagZlLTypeData& src, tagZlLTypeData& dev);
    // Scales the device pitches to a device of dotPerMM pixels per millimetre (nothing when
    // that is the resolution last set).
    void kSetDCLType(double dotPerMM);
    // The device pattern of a line type: returns its element count, with its pitch and
    // elements. A line type outside the table is taken as solid.
    int kGetDCLType(int ltype, double& pitch, const double*& elements) const;
    // Nothing to load: the patterns are fixed.
    void kLoad() {}

    double m_dDotPerMM = -1.0; // resolution of the device table
    int m_bInit = 0;           // the device table is normalised
};
