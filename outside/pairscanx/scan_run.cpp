/*
 * Runs one scan job: the seven arguments, the pending and library lists, the settings, then the
 * comparisons and one append to the results file. All pending prints are loaded and prepared
 * first. On a first run every pair of them is scored, then library prints are loaded one by one
 * into a single reused Print and scored against each pending print. Unusable prints give "Can't
 * read" lines ahead of both sections, and layout mismatches give "Can't compare" lines. The whole
 * text is built before the results file is opened.
 */
#include "scan_run.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "scan_settings.h"
#include "shared/helpers/whole_file.h"
#include "shared/helpers/write_all.h"

namespace tavrin::pairscanx {

namespace {

// The name as listed, the image as the loader gave it, and the grid prepare_grid made from it.
struct Print {
    std::string name;
    BlockSource source;
    BlockGrid grid;
};

// Line breaks in a reason would split one "Can't" line into several.
std::string one_line(std::string s) {
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Pool sizes must match too, since compare_grids scales the coarse shift by a's pool alone.
bool same_layout(const BlockSource& a, const BlockSource& b) {
    return a.rows == b.rows && a.cols == b.cols && a.pool_rows == b.pool_rows && a.pool_cols == b.pool_cols;
}

// Pools must tile the grid exactly: a 32 x 48 grid takes 4 x 4 pools, not 5 x 5. Each side is
// capped at 1024, and blocks must hold rows * cols bytes.
bool usable_layout(const BlockSource& s) {
    return s.rows > 0 && s.cols > 0 && s.pool_rows > 0 && s.pool_cols > 0 && s.rows <= 1024 && s.cols <= 1024 &&
           s.rows % s.pool_rows == 0 && s.cols % s.pool_cols == 0 && s.blocks.size() == size_t(s.rows) * size_t(s.cols);
}

// Reads and prepares one print into `p` (reusing its memory); a print that cannot be
// used gives its "Can't read" line in `out` and false.
bool load_print(const std::string& name, const std::string& folder, const ScanSettings& settings,
                const PrintLoader& loader, Print& p, std::string& out) {
    p.name = name;
    std::string error;
    // Checked before any path is built, so a listed name cannot lead outside its folder.
    if (!usable_name(name)) {
        error = "not a usable file name";
    } else if (!loader(join_path(folder, name), p.source, error)) {
        if (error.empty()) error = "unreadable";
    } else if (!usable_layout(p.source)) {
        error = "unusable block layout";
    }
    if (!error.empty()) {
        out += "Can't read fingerprint " + one_line(name) + ": " + one_line(error) + "\r\n";
        return false;
    }
    // The largest block shift compare_grids can try: coarse_range pooled cells of up to `pool`
    // blocks, then fine_range, then part_range. With the defaults and a pool of 4 that is 2*4 + 1
    // + 1 = 10.
    const int pool = std::max(p.source.pool_rows, p.source.pool_cols);
    prepare_grid(p.source.blocks, p.source.rows, p.source.cols, p.source.pool_rows, p.source.pool_cols,
                 settings.coarse_range, settings.coarse_range * pool + settings.fine_range + settings.part_range, p.grid);
    return true;
}

std::vector<Print> load_all(const std::vector<std::string>& names, const std::string& folder,
                            const ScanSettings& settings, const PrintLoader& loader, std::string& out) {
    std::vector<Print> prints;
    for (const std::string& name : names) {
        // A fresh Print each, since every pending print is kept for the whole run.
        Print p;
        if (load_print(name, folder, settings, loader, p, out)) prints.push_back(std::move(p));
    }
    return prints;
}

void pair_line(const Print& a, const Print& b, const ScanSettings& settings, std::string& out) {
    if (!same_layout(a.source, b.source)) {
        out += "Can't compare " + a.name + " with " + b.name + ": different fingerprint layouts\r\n";
        return;
    }
    // a's pool serves for both, as same_layout has just matched them.
    const double r = compare_grids(a.grid, b.grid, settings, a.source.pool_rows, a.source.pool_cols);
    out += a.name + "," + b.name + "," + score_text(r) + "\r\n";
}

}  // namespace

std::optional<ScanJob> parse_arguments(const std::vector<std::string>& args, std::string& error) {
    if (args.size() != 7) {
        error = "expected 7 arguments: pending-folder pending-list library-folder library-list results-file "
                "settings-file true|false";
        return std::nullopt;
    }
    ScanJob job{args[0], args[1], args[2], args[3], args[4], args[5], false};
    std::string flag = args[6];
    // Case is ignored ("TRUE" works); the unsigned char keeps tolower defined for bytes above 127.
    std::transform(flag.begin(), flag.end(), flag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (flag != "true" && flag != "false") {
        error = "the last argument must be true or false, not \"" + args[6] + "\"";
        return std::nullopt;
    }
    job.first_run = flag == "true";
    // Only these three names must be non-empty; an empty folder makes join_path use the bare name.
    for (const std::string* s : {&job.pending_list, &job.library_list, &job.results_file}) {
        if (s->empty()) {
            error = "an empty file name on the command line";
            return std::nullopt;
        }
    }
    return job;
}

std::optional<std::vector<std::string>> read_list(const std::string& path, std::string& reason) {
    const std::optional<std::string> text = read_whole_file(path, reason);
    if (!text) return std::nullopt;
    return parse_list(*text);
}

// Splits on CR or LF alike and drops empty lines, so "a\r\n\r\nb" gives {"a", "b"}; a last line
// without a break is kept, and spaces are not trimmed.
std::vector<std::string> parse_list(const std::string& text) {
    std::vector<std::string> names;
    std::string line;
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') {
            if (!line.empty()) names.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty()) names.push_back(line);
    return names;
}

// ".." is refused anywhere in the name, so "a..b" is refused too.
bool usable_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

// "lib" and "x" give "lib/x"; "lib/" gives "lib/x" without a second separator.
std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

std::string score_text(double score) {
    char buf[32];
    // Rounded to float and written with 7 significant digits; "0" if to_chars fails.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, float(score), std::chars_format::general, 7);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string scan_lines(const ScanJob& job, const std::vector<std::string>& pending,
                       const std::vector<std::string>& library, const ScanSettings& settings,
                       const PrintLoader& loader) {
    std::string out;
    const std::vector<Print> p = load_all(pending, job.pending_folder, settings, loader, out);
    std::string pending_pending;
    // Only on a first run with two or more usable prints; each unordered pair once, and same-named
    // entries are skipped.
    if (job.first_run && p.size() > 1) {
        pending_pending += "$ pending pending\r\n";
        for (size_t i = 0; i + 1 < p.size(); ++i)
            for (size_t j = i + 1; j < p.size(); ++j)
                if (p[i].name != p[j].name) pair_line(p[i], p[j], settings, pending_pending);
    }
    // Library prints go through one grid, one at a time, against every pending print:
    // a run holds the pending prints and a single library print, whatever the list's
    // length. Each pending print's lines are gathered apart, so they come out in the
    // order of one pending print after another.
    std::vector<std::string> pending_library(p.size());
    // The library header is written only if at least one library print loaded.
    bool any_library = false;
    Print b;
    for (const std::string& name : library) {
        if (!load_print(name, job.library_folder, settings, loader, b, out)) continue;
        any_library = true;
        for (size_t i = 0; i < p.size(); ++i)
            if (p[i].name != b.name) pair_line(p[i], b, settings, pending_library[i]);
    }
    // Order: "Can't read" lines, then the pending-pending section, then pending-library.
    out += pending_pending;
    if (!p.empty() && any_library) {
        out += "$ pending library\r\n";
        for (const std::string& lines : pending_library) out += lines;
    }
    return out;
}

int run_scan(const ScanJob& job, const PrintLoader& loader, std::vector<std::string>& messages) {
    std::string reason;
    const auto pending = read_list(job.pending_list, reason);
    if (!pending) {
        messages.push_back("cannot read the pending list " + job.pending_list + ": " + reason);
        return kBadList;
    }
    const auto library = read_list(job.library_list, reason);
    if (!library) {
        messages.push_back("cannot read the library list " + job.library_list + ": " + reason);
        return kBadList;
    }
    // read_settings adds its own messages.
    const std::optional<ScanSettings> settings = read_settings(job.settings_file, messages);
    if (!settings) return kBadSettings;
    const std::string text = scan_lines(job, *pending, *library, *settings, loader);

    // Appends, and creates the file if needed with 0666 less the umask; a list or settings failure
    // returns before this, so nothing is written.
    const int fd = ::open(job.results_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        messages.push_back("cannot open the results file " + job.results_file + ": " + system_reason(errno));
        return kCannotWrite;
    }
    // A run's lines go in whole or not at all: what a full disk let through is cut off
    // again, so the file ends where the last whole run ended.
    struct stat before {};
    // Without this size nothing can be cut back after a failed write.
    const bool sized = ::fstat(fd, &before) == 0;
    int error = write_all(fd, text.data(), text.size());
    if (error && sized) {
        // Retried only on EINTR; any other failure to truncate leaves the write's error as the one
        // reported.
        while (::ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
        }
    }
    // A close failure is reported only when the write itself succeeded.
    if (::close(fd) != 0 && !error) error = errno;
    if (error) {
        messages.push_back("writing the results file " + job.results_file + " failed: " + system_reason(error));
        return kCannotWrite;
    }
    return kDone;
}

}  // namespace tavrin::pairscanx
