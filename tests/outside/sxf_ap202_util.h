/*
 * Moves whole drawings between ".p21" files and a Contents value, so that a test can compare what
 * it wrote with what it reads back. Reading and writing both take the seven tables first, then
 * composite curves, figures and the sheet, and keep each table or assembly type at its number less
 * one. The calls take no handle: the open file and the failure messages live in the library, so a
 * failure's message has to be popped before the file is closed. Two text makers supply a file by
 * hand, without the library's writer.
 */
#pragma once
// Helpers of the AP202 library tests: a whole ".p21" file read through the _AP202 calls into
// the plain values of sxf_test_util.h, and a small file of every kind the reader maps.

#include "outside/sxf/common_lib_AP202.h"
#include "tests/outside/sxf_test_util.h"

#include <string>

namespace sxftest {

// The library writes both texts into buffers of this frame, so they are copied into the strings of
// Failure before the frame ends.
inline Failure popMsgAP202() {
    char t1[kTextBytes], t2[kTextBytes];
    Failure f;
    SXFPopMsg_AP202(t1, &f.code, t2);
    f.text1 = t1;
    f.text2 = t2;
    return f;
}

template <size_t I = 0> AnyTable readTableRecordAP202(int table, int* code, int* end) {
    if constexpr (I < 7) {
        if (table == int(I) + 1) {
            std::variant_alternative_t<I, AnyTable> rec;
            // A field or padding byte the library leaves alone is then 0 rather than whatever was
            // on the stack.
            std::memset(static_cast<void*>(&rec), 0, sizeof rec);
            *code = SXFread_table_AP202(table, &rec, end);
            return rec;
        }
        return readTableRecordAP202<I + 1>(table, code, end);
    } else {
        // Ends the recursion for a table outside 1 to 7. code and end stay as the caller set them.
        return LayerRec{};
    }
}

// Reads a whole ".p21" file; 0, or the code of the first failure (the file is closed either way).
inline int readAllAP202(const char* path, Contents* out) {
    if (SXFopen_AP202(path, 0, 1e-6, 1e-6, 0.0, 2, 2, "", "", "", "") < 0) return popMsgAP202().code;
    // The code is popped before the close, whose own message could otherwise be taken for it; the
    // second pop drops what the close may have left.
    auto failed = [] {
        const int code = popMsgAP202().code;
        SXFclose_AP202();
        popMsgAP202();
        return code;
    };
    for (int t = 1; t <= 7; ++t) {
        for (;;) {
            // Both start at 0 for each record, so a call that sets no code falls into the failure
            // branch below.
            int code = 0, end = 0;
            AnyTable rec = readTableRecordAP202(t, &code, &end);
            if (code <= 0) {
                // An empty table is reported as a failure of its own, and these codes run on in
                // table order: table 3 expects ErrNoLayer + 2. That one only ends the table.
                if (popMsgAP202().code == ErrNoLayer + t - 1) break;
                SXFclose_AP202();
                return -1;
            }
            out->tables[size_t(t - 1)].emplace_back(code, rec);
            if (end) break;
        }
    }
    // Type 3 is a composite curve, 2 a figure, 1 the sheet; writeAllAP202 uses the same order.
    for (int type : {3, 2, 1}) {
        for (;;) {
            void* header = nullptr;
            int end = 0;
            const int code = SXFread_assembly_name_AP202(type, &header, &end);
            if (code < 0) {
                if (popMsgAP202().code == ErrNoAssemblyLeft) break;
                SXFclose_AP202();
                return -1;
            }
            Assembly a;
            a.code = code;
            // The header belongs to the library, so it is copied by value, as the record its type
            // stands for, before the delete call below gives it back.
            if (type == 1) a.header = *static_cast<SheetRec*>(header);
            if (type == 2) a.header = *static_cast<FigureRec*>(header);
            if (type == 3) a.header = *static_cast<CurveRec*>(header);
            if (SXFdelete_assembly_AP202(type, &header) < 0) return failed();
            for (int fend = 0; !fend;) {
                char name[kNameBytes];
                void* rec = nullptr;
                if (SXFread_next_feature_AP202(name, &rec, &fend) < 0) {
                    // An assembly without features fails on its first read with ErrNoFeature,
                    // which is no error here. The emptiness test comes first so that a failure
                    // after some features leaves its message for failed() to pop.
                    if (a.features.empty() && popMsgAP202().code == ErrNoFeature) break;
                    return failed();
                }
                // featureFrom has to run before the delete on the next line, while rec still
                // points at the library's record.
                a.features.push_back({name, featureFrom(name, rec)});
                // The delete must also set the pointer to null; one left standing counts as a
                // failure.
                if (SXFdelete_feature_AP202(name, &rec) < 0 || rec) return failed();
            }
            out->assemblies[size_t(type - 1)].push_back(std::move(a));
            // end came with the assembly's name, before its features, so it is looked at only once
            // they are read.
            if (end) break;
        }
    }
    return SXFclose_AP202() < 0 ? popMsgAP202().code : 0;
}

// Writes the contents (tables, then curves, figures and the sheet) as a ".p21" file; 0 or the
// first failure's code.
inline int writeAllAP202(const char* path, const Contents& c) {
    if (SXFopen_AP202(path, 1, 1e-6, 1e-6, 0.0, 2, 2, "user", "", "rev", nullptr) < 0) return popMsgAP202().code;
    auto failed = [] {
        const int code = popMsgAP202().code;
        SXFclose_AP202();
        popMsgAP202();
        return code;
    };
    // The library hands out the code of each entry, and it has to be the recorded one, since
    // features refer to tables by code. A different code stops the writing just as a refusal does.
    for (int t = 1; t <= 7; ++t)
        for (const auto& [code, rec] : c.tables[size_t(t - 1)])
            if (std::visit([&](const auto& r) { return SXFwrite_table_AP202(t, &r); }, rec) != code) return failed();
    for (int type : {3, 2, 1}) {
        for (const Assembly& a : c.assemblies[size_t(type - 1)]) {
            if (std::visit([&](const auto& r) { return SXFwrite_assembly_name_AP202(type, &r); }, a.header) != a.code)
                return failed();
            // Features have no code of their own, so only a negative result counts as a failure.
            for (const Feature& f : a.features)
                if (std::visit([&](const auto& r) { return SXFwrite_next_feature_AP202(f.name.c_str(), &r); },
                               f.rec) < 0)
                    return failed();
        }
    }
    return SXFclose_AP202() < 0 ? popMsgAP202().code : 0;
}

// Wraps instance lines in the header and the section marks. ENDSEC follows data directly, so data
// must be empty or end with a line break.
inline std::string ap202File(const std::string& data) {
    return "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode'),'2;1');\r\n"
           "FILE_NAME('t.p21','',(''),(''),'','','');\r\nFILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\n"
           "ENDSEC;\r\nDATA;\r\n" +
           data + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

// A small drawing: the tables, a composite curve with an external hatch inside a figure, and
// on the sheet a line, an arc, a circle, a polyline, a text and the figure placed.
inline std::string smallAp202Data() {
    // Instances refer to each other by number, so a changed number must be changed in every list
    // that cites it. The line #35 runs from (1.5,2.5) to (4.5,6.5), along direction (3,4) and 5
    // long. The arc #43 trims the circle #41, radius 2 about (1.5,2.5), from 0 to a quarter turn
    // in radians: from (3.5,2.5) to (1.5,4.5). Curve #16 is invisible and only bounds the hatch
    // #22. Each drawn item gets its layer from the last three instances, the hatch inside the
    // figure included.
    return "#1=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n"
           "#2=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
           "#3=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
           "#4=LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.25),#3);\n"
           "#5=EXTERNAL_SOURCE(IDENTIFIER('scadec'));\n"
           "#6=EXTERNALLY_DEFINED_TEXT_FONT(IDENTIFIER('\\X2\\FF2DFF33\\X0\\ \\X2\\660E671D\\X0\\'),#5);\n"
           "#7=CURVE_STYLE(' ',#2,#4,#1);\n"
           "#8=PRESENTATION_STYLE_ASSIGNMENT((#7));\n"
           "#10=CARTESIAN_POINT(' ',(0.,0.));\n"
           "#11=CARTESIAN_POINT(' ',(10.,0.));\n"
           "#12=CARTESIAN_POINT(' ',(10.,10.));\n"
           "#13=POLYLINE(' ',(#10,#11,#12,#10));\n"
           "#14=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#13);\n"
           "#15=COMPOSITE_CURVE(' ',(#14),.T.);\n"
           "#16=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#15));\n"
           "#17=INVISIBILITY((#16));\n"
           "#18=ANNOTATION_FILL_AREA(' ',(#15));\n"
           "#19=EXTERNALLY_DEFINED_HATCH_STYLE(IDENTIFIER('Area_control'),#5,' ');\n"
           "#20=FILL_AREA_STYLE(' ',(#19));\n"
           "#21=PRESENTATION_STYLE_ASSIGNMENT((#20));\n"
           "#22=(ANNOTATION_FILL_AREA_OCCURRENCE(#10)STYLED_ITEM((#21),#18));\n"
           "#23=AXIS2_PLACEMENT_2D(' ',#10,$);\n"
           "#24=DRAUGHTING_SUBFIGURE_REPRESENTATION('$$SXF_FM_\\X2\\90E8\\X0\\',(#22,#23),#5);\n"
           "#25=SYMBOL_REPRESENTATION_MAP(#23,#24);\n"
           "#30=CARTESIAN_POINT(' ',(1.5,2.5));\n"
           "#31=CARTESIAN_POINT(' ',(4.5,6.5));\n"
           "#32=DIRECTION(' ',(3.,4.));\n"
           "#33=VECTOR(' ',#32,1.);\n"
           "#34=LINE(' ',#30,#33);\n"
           "#35=TRIMMED_CURVE(' ',#34,(#30),(#31),.T.,.CARTESIAN.);\n"
           "#36=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#35));\n"
           "#40=AXIS2_PLACEMENT_2D(' ',#30,$);\n"
           "#41=CIRCLE(' ',#40,2.);\n"
           "#42=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#41));\n"
           "#43=TRIMMED_CURVE(' ',#41,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.5707963267949)),.T.,"
           ".PARAMETER.);\n"
           "#44=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#43));\n"
           "#45=(ANNOTATION_CURVE_OCCURRENCE()STYLED_ITEM((#8),#13));\n"
           "#50=PLANAR_EXTENT(' ',20.,5.);\n"
           "#51=DIRECTION(' ',(0.,1.));\n"
           "#52=AXIS2_PLACEMENT_2D(' ',#31,#51);\n"
           "#53=TEXT_LITERAL_WITH_EXTENT('$$SXF_topline right','A\\X2\\3042\\X0\\',#52,'baseline right',.RIGHT.,"
           "#6,#50);\n"
           "#54=TEXT_STYLE_FOR_DEFINED_FONT(#1);\n"
           "#55=(TEXT_STYLE(' ',#54)TEXT_STYLE_WITH_BOX_CHARACTERISTICS((BOX_HEIGHT(5.),BOX_WIDTH(4.),"
           "BOX_SLANT_ANGLE(0.),BOX_ROTATE_ANGLE(0.)))TEXT_STYLE_WITH_SPACING(LENGTH_MEASURE(0.5)));\n"
           "#56=PRESENTATION_STYLE_ASSIGNMENT((#55));\n"
           "#57=(ANNOTATION_TEXT_OCCURRENCE()STYLED_ITEM((#56),#53));\n"
           "#60=SYMBOL_TARGET(' ',#52,0.5,0.5);\n"
           "#61=(ANNOTATION_SYMBOL()MAPPED_ITEM(#25,#60));\n"
           "#62=PRESENTATION_STYLE_ASSIGNMENT((NULL_STYLE(.NULL.)));\n"
           "#63=(ANNOTATION_SUBFIGURE_OCCURRENCE()STYLED_ITEM((#62),#61));\n"
           "#70=PLANAR_BOX(' ',420.,297.,#23);\n"
           "#71=DRAWING_SHEET_REVISION('A3_horizontal',(#36,#42,#44,#45,#57,#63),#5,'01');\n"
           "#72=PRESENTATION_SIZE(#71,#70);\n"
           "#73=PRESENTATION_LAYER_ASSIGNMENT('L1',' ',(#36,#57));\n"
           "#74=PRESENTATION_LAYER_ASSIGNMENT('$$SXF_dummy_layer_for_subfigure',' ',(#63));\n"
           "#75=PRESENTATION_LAYER_ASSIGNMENT('L2',' ',(#42,#44,#45,#22));\n";
}

} // namespace sxftest
