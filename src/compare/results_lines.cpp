/*
 * Sorts one line of a results file into a header, a pair, a malformed line or one to skip, and
 * parses score text. why_results_cannot_carry names, for a cell name, which feature would keep a
 * pair line naming it from reading back as written, following the rules of classify_results_line.
 */
#include "compare/results_lines.h"

#include <charconv>
#include <cmath>

namespace tavrin {

bool parse_score(QByteArrayView text, double& score) {
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    // One leading plus is stripped here because from_chars rejects it; blanks and tabs around the
    // number were trimmed first.
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    double v = 0;
    auto res = std::from_chars(b, e, v, std::chars_format::general);
    // The whole text must be consumed, so "1.5x" fails. Text such as "inf" or "nan", which
    // from_chars accepts, is refused by isfinite.
    if (res.ec != std::errc() || res.ptr != e || !std::isfinite(v)) return false;
    score = v;
    return true;
}

QString why_results_cannot_carry(const QString& cell) {
    if (cell.isEmpty()) return QStringLiteral("an empty name");
    if (cell.contains(u',')) return QStringLiteral("a comma in the name");
    if (cell.contains(u'\r') || cell.contains(u'\n')) return QStringLiteral("a line break in the name");
    // The database's text was not UTF-8: the name read back is not the name stored.
    if (cell.contains(QChar::ReplacementCharacter)) return QStringLiteral("bytes in the name that are not UTF-8");
    if (cell.startsWith(u'$')) return QStringLiteral("a name beginning with \"$\"");
    if (cell.contains(QLatin1String("Can't"))) return QStringLiteral("\"Can't\" in the name");
    return {};
}

ResultsLine classify_results_line(QByteArrayView line) {
    ResultsLine out;
    // "Can't" anywhere in the line skips it, so a cell name containing it never reaches the pair
    // branch.
    if (line.isEmpty() || line.contains(QByteArrayView("Can't"))) return out;

    if (line.front() == '$') {
        // Words split at single blanks, as the header writer puts them.
        QByteArrayView word2, word3;
        qsizetype b1 = line.indexOf(' ');
        if (b1 >= 0) {
            qsizetype b2 = line.indexOf(' ', b1 + 1);
            word2 = line.sliced(b1 + 1, (b2 < 0 ? line.size() : b2) - b1 - 1);
            if (b2 >= 0) {
                qsizetype b3 = line.indexOf(' ', b2 + 1);
                word3 = line.sliced(b2 + 1, (b3 < 0 ? line.size() : b3) - b2 - 1);
            }
        }
        out.kind = ResultsLine::Kind::Header;
        // "$ pending pending" gives PendingPending and "$ library pending" gives LibraryPending.
        // Any other header, such as "$ pending library" or a bare "$", gives PendingLibrary.
        if (word2 == QByteArrayView("pending") && word3 == QByteArrayView("pending"))
            out.block = ResultsBlock::PendingPending;
        else if (word2 == QByteArrayView("library"))
            out.block = ResultsBlock::LibraryPending;
        else
            out.block = ResultsBlock::PendingLibrary;
        return out;
    }

    qsizetype c1 = line.indexOf(',');
    qsizetype c2 = c1 < 0 ? -1 : line.indexOf(',', c1 + 1);
    if (c2 < 0) {
        out.kind = ResultsLine::Kind::Malformed;
        return out;
    }
    qsizetype c3 = line.indexOf(',', c2 + 1);  // further fields are ignored
    QByteArrayView score_text = line.sliced(c2 + 1, (c3 < 0 ? line.size() : c3) - c2 - 1);
    // ",b,1" and "a,,1" are malformed because a name is empty. "a,b,1,x" is a pair scoring 1,
    // since the fourth field is dropped.
    if (!parse_score(score_text, out.score) || c1 == 0 || c2 == c1 + 1) {
        out.kind = ResultsLine::Kind::Malformed;
        return out;
    }
    out.kind = ResultsLine::Kind::Pair;
    out.first = QString::fromUtf8(line.first(c1));
    out.second = QString::fromUtf8(line.sliced(c1 + 1, c2 - c1 - 1));
    return out;
}

}  // namespace tavrin
