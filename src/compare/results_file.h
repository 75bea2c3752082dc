#pragma once
// Results files: the pair scores of one aspect, side and algorithm letter, written by
// the comparison drivers (and the outside comparison program) and read by the intake.
// Every line ends with CR LF; numbers are written in the C locale.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace tavrin {

// The block a pair line belongs to: which set each of its two cells comes from.
// Before the first header no block is set; the intake treats such lines as
// pending-library.
enum class ResultsBlock { None, PendingPending, PendingLibrary, LibraryPending };

// "$ pending pending", "$ pending library", "$ library pending".
QByteArray results_header(ResultsBlock block);

// <aspect><side><letter>_results.txt, without a folder.
QString results_file_name(const QString& aspect, const QString& side, const QString& letter);

// Score text of a pair line: up to 7 significant digits for a Single, 15 for a
// Double, trailing zeros dropped, "." as decimal point.
std::string format_single_score(float score);
std::string format_double_score(double score);

// Appends header and pair lines to one results file. The file is opened on
// construction and closed by close() or the destructor.
class ResultsFileWriter {
public:
    explicit ResultsFileWriter(const QString& path);
    ResultsFileWriter(const ResultsFileWriter&) = delete;
    ResultsFileWriter& operator=(const ResultsFileWriter&) = delete;
    ~ResultsFileWriter();

    bool is_open() const { return file_.isOpen(); }
    // Why opening or writing failed: the system's reason (a full disk included).
    QString error_text() const { return reason_.isEmpty() ? file_.errorString() : reason_; }

    void write_header(ResultsBlock block);
    void write_pair(const QString& first, const QString& second, const std::string& score_text);
    void write_pair(const QString& first, const QString& second, float score) {
        write_pair(first, second, format_single_score(score));
    }
    void write_pair(const QString& first, const QString& second, double score) {
        write_pair(first, second, format_double_score(score));
    }
    // Writes what is buffered and closes the file; false when a write failed.
    bool close();

private:
    void flush_buffer();

    QFile file_;
    QByteArray buffer_;
    bool failed_ = false;
    QString reason_;
};

}  // namespace tavrin
