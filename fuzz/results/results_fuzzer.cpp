// A results file: split into lines and each line classified, as the intake does.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include "compare/results_lines.h"
#include "shared/helpers/read_a_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    std::string_view line;
    while (tavrin::read_a_line(bytes, pos, line))
        (void)tavrin::classify_results_line(QByteArrayView(line.data(), qsizetype(line.size())));
    return 0;
}
