#include "save_fprint.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include "fingerprint.h"

namespace {

using namespace tavrin;
using namespace tavrin::printkeep;

std::string name_from_buffer(const Byte* buffer) {
    const auto* p = reinterpret_cast<const char*>(buffer);
    return std::string(p, strnlen(p, kNameBytes));
}

// Written beside the target and renamed over it, so a reader never meets half a file.
bool write_whole_file(const std::string& path, const std::vector<Byte>& bytes) {
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace

extern "C" Long save_fprint(const Long* params, const double* tuning, const Byte* cell, const Byte* path,
                            const Byte* image) {
    if (!params || !tuning || !cell || !path || !image) return kBadParameters;
    FingerprintParams p;
    std::memcpy(&p, params, sizeof p);
    const std::string file = name_from_buffer(path);
    if (file.empty() || name_from_buffer(cell).empty()) return kBadName;
    Fingerprint fp;
    if (Long r = make_fingerprint(p, tuning, cell, image, fp); r != kFingerprintSaved) return r;
    return write_whole_file(file, encode_fingerprint(fp)) ? kFingerprintSaved : kWriteFailed;
}
