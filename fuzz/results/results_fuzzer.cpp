// A results file: split into lines and each line classified, as the intake does.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include "compare/results_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::ResultsLineReader reader(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    QByteArrayView line;
    while (reader.next(line)) (void)tavrin::classify_results_line(line);
    return 0;
}
