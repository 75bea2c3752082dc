// A compnew extract file, read as a dot pattern's and as a stripe pattern's.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>
#include "pattern/compnew_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<tavrin::Byte> bytes(data, data + size);
    for (bool two_maps : {false, true}) {
        tavrin::CompnewExtract out;
        QString error;
        tavrin::decode_compnew(bytes, two_maps, out, error);
    }
    return 0;
}
