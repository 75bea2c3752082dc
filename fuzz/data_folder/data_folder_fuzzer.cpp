// DataFolder.txt: the three folders of a project.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include "main/folders/data_folder_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)tavrin::parse_folders_file(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
