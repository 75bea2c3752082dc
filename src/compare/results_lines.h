#pragma once
// Reading a results file back: splitting it into lines and telling header lines,
// pair lines and lines to skip apart.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include "compare/results_file.h"

namespace tavrin {

// Splits the bytes of a results file into lines by the rule of the program's line
// reader (read_a_line): a line ends at CR, NUL or LF, or at the end of the data; an LF
// straight after a CR or NUL belongs to that line end. The whole file is held in
// memory, as results files are read at database speed.
class ResultsLineReader {
public:
    explicit ResultsLineReader(QByteArray data) : data_(std::move(data)) {}
    // False at the end of the data; otherwise `line` views the next line (valid while
    // the reader lives).
    bool next(QByteArrayView& line);

private:
    QByteArray data_;
    qsizetype pos_ = 0;
};

struct ResultsLine {
    enum class Kind {
        Skip,       // empty, or contains "Can't"
        Header,     // "$ ..." sets the block
        Pair,       // first,second,score
        Malformed,  // fewer than three fields, or a score that is not a finite number
    };
    Kind kind = Kind::Skip;
    ResultsBlock block = ResultsBlock::None;  // for a header
    QString first;                            // for a pair
    QString second;
    double score = 0;
};

ResultsLine classify_results_line(QByteArrayView line);

// A score text as a number in the C locale (blanks around it allowed); false when it
// is not a finite number.
bool parse_score(QByteArrayView text, double& score);

}  // namespace tavrin
