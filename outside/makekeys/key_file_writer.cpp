#include "key_file_writer.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include "shared/helpers/write_all.h"

namespace tavrin::makekeys {

namespace {

void put_number(std::string& line, double v) {
    char buf[32];
    // Shortest text that reads back as the same double, independent of the locale.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

void put_number(std::string& line, int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

}  // namespace

void write_key_file(std::ostream& out, const std::vector<SiftKey>& keys) {
    std::string line;
    put_number(line, int(keys.size()));
    line += ' ';
    put_number(line, kDescriptorLength);
    out << line << "\r\n";
    for (const SiftKey& k : keys) {
        line.clear();
        put_number(line, k.row);
        line += ' ';
        put_number(line, k.col);
        line += ' ';
        put_number(line, k.scale);
        line += ' ';
        put_number(line, k.orientation);
        out << line << "\r\n";
        for (int start = 0; start < kDescriptorLength; start += 20) {
            line.clear();
            for (int d = start; d < std::min(start + 20, kDescriptorLength); ++d) {
                if (d > start) line += ' ';
                put_number(line, k.descriptor[size_t(d)]);
            }
            out << line << "\r\n";
        }
    }
}

bool save_key_file(const std::string& path, const std::vector<SiftKey>& keys, std::string& error) {
    std::ostringstream text;
    write_key_file(text, keys);
    // Not synced: the program that asked for the key points moves this file into its
    // place and syncs it there, once.
    if (const int code = replace_file(path, text.view(), Sync::none)) {
        error = "cannot write " + path + ": " + system_reason(code);
        return false;
    }
    return true;
}

}  // namespace tavrin::makekeys
