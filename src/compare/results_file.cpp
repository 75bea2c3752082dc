/*
 * Writes results files. Header and pair lines collect in a buffer that goes to the file's
 * descriptor each time it reaches 64 KiB, and again on close. The first write failure is kept with
 * the system's reason. After it, every later buffer is dropped unwritten, and close reports false.
 * Scores are formatted with to_chars, which does not depend on the locale.
 */
#include "compare/results_file.h"

#include <charconv>
#include "shared/helpers/write_all.h"

namespace tavrin {

namespace {
constexpr qsizetype kFlushSize = 1 << 16;

std::string format_general(double value, int precision) {
    char buf[64];
    // In general format, trailing zeros are dropped. For example, 0.1f widened to double is
    // 0.100000001490116…, which at 7 significant digits is written "0.1".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return std::string(buf, res.ptr);
}
}  // namespace

QByteArray results_header(ResultsBlock block) {
    switch (block) {
    case ResultsBlock::PendingPending: return QByteArrayLiteral("$ pending pending");
    case ResultsBlock::LibraryPending: return QByteArrayLiteral("$ library pending");
    case ResultsBlock::PendingLibrary:
    case ResultsBlock::None: break;
    }
    // PendingLibrary and None both get this header, as the intake reads lines before any header as
    // pending-library.
    return QByteArrayLiteral("$ pending library");
}

QString results_file_name(const QString& aspect, const QString& side, const QString& letter) {
    return aspect + side + letter + QStringLiteral("_results.txt");
}

std::string format_single_score(float score) { return format_general(double(score), 7); }
std::string format_double_score(double score) { return format_general(score, 15); }

ResultsFileWriter::ResultsFileWriter(const QString& path) : file_(path) {
    // The file is appended to, never truncated. A failed open sets failed_, so flush_buffer never
    // writes and close returns false.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) failed_ = true;
}

ResultsFileWriter::~ResultsFileWriter() { close(); }

void ResultsFileWriter::write_header(ResultsBlock block) {
    buffer_ += results_header(block);
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) flush_buffer();
}

void ResultsFileWriter::write_pair(const QString& first, const QString& second, const std::string& score_text) {
    buffer_ += first.toUtf8();
    buffer_ += ',';
    buffer_ += second.toUtf8();
    buffer_ += ',';
    buffer_.append(score_text.data(), qsizetype(score_text.size()));
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) flush_buffer();
}

void ResultsFileWriter::flush_buffer() {
    // Straight to the file's descriptor: QFile stops at a short write without a
    // reason, and after a failure nothing more goes to the file.
    if (!buffer_.isEmpty() && file_.isOpen() && !failed_) {
        if (const int error = write_all(file_.handle(), buffer_.constData(), size_t(buffer_.size()))) {
            failed_ = true;
            reason_ = QString::fromLocal8Bit(system_reason(error).c_str());
        }
    }
    buffer_.clear();
}

bool ResultsFileWriter::close() {
    flush_buffer();
    if (file_.isOpen()) {
        if (!file_.flush()) failed_ = true;
        file_.close();
    }
    return !failed_;
}

}  // namespace tavrin
