// The body-model file reader: sections, continuation lines, comments and remarks, the
// bounds of every table, and the messages for bad files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include "workbench/body_model_file.h"
#include "support/source_tree.h"

namespace tavrin {
namespace {

// The sample model under data/sample; SampleModelReads expects 8 sections, 26 profile rows and 8
// special points from it.
const std::string kSample =
    testing::source_tree_file("data/sample/quadruped_body_model.txt").string();

// A small complete file, LF line ends.
const char* kPlain =
    "1\n"
    "10 90 -60 60\n"
    "5 95 10 150\n"
    "3 3\n"
    "0, 1, 2, 3\n"
    "50, 4, 5, 6\n"
    "100, 7, 8, 9\n"
    "4 25 75\n"
    "3 50\n"
    "2\n"
    "2\n"
    "ignored\n"
    "2 15\n"
    "-30\n"
    "30\n"
    "1.5 0.5\n"
    "2\n"
    "\"snout\"\n"
    "100 0 1\n"
    "\"left eye\"\n"
    "93 0.25 0.25\n";

// Holds the records the model fills. state and points are zeroed whole so that anything a file
// does not reach reads as zero, which MissingSectionsLeaveEarlierValues relies on for
// station_count, special_count and params[5].
struct Window {
    ModelState state{};
    ExtractRegion region;
    double params[71] = {};
    std::array<std::string, 12> names;
    KnownPoints points{};
    Window() {
        std::memset(&state, 0, sizeof state);
        std::memset(&points, 0, sizeof points);
    }
    // Gathers the window's records for apply_body_model; the tests read what it wrote back from
    // the Window's own members.
    BodyModelTargets targets() { return {state, region, params, names, points}; }
};

// A parse failure is reported with the parser's message, but r.file is still returned so the test
// goes on.
BodyModelFile parse_ok(const std::string& text) {
    const auto r = parse_body_model(text, "model.txt");
    EXPECT_TRUE(r.ok) << r.error;
    return r.file;
}

TEST(BodyModelFile, ReadsEverySectionIntoTheRecords) {
    Window w;
    auto t = w.targets();
    apply_body_model(parse_ok(kPlain), t);
    EXPECT_DOUBLE_EQ(w.region.y0, 10);
    // Angles in the file are degrees and are stored in radians: the fourth number, 60, becomes 60
    // pi / 180.
    EXPECT_DOUBLE_EQ(w.region.theta1, 60 * 3.14159265358979 / 180);
    EXPECT_EQ(w.state.profile_rows, 3);
    EXPECT_EQ(w.state.profile_cols, 3);
    EXPECT_DOUBLE_EQ(w.state.profile[1].position, 50);
    EXPECT_DOUBLE_EQ(w.state.profile[1].values[2], 6);
    EXPECT_DOUBLE_EQ(w.state.y_first, 0);
    EXPECT_DOUBLE_EQ(w.state.y_last, 100);
    // "4 25 75": y_first, 25 %, 75 %, y_last in the even elements
    EXPECT_EQ(w.state.stations[0].station_count, 4);
    const double want[4] = {0, 25, 75, 100};
    // The ends are the profile's first and last positions, 0 and 100; with that span the
    // percentages 25 and 75 land on 25 and 75.
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(w.state.stations[0].station_y[2 * i], want[i]);
    EXPECT_DOUBLE_EQ(w.state.stations[1].station_y[2], 50);
    EXPECT_EQ(w.state.stations[3].station_count, 2);
    EXPECT_EQ(w.state.value_count, 2);
    EXPECT_DOUBLE_EQ(w.state.value_angle, 15 * 3.14159265358979 / 180);
    EXPECT_DOUBLE_EQ(w.state.value_entries[1].value[0], 30);
    // section 7: N1 - 1 = 2 numbers at N0 + 6 = 10, 11; then element 5 := 1
    EXPECT_DOUBLE_EQ(w.params[10], 1.5);
    EXPECT_DOUBLE_EQ(w.params[11], 0.5);
    EXPECT_DOUBLE_EQ(w.params[5], 1.0);
    EXPECT_EQ(w.state.special_count, 2);
    // Names are stored with their quotes; special_point_label gives the text between them.
    EXPECT_EQ(w.names[1], "\"left eye\"");
    EXPECT_EQ(special_point_label(w.names[1]), "left eye");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.state.special_names[0])), "\"snout\"");
    EXPECT_DOUBLE_EQ(w.state.special_theta[1], 0.25);
    // The third number of each special line is a weight stored times 1000: 1 gives 1000, 0.25
    // gives 250.
    EXPECT_EQ(w.points.weight[0], 1000);
    EXPECT_EQ(w.points.weight[1], 250);
}

TEST(BodyModelFile, CommentsBlankLinesAndRemarksReadTheSame) {
    std::string text = kPlain;
    // Lines starting with @, blank lines and lines holding only a bracketed remark are skipped,
    // and remarks inside a header line are removed before its numbers are read.
    text.insert(0, "@ a comment\n\n[only a remark]\n");
    const size_t profile = text.find("3 3\n");
    text.replace(profile, 4, "@ profile\n\n3 3 [rows, columns]\n");
    const size_t stations = text.find("4 25 75\n");
    text.replace(stations, 8, "4 [bend] 25 75 [percent]\n");
    const BodyModelFile a = parse_ok(kPlain), b = parse_ok(text);
    EXPECT_EQ(b.sections, 8);
    EXPECT_EQ(a.stations[0].y, b.stations[0].y);
    EXPECT_EQ(a.rows.size(), b.rows.size());
    EXPECT_EQ(a.specials.size(), b.specials.size());
}

TEST(BodyModelFile, LineEndsOfEveryKind) {
    std::string crlf, nul;
    for (const char* p = kPlain; *p; ++p) {
        if (*p == '\n') {
            crlf += "\r\n";
            // A char-pointer literal would stop at its NUL, so the NUL is added as a one-character
            // string; each line then ends NUL, LF.
            nul += std::string(1, '\0') + "\n";
        } else {
            crlf += *p, nul += *p;
        }
    }
    std::string no_final = kPlain;
    no_final.pop_back();
    // CRLF ends, a NUL before each LF, and a file without its final line end must all read the
    // same eight sections.
    for (const std::string& text : {crlf, nul, no_final}) {
        const BodyModelFile f = parse_ok(text);
        EXPECT_EQ(f.sections, 8);
        ASSERT_EQ(f.specials.size(), 2u);
        EXPECT_EQ(f.specials[1].name, "\"left eye\"");
    }
}

TEST(BodyModelFile, MissingSectionsLeaveEarlierValues) {
    Window w;
    // Set before parsing to see which fields a short file leaves alone.
    w.state.profile[5].position = 42;     // beyond the file's rows
    w.state.stations[0].station_y[1] = 7;  // odd elements belong to the library
    w.state.stations[0].library_area[0] = 9;
    w.params[30] = 3;
    auto t = w.targets();
    // Four sections only: no stations, values, section 7 or special points.
    apply_body_model(parse_ok("1\n10 90 -60 60\n5 95 10 150\n3 3\n0, 1, 2, 3\n50, 4, 5, 6\n100, 7, 8, 9\n"), t);
    EXPECT_EQ(w.state.profile_rows, 3);
    EXPECT_DOUBLE_EQ(w.state.profile[5].position, 42);
    EXPECT_EQ(w.state.stations[0].station_count, 0);
    // Element 5 is set to 1 only by section 7, so without it the zero from Window stays.
    EXPECT_DOUBLE_EQ(w.params[5], 0.0);
    EXPECT_DOUBLE_EQ(w.params[30], 3);
    EXPECT_EQ(w.state.special_count, 0);

    // The full file then writes the stations, yet the odd station_y elements and library_area keep
    // the values set above.
    apply_body_model(parse_ok(kPlain), t);
    EXPECT_DOUBLE_EQ(w.state.stations[0].station_y[1], 7);
    EXPECT_EQ(w.state.stations[0].library_area[0], 9);
}

TEST(BodyModelFile, HeaderLinesAfterTheEighthSectionAreIgnored) {
    // Once eight sections are read, further lines are not parsed, even ones that would be
    // malformed.
    const BodyModelFile f = parse_ok(std::string(kPlain) + "7 7 7\nanything at all\n");
    EXPECT_EQ(f.sections, 8);
}

TEST(BodyModelFile, SampleModelReads) {
    const auto r = read_body_model_file(kSample);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.file.sections, 8);
    EXPECT_EQ(r.file.profile_rows, 26);
    EXPECT_EQ(r.file.specials.size(), 8u);
    EXPECT_EQ(special_point_label(r.file.specials[0].name), "vent");
    EXPECT_EQ(special_point_label(r.file.specials[6].name), "left eye");
}

// line is the 1-based line the message must name, and words a text it must contain.
struct BadCase {
    const char* name;
    std::string text;
    int line;
    const char* words;
};

std::string with(std::string text, const std::string& from, const std::string& to) {
    // Replaces the first occurrence of from; from must occur in text, since a failed find gives
    // npos and replace then throws.
    return text.replace(text.find(from), from.size(), to);
}

TEST(BodyModelFile, BadFilesNameTheLineAndTheProblem) {
    const BadCase cases[] = {
        {"rows over 100", with(kPlain, "3 3\n", "101 3\n"), 4, "profile rows is 101"},
        {"columns over 8", with(kPlain, "3 3\n", "3 9\n"), 4, "profile columns is 9"},
        {"station count over 16", with(kPlain, "4 25 75\n", "17 25 75\n"), 8, "from 2 to 16"},
        {"too few percentages", with(kPlain, "4 25 75\n", "4 25\n"), 8, "needs 3 items"},
        {"unmatched bracket", with(kPlain, "10 90 -60 60\n", "10 90 -60 60 [open\n"), 2, "no matching"},
        {"malformed number", with(kPlain, "50, 4, 5, 6\n", "50, 4, 5.5.5, 6\n"), 6, "\"5.5.5\" is not a number"},
        {"short profile row", with(kPlain, "50, 4, 5, 6\n", "50, 4\n"), 6, "needs 4 comma-separated"},
        {"too many values", with(kPlain, "2 15\n", "101 15\n"), 13, "value entries is 101"},
        {"nine special points", with(kPlain, "2\n\"snout\"", "9\n\"snout\""), 17, "special points is 9"},
        {"long name", with(kPlain, "\"snout\"", std::string(81, 'x')), 18, "longer than 80"},
        {"special without weight", with(kPlain, "100 0 1\n", "100 0\n"), 19, "needs 3 items"},
        {"ends inside profile", "1\n10 90 -60 60\n5 95 10 150\n3 3\n0, 1, 2, 3\n", 5, "ends inside section 4"},
        {"ends inside specials", std::string(kPlain).substr(0, std::string(kPlain).size() - 13), 20,
         "ends inside section 8"},
    };
    for (const auto& c : cases) {
        const auto r = parse_body_model(c.text, "model.txt");
        EXPECT_FALSE(r.ok) << c.name;
        // Each message names the file in double quotes, then "line N:", then the problem.
        EXPECT_NE(r.error.find("\"model.txt\""), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find("line " + std::to_string(c.line) + ":"), std::string::npos) << c.name << ": " << r.error;
        EXPECT_NE(r.error.find(c.words), std::string::npos) << c.name << ": " << r.error;
    }
}

TEST(BodyModelFile, MissingFileOrFolderIsReported) {
    const auto r = read_body_model_file("/nonexistent/folder/model.txt");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nonexistent/folder/model.txt"), std::string::npos);
    // A folder under the model's name: a message, not an exception.
    const std::string folder = std::filesystem::temp_directory_path().string();
    const auto f = read_body_model_file(folder);
    EXPECT_FALSE(f.ok);
    EXPECT_NE(f.error.find(folder + "\" cannot be opened: it is a folder"), std::string::npos) << f.error;
}

TEST(BodyModelFile, RemoveSquareBrackets) {
    struct Case {
        std::string in, out;
        bool ok;
    } cases[] = {
        {"12 [rows] 3 [cols]", "12  3 ", true},
        {"[all]", "", true},
        {"a [x [y] b] c", "a  b] c", true},
        {"a] b [c]", "a] b ", true},
        {"open [never closed", "open [never closed", false},
    };
    for (auto c : cases) {
        std::string s = c.in;
        // Each [ is cut up to the first ] after it, so nesting is not counted and a stray ] stays;
        // an unclosed [ returns false and leaves the string as it was.
        EXPECT_EQ(remove_sq_brackets(s), c.ok) << c.in;
        EXPECT_EQ(s, c.out) << c.in;
    }
}

}  // namespace
}  // namespace tavrin
