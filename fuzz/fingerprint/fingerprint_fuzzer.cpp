// A fingerprint file of the old-style comparison.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "outside/printkeep/fingerprint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<tavrin::Byte> bytes(data, data + size);
    tavrin::printkeep::Fingerprint fp;
    std::string error;
    // Only decoding is exercised: fp, error and the result are discarded, and every input returns
    // 0.
    tavrin::printkeep::decode_fingerprint(bytes, fp, error);
    return 0;
}
