#pragma once
// Reading a results file back: telling header lines, pair lines and lines to skip
// apart. The file is split into lines by read_a_line.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include "compare/results_file.h"

namespace tavrin {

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

// Why a pair line naming this cell could not be read back as it was written (a
// comma, a line break, a leading "$", "Can't", characters that were not UTF-8 in the
// database); empty when the name is carried whole.
QString why_results_cannot_carry(const QString& cell);

// A score text as a number in the C locale (blanks around it allowed); false when it
// is not a finite number.
bool parse_score(QByteArrayView text, double& score);

}  // namespace tavrin
