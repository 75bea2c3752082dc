/*
 * Turns a binary PGM file into a GrayImage. read_pgm loads the whole file and hands the bytes to
 * parse_pgm, which reads width, height and maxval through header_number, checks them, steps over
 * the single separator byte and copies one byte per pixel into floats without rescaling them.
 * Every failure returns false with a message in `error`, and read_pgm appends the path to parse
 * errors.
 */
#include "gray_image.h"

#include <cctype>
#include "shared/helpers/whole_file.h"

namespace tavrin::makekeys {

namespace {

// Next whitespace-separated header number; '#' comments run to the line end.
bool header_number(const std::string& s, size_t& at, long& value) {
    // Skipping whitespace and '#' comments alternates until neither applies, so "  # note\n 640"
    // leaves `at` on the '6'.
    for (;;) {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
        if (at < s.size() && s[at] == '#') {
            while (at < s.size() && s[at] != '\n' && s[at] != '\r') ++at;
            continue;
        }
        break;
    }
    if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return false;
    value = 0;
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
        value = value * 10 + (s[at] - '0');
        // The cap keeps a long digit run from overflowing `long` and bounds every header number,
        // so "100001" fails while "100000" passes.
        if (value > 100000) return false;
        ++at;
    }
    return true;
}

}  // namespace

bool parse_pgm(const std::string& s, GrayImage& out, std::string& error) {
    if (s.size() < 2 || s[0] != 'P' || s[1] != '5') {
        error = "not a binary PGM image";
        return false;
    }
    size_t at = 2;
    long w = 0, h = 0, maxval = 0;
    if (!header_number(s, at, w) || !header_number(s, at, h) || !header_number(s, at, maxval)) {
        error = "bad PGM header";
        return false;
    }
    // A maxval above 255 would mean two-byte samples, which the one-byte-per-pixel copy below
    // cannot read.
    if (w <= 0 || h <= 0 || maxval <= 0 || maxval > 255) {
        error = "unsupported PGM size or depth";
        return false;
    }
    // Exactly one whitespace byte separates the header from the samples.
    if (at >= s.size() || !std::isspace(static_cast<unsigned char>(s[at]))) {
        error = "bad PGM header";
        return false;
    }
    ++at;
    // Width and height are each at most 100000 here, held there by header_number.
    const size_t n = size_t(w) * size_t(h);
    // `at` is at most s.size() after the increment, so the subtraction cannot wrap; bytes beyond
    // the n samples are ignored.
    if (s.size() - at < n) {
        error = "PGM image shorter than its header announces";
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.pixels.resize(n);
    // The unsigned char cast turns bytes 128..255 into 128..255 rather than negative values.
    for (size_t i = 0; i < n; ++i) out.pixels[i] = float(static_cast<unsigned char>(s[at + i]));
    return true;
}

bool read_pgm(const std::string& path, GrayImage& out, std::string& error) {
    std::string reason;
    const std::optional<std::string> bytes = read_whole_file(path, reason);
    if (!bytes) {
        error = "cannot open " + path + ": " + reason;
        return false;
    }
    if (!parse_pgm(*bytes, out, error)) {
        error += " (" + path + ")";
        return false;
    }
    return true;
}

}  // namespace tavrin::makekeys
