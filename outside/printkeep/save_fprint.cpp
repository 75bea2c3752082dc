#include "save_fprint.h"

#include <cerrno>
#include <cstring>
#include <string>
#include "fingerprint.h"
#include "shared/helpers/write_all.h"

namespace {

using namespace tavrin;
using namespace tavrin::printkeep;

std::string name_from_buffer(const Byte* buffer) {
    const auto* p = reinterpret_cast<const char*>(buffer);
    return std::string(p, strnlen(p, kNameBytes));
}

// Written beside the target, synced and renamed over it, so a reader never meets half
// a file, also after a power cut. The caller syncs the folder, once for all the files
// of its extract. On failure errno holds the system's reason, which the caller can put
// in its message.
bool write_whole_file(const std::string& path, const std::vector<Byte>& bytes) {
    const int error = replace_file(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Sync::file_only);
    errno = error;
    return error == 0;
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
