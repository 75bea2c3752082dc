#include "save_fprint.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cerrno>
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
// On failure errno holds the system's reason (kept across the clean-up), which the
// caller can put in its message.
bool write_whole_file(const std::string& path, const std::vector<Byte>& bytes) {
    const std::string temp = path + ".part";
    auto fail = [&temp](int reason) {
        std::remove(temp.c_str());
        errno = reason;
        return false;
    };
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
    const int reason = errno;
    if (std::fclose(out) != 0 || !written) return fail(written ? errno : reason);
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) return fail(ec.value());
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
