/*
 * Tests the results-file pieces: the file name built from aspect, side and algorithm letter, the
 * text of a score, the writer that appends header and pair lines, and the classifier that sorts a
 * read-back line into skip, header, pair or malformed. Score text is checked as a round trip, so
 * what the writer produces must parse back to the value it was given.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <QTemporaryDir>
#include "compare/results_file.h"
#include "compare/results_lines.h"

using namespace tavrin;

namespace {

QByteArray file_bytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

}  // namespace

TEST(ResultsFile, NameRunsAspectSideLetterTogether) {
    EXPECT_EQ(results_file_name("Head", "L", "x"), QString("HeadLx_results.txt"));
    EXPECT_EQ(results_file_name("LegCode", "M", "h"), QString("LegCodeMh_results.txt"));
}

TEST(ResultsFile, ScoreTextInCLocale) {
    // The single-precision cases match seven significant digits (1/3 gives 0.3333333, 123456789
    // gives 1.234568e+08) and the double cases fifteen. That is why the read-back tolerance below
    // is relative: 1e-6 of the value for a float and 1e-14 for a double. For 0 the tolerance is
    // zero, so "0" must parse exactly.
    struct Case {
        double value;
        bool single;
        const char* text;
    } cases[] = {
        {0.125, true, "0.125"},       {4, true, "4"},          {1.0 / 3, true, "0.3333333"},
        {-0.5, true, "-0.5"},         {0.1, false, "0.1"},     {1.0 / 3, false, "0.333333333333333"},
        {0.999647, false, "0.999647"}, {0, true, "0"},         {123456789.0, true, "1.234568e+08"},
    };
    for (const Case& c : cases) {
        std::string got = c.single ? format_single_score(float(c.value)) : format_double_score(c.value);
        EXPECT_EQ(got, c.text) << c.value;
        // The intake reads back what the writer wrote.
        double back = 0;
        ASSERT_TRUE(parse_score(QByteArrayView(got.data(), qsizetype(got.size())), back));
        EXPECT_NEAR(back, c.value, std::abs(c.value) * (c.single ? 1e-6 : 1e-14)) << got;
    }
}

TEST(ResultsFile, WriterAppendsHeaderAndPairLinesWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.filePath("HeadMx_results.txt");
    {
        ResultsFileWriter w(path);
        ASSERT_TRUE(w.is_open());
        // Each header line is "$ " followed by the two roles of its block, and each pair line
        // joins first name, second name and score with commas. Every line ends in CR LF.
        w.write_header(ResultsBlock::PendingPending);
        w.write_pair("A_HD", "B_HD", 0.25f);
        w.write_header(ResultsBlock::PendingLibrary);
        w.write_pair("A_HD", "L_HD", 0.1);
        EXPECT_TRUE(w.close());
    }
    {
        ResultsFileWriter w(path);  // a second writer appends
        // This writer is never closed explicitly, so the expected bytes also show that leaving the
        // scope still writes its header.
        w.write_header(ResultsBlock::LibraryPending);
    }
    EXPECT_EQ(file_bytes(path), QByteArray("$ pending pending\r\nA_HD,B_HD,0.25\r\n$ pending library\r\n"
                                           "A_HD,L_HD,0.1\r\n$ library pending\r\n"));
}

TEST(ResultsLines, ClassifiesEveryKindOfLine) {
    using K = ResultsLine::Kind;
    // A line holding "Can't" anywhere is skipped, even when the rest would parse as a pair. A line
    // starting with "$" is always a header, and any header whose words are not an exact known pair
    // of roles, separated by single blanks, falls back to the pending-library block. A pair needs
    // three comma fields, a non-empty first name and a finite number; fields after the score are
    // ignored.
    struct Case {
        const char* line;
        K kind;
        ResultsBlock block;
    } cases[] = {
        {"", K::Skip, ResultsBlock::None},
        {"Can't open oldlib/X_HD", K::Skip, ResultsBlock::None},
        {"A,B,0.5 Can't", K::Skip, ResultsBlock::None},
        {"$ pending pending", K::Header, ResultsBlock::PendingPending},
        {"$ pending library", K::Header, ResultsBlock::PendingLibrary},
        {"$ library pending", K::Header, ResultsBlock::LibraryPending},
        {"$ library", K::Header, ResultsBlock::LibraryPending},
        {"$ pending", K::Header, ResultsBlock::PendingLibrary},
        {"$", K::Header, ResultsBlock::PendingLibrary},
        {"$ Pending pending", K::Header, ResultsBlock::PendingLibrary},  // words compared exactly
        {"$  pending pending", K::Header, ResultsBlock::PendingLibrary}, // single blanks only
        {"A_HD,B_HD,0.25", K::Pair, ResultsBlock::None},
        {"A_HD,B_HD,-1.5e-3", K::Pair, ResultsBlock::None},
        {"A_HD,B_HD,0.25,extra", K::Pair, ResultsBlock::None},
        {"A_HD,B_HD", K::Malformed, ResultsBlock::None},
        {"A_HD,B_HD,", K::Malformed, ResultsBlock::None},
        {"A_HD,B_HD,abc", K::Malformed, ResultsBlock::None},
        {"A_HD,B_HD,nan", K::Malformed, ResultsBlock::None},
        {"A_HD,B_HD,inf", K::Malformed, ResultsBlock::None},
        {",B_HD,0.2", K::Malformed, ResultsBlock::None},
    };
    for (const Case& c : cases) {
        ResultsLine r = classify_results_line(QByteArrayView(c.line));
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.line;
        if (c.kind == K::Header) {
            EXPECT_EQ(int(r.block), int(c.block)) << c.line;
        }
    }
    // The pair keeps both names as written and the score as a double.
    ResultsLine pair = classify_results_line(QByteArrayView("A_HD,B_HD,0.25"));
    EXPECT_EQ(pair.first, QString("A_HD"));
    EXPECT_EQ(pair.second, QString("B_HD"));
    EXPECT_EQ(pair.score, 0.25);
}
