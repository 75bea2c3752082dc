// A SIFT key file of the key-point comparison.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "pattern/key_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::KeyFile file;
    QString error;
    tavrin::parse_key_file(std::string_view(reinterpret_cast<const char*>(data), size), file, error);
    return 0;
}
