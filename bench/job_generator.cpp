/*
 * Builds deterministic benchmark jobs in many survey file formats from a seed. JobRows draws a
 * stream of observations, a station first and then one every 15 to 25 rows, and each generate*
 * function turns that stream into one format's bytes. kFormats maps each format name to either
 * such a generator or an editor writer index. writeJob either writes the generator's bytes
 * straight to disk, or fills an Editor grid through fillJob and saves it with that writer. Because
 * JobRows::random() shares the row stream, a generator that draws extra values between rows gets
 * different later rows than fillJob does for the same seed.
 */
#include "job_generator.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/unattended_ui.h"
#include "edit/editor.h"
#include "formats/format_table.h"
#include "gsi_generator.h"
#include "random.h"

namespace ostrel::bench {

namespace {

// ---- values, as text

// A whole number with at least `width` digits, "0"-padded.
std::string digits(uint64_t value, int width = 1) {
    char buf[24];
    // The `*` takes `width` as the minimum field width, so digits(42, 7) gives "0000042"; 24 bytes
    // hold the 20 digits of any uint64_t.
    std::snprintf(buf, sizeof buf, "%0*llu", width, (unsigned long long)value);
    return buf;
}

// A length in metres from millimetres, with `decimals` (3 or 6) decimals.
std::string metres(uint64_t mm, int decimals = 3) {
    char buf[32];
    // Splits millimetres into whole metres and a three-digit remainder, so 1600 gives "1.600"; any
    // `decimals` other than 3 appends "000", giving "1.600000".
    if (decimals == 3) std::snprintf(buf, sizeof buf, "%llu.%03llu", (unsigned long long)(mm / 1000),
                                     (unsigned long long)(mm % 1000));
    else std::snprintf(buf, sizeof buf, "%llu.%03llu000", (unsigned long long)(mm / 1000),
                       (unsigned long long)(mm % 1000));
    return buf;
}

// An angle in degrees, minutes, seconds and tenths of a second.
struct Angle {
    unsigned deg, min, sec, tenth;
};

Angle randomAngle(Random& rnd, unsigned minDeg, unsigned maxDeg) {
    // Degrees are drawn as between(minDeg, maxDeg - 1), and minutes, seconds and tenths come from
    // separate draws on the same stream.
    return {unsigned(rnd.between(minDeg, maxDeg - 1)), unsigned(rnd.below(60)), unsigned(rnd.below(60)),
            unsigned(rnd.below(10))};
}

// D.MMSSs with `decimals` (4 or 5) decimals: 123.45300.
std::string dms(const Angle& a, int decimals = 5) {
    char buf[32];
    // The four-decimal form drops the tenth: {123, 45, 30, 7} gives "123.4530", the five-decimal
    // form "123.45307".
    if (decimals == 4) std::snprintf(buf, sizeof buf, "%u.%02u%02u", a.deg, a.min, a.sec);
    else std::snprintf(buf, sizeof buf, "%u.%02u%02u%u", a.deg, a.min, a.sec, a.tenth);
    return buf;
}

// D.MMSS times 10000 as a whole number: 1234530.
uint64_t dmsInteger(const Angle& a) { return (uint64_t(a.deg) * 100 + a.min) * 100 + a.sec; }

// ---- names: UTF-8 for the grid, Windows-1251 for the files that carry Cyrillic

struct Name {
    // The grid is filled from utf8, and every file generator writes cp1251; the two differ only
    // for the Cyrillic names and codes.
    std::string utf8, cp1251;
};

Name pointName(Random& rnd, long long serial) {
    // Value 0 gives a Cyrillic prefix and value 1 a letter prefix; all other values use the
    // serial, so most names are plain numbers.
    switch (rnd.below(10)) {
    case 0: {
        std::string n = digits(rnd.below(1000));
        return {"ПК" + n, "\xcf\xca" + n};
    }
    case 1: {
        std::string n(1, char('A' + rnd.below(26)));
        n += digits(rnd.below(10000));
        return {n, n};
    }
    default: {
        // Taking the serial modulo a million keeps names to six digits, so jobs over a million
        // rows repeat names.
        std::string n = digits(uint64_t(serial % 1000000));
        return {n, n};
    }
    }
}

Name stationName(Random& rnd, long long serial) {
    std::string n = digits(uint64_t(serial % 10000));
    // Station names take the station count modulo 10000; 30 percent of them get the Cyrillic
    // prefix.
    if (rnd.percent(30)) return {"Ст" + n, "\xd1\xf2" + n};
    return {"ST" + n, "ST" + n};
}

// Codes: mostly none, sometimes a feature, some in Cyrillic.
Name pointCode(Random& rnd) {
    // Only values 0 to 2 of twenty give a code; the rest return an empty Name, which fillJob shows
    // as "-" and file generators write as an empty field.
    switch (rnd.below(20)) {
    case 0: return {"TREE", "TREE"};
    case 1: return {"КР", "\xca\xd0"};
    case 2: return {"FENCE", "FENCE"};
    default: return {};
    }
}

// Rows until the next station: 15 to 25.
long long stationGap(Random& rnd) { return (long long)rnd.between(15, 25); }

// The observations of one row of a job; a station carries only its height.
struct Observation {
    bool station = false;
    Name name, code;
    Angle hz{}, v{};
    uint64_t distMm = 0;       // slope distance
    uint64_t heightMm = 0;     // instrument height of a station, reflector height of a picket
    // A false flag makes fillJob leave the cell empty, and most file generators omit the field.
    bool hasHz = true, hasV = true, hasDist = true;
    bool rightFace = false;
};

// Draws the rows one after the other with stations at the gaps.
class JobRows {
public:
    explicit JobRows(uint64_t seed) : m_rnd(seed) {}

    // Every call advances m_serial, so stations use up serials and the picket names derived from
    // the serial skip those numbers.
    Observation next() {
        Observation o;
        ++m_serial;
        // m_untilStation starts at 0, so the first row of every job is a station.
        if (m_untilStation <= 0) {
            o.station = true;
            o.name = stationName(m_rnd, ++m_stations);
            o.heightMm = m_rnd.between(1300, 1700);
            m_untilStation = stationGap(m_rnd);
            // Each station resets the reflector height: 1600 mm in 70 percent of cases, otherwise
            // a drawn value.
            m_reflectorMm = m_rnd.percent(70) ? 1600 : m_rnd.between(1000, 2500);
            return o;
        }
        --m_untilStation;
        o.name = pointName(m_rnd, m_serial);
        o.code = pointCode(m_rnd);
        o.hz = randomAngle(m_rnd, 0, 360);
        o.v = randomAngle(m_rnd, 75, 105);
        o.distMm = m_rnd.between(1000, 900000);
        // A reflector change sticks for the following pickets until the next change or station.
        if (m_rnd.percent(10)) m_reflectorMm = m_rnd.between(1000, 2500);
        o.heightMm = m_reflectorMm;
        o.rightFace = m_rnd.percent(10);
        // Now and then an observation lacks a value.
        o.hasHz = !m_rnd.percent(1);
        o.hasV = !m_rnd.percent(1);
        o.hasDist = !m_rnd.percent(3);
        return o;
    }
    // Draws made through this reference move the stream that next() uses, so they change every
    // later row.
    Random& random() { return m_rnd; }

private:
    Random m_rnd;
    long long m_serial = 0;
    long long m_stations = 0;
    long long m_untilStation = 0;
    uint64_t m_reflectorMm = 1600;
};

// Text at 1-based columns from..to of a fixed-column record, left- or
// right-aligned and cut to the width.
void place(std::string& record, size_t from, size_t to, std::string_view text, bool right) {
    // Text is cut at the right and aligned inside columns from..to. For example, place(r, 1, 6,
    // "42", true) gives width 6 and at = 0 + 4, so "42" lands in columns 5 and 6.
    size_t width = to - from + 1;
    if (text.size() > width) text = text.substr(0, width);
    // Grows the record with spaces when it is shorter than `to`, so a caller may place past its
    // current end.
    if (record.size() < to) record.resize(to, ' ');
    size_t at = from - 1 + (right ? width - text.size() : 0);
    record.replace(at, text.size(), text);
}

// Opens the file in binary so CR LF and single CR line ends reach the disk unchanged.
bool writeBytes(const std::string& path, const std::string& bytes, std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) error = std::strerror(errno);
    // A close error is reported only when the write succeeded, so the first failure's errno text
    // is the one kept.
    if (std::fclose(f) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// These wrappers fix lineEnd, because the text pointer in JobFormat takes only two arguments and
// cannot use generateGsi8's defaults.
std::string gsiText(long long lines, uint64_t seed) { return generateGsi8(lines, seed); }
std::string gsiCrText(long long lines, uint64_t seed) { return generateGsi8(lines, seed, "\r"); }

// ".txt" and ".dat" files of several readers share the extension; the open
// filter (Leica 1, Sokkia 2, Nikon 3, Geodimeter 4, Topcon 5, Trimble 6,
// 3ТА5 7, coordinates 8) tells them apart.
const JobFormat kFormats[] = {
    {"gsi", ".gsi", 1, 0, gsiText, false},
    {"gsi-cr", ".gsi", 1, 0, gsiCrText, false},  // the same lines ended by CR alone
    {"gre", ".gre", 1, 2, nullptr, false},
    {"sdr", ".sdr", 2, 3, nullptr, false},
    {"rdf", ".rdf", 3, 4, nullptr, false},
    {"raw", ".raw", 3, 4, nullptr, false},
    {"idx", ".idx", 1, 0, generateIdx, false},
    {"gdt", ".gdt", 4, 0, generateGdt, false},
    {"rsv", ".rsv", 7, 0, generateRsv, false},
    {"coords", ".txt", 8, 0, generateCoordinates, true},
    {"3ta5", ".txt", 7, 0, generate3ta5, false},
    {"m5-txt", ".txt", 6, 5, nullptr, false},
    {"m5-dat", ".dat", 6, 5, nullptr, false},
    {"r4", ".txt", 6, 0, generateTrimbleR4, false},
    {"gts7", ".txt", 5, 6, nullptr, false},
    {"gts-raw", ".txt", 5, 0, generateGtsRaw, false},
    {"landxml", ".xml", openFilterIndex(OpenEntry::LandXml), saveFilterIndex(FormatId::LandXml), nullptr, false},
    {"rw5", ".rw5", openFilterIndex(OpenEntry::Rw5), 0, generateRw5, false},
};

}  // namespace

// Row 0 of the grid is the header, so observation r goes to row r.
void fillJob(Editor& ed, long long rows, uint64_t seed) {
    JobRows job(seed);
    TextGrid& g = ed.StringGrid;
    // Shrinks the grid to the header row first, then grows it to rows + 1.
    g.setRowCount(1);
    g.setRowCount(int(rows) + 1);
    for (int r = 1; r <= rows; ++r) {
        Observation o = job.next();
        std::string number = std::to_string(r);
        if (o.station) {
            // Stations put the instrument height in column 7 and "-" in column 6; pickets put the
            // reflector height in column 6 and "-" in column 7.
            g.setRow(r, {number, o.name.utf8, "", "", "", "", "-", metres(o.heightMm), kStation, "-"});
            continue;
        }
        std::string hz = o.hasHz ? dms(o.hz) : "";
        std::string v = o.hasV ? dms(o.v) : "";
        std::string dist = o.hasDist ? metres(o.distMm) : "";
        std::string code = o.code.utf8.empty() ? "-" : o.code.utf8;
        g.setRow(r, {number, o.name.utf8, o.rightFace ? kFaceRight : kFaceLeft, hz, v, dist,
                     metres(o.heightMm), "-", kPicket, code});
    }
    // A grid with no observations is left disabled.
    g.enabled = rows > 0;
    // These calls run after all rows are set, renumbering them and building the station index the
    // way a load leaves the editor.
    ed.ReducedView = false;
    ed.renumberRows(g);
    ed.Stations();
    ed.SetEnableButton();
}

std::span<const JobFormat> jobFormats() { return kFormats; }

// Linear search returning the first entry with that name, or null for an unknown name.
const JobFormat* findJobFormat(std::string_view name) {
    for (const auto& f : kFormats)
        if (f.name == name) return &f;
    return nullptr;
}

bool writeJob(const JobFormat& format, const std::string& path, long long observations,
              uint64_t seed, std::string& error) {
    // Formats with their own generator never go through the editor.
    if (format.text) return writeBytes(path, format.text(observations, seed), error);
    UnattendedUi ui;
    Editor ed(ui);
    fillJob(ed, observations, seed);
    ed.SaveFilterIndex = format.writer;
    ed.SaveFileName = path;
    // When the save fails, the editor's last message becomes the error; if it showed none, a fixed
    // text is used.
    if (ed.Save_EDITED()) return true;
    error = ui.lastMessage().empty() ? "the writer wrote nothing" : ui.lastMessage();
    return false;
}

// A database of every point (stations FIX, the rest MEAS) and one setup and
// slope block per station.
std::string generateIdx(long long observations, uint64_t seed) {
    std::string out =
        "HEADER\r\n\tVERSION \"2.0\";\r\nEND HEADER\r\n"
        "PROJECT\r\n\tNAME \"BENCH\";\r\n\tCREATION_DATE \"01-06-2021\";\r\nEND PROJECT\r\n"
        "DATABASE\r\n\tPOINTS(PointNo, PointID, East, North, Elevation, Code, Date, CLASS)\r\n";
    // Reserves about 120 bytes a row plus room for the header and footer, so the string is not
    // reallocated repeatedly on large jobs.
    out.reserve(size_t(observations) * 120 + 1024);
    // The same rows twice: once for the point list, once for the observations.
    JobRows points(seed);
    for (long long i = 1; i <= observations; ++i) {
        Observation o = points.next();
        Random& rnd = points.random();
        out += "\t\t" + digits(uint64_t(i)) + ",\t\"" + o.name.cp1251 + "\",\t";
        out += metres(1000000 + rnd.below(9000000)) + ",\t" + metres(2000000 + rnd.below(9000000)) + ",\t";
        // One point in twenty leaves its elevation field empty between the commas.
        if (!rnd.percent(5)) out += metres(100000 + rnd.below(100000));
        out += ",\t\"" + o.code.cp1251 + "\",\t01-06-2021,\t";
        out += o.station ? "FIX;\r\n" : "MEAS;\r\n";
    }
    out += "\tEND POINTS\r\n\tTHEMINFO(THEME)\r\n\t\t\"Topo\";\r\n\tEND THEMINFO\r\nEND DATABASE\r\n"
           "THEODOLITE\r\n\tCONFIGS(ConfigNo, Instrument)\r\n\t\t1,\t\"TCR705\";\r\n\tEND CONFIGS\r\n";
    JobRows rows(seed);
    // Tracks whether a SLOPE block is open. Each station closes the previous block, writes its
    // SETUP and opens a new block, so every target sits in exactly one block.
    bool inSlope = false;
    for (long long i = 1; i <= observations; ++i) {
        Observation o = rows.next();
        if (o.station) {
            if (inSlope) out += "\tEND SLOPE\r\n";
            out += "\tSETUP(StnNo)\r\n\t\tSTN_NO\t" + digits(uint64_t(i)) + "\r\n\t\tSTN_ID\t\"" +
                   o.name.cp1251 + "\"\r\n\t\tINST_H\t" + metres(o.heightMm) + "\r\n\tEND SETUP\r\n";
            out += "\tSLOPE(TgtNo, TgtID, CfgNo, Hz, Vz, SDist, RefHt, Date)\r\n";
            inSlope = true;
            continue;
        }
        if (!inSlope) {
            out += "\tSLOPE(TgtNo, TgtID, CfgNo, Hz, Vz, SDist, RefHt, Date)\r\n";
            inSlope = true;
        }
        out += "\t\t" + digits(uint64_t(i)) + ",\t\"" + o.name.cp1251 + "\",\t1,\t" +
               (o.hasHz ? dms(o.hz, 4) : "") + ",\t" + (o.hasV ? dms(o.v, 4) : "") + ",\t" +
               (o.hasDist ? metres(o.distMm) : "") + ",\t" + metres(o.heightMm) + ",\t01-06-2021;\r\n";
    }
    // With zero observations no block was opened, so only END THEODOLITE is written.
    if (inSlope) out += "\tEND SLOPE\r\n";
    out += "END THEODOLITE\r\n";
    return out;
}

//   2=ST1  3=1.500  5=101  6=1.600  7=45.3000  8=89.3000  9=50.000
std::string generateGdt(long long observations, uint64_t seed) {
    // The file starts with a "50=" line, and every value then goes on its own "key=value" line.
    std::string out = "50=BENCH\r\n";
    out.reserve(size_t(observations) * 60 + 64);
    JobRows rows(seed);
    for (long long i = 1; i <= observations; ++i) {
        Observation o = rows.next();
        if (o.station) {
            out += "2=" + o.name.cp1251 + "\r\n3=" + metres(o.heightMm) + "\r\n";
            continue;
        }
        // One picket in twenty uses key 62 instead of 5; this draw advances the shared stream.
        out += (rows.random().percent(5) ? "62=" : "5=") + o.name.cp1251 + "\r\n";
        out += "6=" + metres(o.heightMm) + "\r\n";
        // A missing value leaves out its whole line.
        if (o.hasHz) out += "7=" + dms(o.hz, 4) + "\r\n";
        if (o.hasV) out += "8=" + dms(o.v, 4) + "\r\n";
        if (o.hasDist) out += "9=" + metres(o.distMm) + "\r\n";
    }
    return out;
}

// Fixed columns: number 1-6, type 9-12, name 18-24, distance 40-48,
// horizontal angle 54-60, vertical angle 66-72, heights 78-85.
std::string generateRsv(long long observations, uint64_t seed) {
    std::string out, record;
    out.reserve(size_t(observations) * 87);
    JobRows rows(seed);
    for (long long i = 1; i <= observations; ++i) {
        Observation o = rows.next();
        Random& rnd = rows.random();
        // Each record starts as 85 spaces, the last column of the heights field.
        record.assign(85, ' ');
        // The row number is taken modulo a million so it fits the six columns.
        place(record, 1, 6, digits(uint64_t(i % 1000000)), true);
        place(record, 18, 24, o.name.cp1251, false);
        if (o.station) {
            place(record, 9, 12, "0010", false);
            place(record, 78, 85, metres(o.heightMm), true);
        } else if (rnd.percent(90)) {
            // Slope distance and reflector height.
            place(record, 9, 12, rnd.percent(80) ? "2010" : "2012", false);
            // Slope shots use type 2010 or 2012 and leave out any missing value; their height goes
            // in columns 79 to 84.
            if (o.hasDist) place(record, 40, 48, metres(o.distMm), true);
            if (o.hasHz) place(record, 54, 60, digits(dmsInteger(o.hz)), true);
            if (o.hasV) place(record, 66, 72, digits(dmsInteger(o.v)), true);
            place(record, 79, 84, metres(o.heightMm), true);
        } else {
            // Horizontal distance and height difference, zenith angle or from the horizon.
            bool horizon = rnd.percent(50);
            // This branch writes distance and both angles whatever the has-flags say. The horizon
            // variant replaces degrees with 0 to 9 and drops the tenth; the last field is a height
            // difference below 20 metres.
            place(record, 9, 12, horizon ? "2311" : "2210", false);
            place(record, 40, 48, metres(o.distMm), true);
            place(record, 54, 60, digits(dmsInteger(o.hz)), true);
            Angle v = o.v;
            if (horizon) v = {unsigned(rnd.below(10)), v.min, v.sec, 0};
            place(record, 66, 72, digits(dmsInteger(v)), true);
            place(record, 78, 84, metres(rnd.below(20000)), true);
        }
        while (!record.empty() && record.back() == ' ') record.pop_back();
        out += record;
        out += "\r\n";
    }
    return out;
}

//   101;2000.12;3000.34;150.5;KR      or      102  2010.00  3010.00  151.0
std::string generateCoordinates(long long points, uint64_t seed) {
    std::string out;
    out.reserve(size_t(points) * 40);
    // Uses a plain Random instead of JobRows, so the list has no stations and its names come from
    // the point serial alone.
    Random rnd(seed);
    for (long long i = 1; i <= points; ++i) {
        Name name = pointName(rnd, i);
        Name code = pointCode(rnd);
        std::string x = metres(2000000 + rnd.below(90000000));
        std::string y = metres(3000000 + rnd.below(90000000));
        // Three percent of points get no height: the blank-separated layout writes "-", the others
        // leave the field empty.
        std::string h = rnd.percent(3) ? "" : metres(100000 + rnd.below(100000));
        // Value 0 gives the blank layout, 1 commas, and 2 and 3 semicolons. The code is drawn for
        // every point but dropped by the blank layout.
        switch (rnd.below(4)) {
        case 0:  // blank-separated, without a code
            out += name.cp1251 + "  " + x + "  " + y + "  " + (h.empty() ? "-" : h);
            break;
        case 1:
            out += name.cp1251 + "," + x + "," + y + "," + h + "," + code.cp1251;
            break;
        default:
            out += name.cp1251 + ";" + x + ";" + y + ";" + h + ";" + code.cp1251;
            break;
        }
        out += "\r\n";
    }
    return out;
}

// 84-byte records, CR LF included: type 7-12, name 18-24, height 78-82;
// "2010" distance 40-49, angles 53-60 and 65-72; "2011" 40-48, 52-58, 65-70.
std::string generate3ta5(long long observations, uint64_t seed) {
    std::string out, record;
    out.reserve(size_t(observations) * 84);
    JobRows rows(seed);
    for (long long i = 1; i <= observations; ++i) {
        Observation o = rows.next();
        // 82 columns plus CR LF make every record 84 bytes; unlike RSV, trailing spaces are kept.
        record.assign(82, ' ');
        place(record, 18, 24, o.name.cp1251, false);
        if (o.station) {
            place(record, 9, 12, "0010", false);
            place(record, 78, 82, metres(o.heightMm), true);
        } else if (rows.random().percent(80)) {
            place(record, 9, 12, "2010", false);
            if (o.hasDist) place(record, 40, 49, metres(o.distMm), true);
            if (o.hasHz) place(record, 53, 60, digits(dmsInteger(o.hz)), true);
            if (o.hasV) place(record, 65, 72, digits(dmsInteger(o.v)), true);
            place(record, 78, 82, metres(o.heightMm), true);
        } else {
            place(record, 9, 12, "2011", false);
            place(record, 40, 48, metres(o.distMm), true);
            place(record, 52, 58, digits(dmsInteger(o.hz)), true);
            // Six digits: zenith angles below 100 degrees.
            Angle v = o.v;
            // Zenith angles run from 75 to 104 degrees, so 100 to 104 become 90 to 94. For
            // example, 103°12'30" is written as 931230, which fits the six columns that place
            // would otherwise cut from the right.
            if (v.deg >= 100) v.deg -= 10;
            place(record, 65, 70, digits(dmsInteger(v)), true);
        }
        out += record;
        out += "\r\n";
    }
    return out;
}

//   For R4|KR ST1|X 0.000 m|Y 0.000 m|Z 0.000 m|
//   For R4|TR|ih 1.500 m|
//   For R4|TR|th 1.600 m|
//   For R4|KR 101|HD 100.000 m|Hz 123.45300 DMS|h 10.000 m|
std::string generateTrimbleR4(long long observations, uint64_t seed) {
    std::string out;
    out.reserve(size_t(observations) * 60);
    JobRows rows(seed);
    // Starting at 0, and resetting to 0 after each station, forces a "th" line before the first
    // shot of every setup.
    uint64_t lastReflector = 0;
    for (long long i = 1; i <= observations; ++i) {
        Observation o = rows.next();
        Random& rnd = rows.random();
        if (o.station) {
            out += "For R4|KR " + o.name.cp1251 + "|X 0.000 m|Y 0.000 m|Z 0.000 m|\r\n";
            out += "For R4|TR|ih " + metres(o.heightMm) + " m|\r\n";
            lastReflector = 0;
            continue;
        }
        // A "th" line is written only when the reflector height changes from the previous shot.
        if (o.heightMm != lastReflector) out += "For R4|TR|th " + metres(o.heightMm) + " m|\r\n";
        lastReflector = o.heightMm;
        out += "For R4|KR " + o.name.cp1251 + "|HD " + metres(o.distMm) + " m|Hz " +
               (o.hasHz ? dms(o.hz) : "") + " DMS|";
        if (o.hasV) {
            out += "h ";
            if (rnd.percent(50)) out += '-';
            // The height is below a fifth of the distance, and half the time negative: 100000 mm
            // allows up to 20.000 m.
            out += metres(rnd.below(o.distMm / 5 + 1));
            out += " m|";
        }
        out += "\r\n";
    }
    return out;
}

//   *_+101_ R+00045678m0051234+1234530d,1.600_+102_ <0895959+0450000,1.450_00000
// One to three records a line; a tenth of them angles only.
std::string generateGtsRaw(long long observations, uint64_t seed) {
    std::string out;
    out.reserve(size_t(observations) * 45);
    Random rnd(seed);
    long long i = 0;
    while (i < observations) {
        out += "*";
        // Each line holds one to three records, capped by the observations still to write, so the
        // total is exactly `observations`.
        long long onLine = std::min<long long>(observations - i, (long long)rnd.between(1, 3));
        for (long long k = 0; k < onLine; ++k) {
            ++i;
            Name name = pointName(rnd, i);
            // Vertical angles here are 0 to 14 degrees, so dmsInteger stays at most 145959 and
            // fits seven padded digits, such as "0145959".
            Angle v = randomAngle(rnd, 0, 15);
            Angle hz = randomAngle(rnd, 0, 360);
            out += "_+";
            out += name.cp1251;
            out += "_ ";
            if (rnd.percent(10)) {
                out += '<';
                out += digits(dmsInteger(v), 7);
                out += '+';
                out += digits(dmsInteger(hz), 7);
            } else {
                out += "R+";
                // Distances are eight zero-padded millimetre digits followed by 'm'; the
                // angles-only records use '<' and have no distance.
                out += digits(rnd.between(1000, 900000), 8);
                out += 'm';
                out += digits(dmsInteger(v), 7);
                out += '+';
                out += digits(dmsInteger(hz), 7);
                out += 'd';
            }
            out += ',';
            out += metres(rnd.percent(70) ? 1600 : rnd.between(1000, 2500));
        }
        // Every line ends with the "_00000" trailer; zero observations give an empty string.
        out += "_00000\r\n";
    }
    return out;
}

// RW5 records: OC and LS for each station, SS (FR on face right) for the
// rest; a missing value leaves its field out.
std::string generateRw5(long long observations, uint64_t seed) {
    std::string out = "JB,NMBENCH,DT06-11-2024,TM12:00:00\r\nMO,AD0,UN1,SF1.00000000,EC0,EO0.0,AU0\r\n";
    out.reserve(size_t(observations) * 64 + 128);
    JobRows job(seed);
    // Holds the last station's name, which every following shot writes as its occupied point.
    std::string station;
    for (long long i = 0; i < observations; ++i) {
        Observation o = job.next();
        if (o.station) {
            station = o.name.cp1251;
            out += "OC,OP" + station + "\r\nLS,HI" + metres(o.heightMm) + "\r\n";
            continue;
        }
        // An LS line with the reflector height comes before every shot, not only when the height
        // changes.
        out += "LS,HR" + metres(o.heightMm) + "\r\n";
        out += o.rightFace ? "FR,OP" : "SS,OP";
        out += station + ",FP" + o.name.cp1251;
        if (o.hasHz) out += ",AR" + dms(o.hz, 4);
        if (o.hasV) out += ",ZE" + dms(o.v, 4);
        if (o.hasDist) out += ",SD" + metres(o.distMm);
        // The code field is always written, empty after "--" when the point has no code.
        out += ",--" + o.code.cp1251 + "\r\n";
    }
    return out;
}

}  // namespace ostrel::bench
