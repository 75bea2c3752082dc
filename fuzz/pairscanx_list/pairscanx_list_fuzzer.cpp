// The list files of pairscanx, and its settings file (the same kind of text).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "outside/pairscanx/scan_run.h"
#include "outside/pairscanx/scan_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : tavrin::pairscanx::parse_list(text)) (void)tavrin::pairscanx::usable_name(name);
    std::vector<std::string> notes;
    (void)tavrin::pairscanx::parse_settings(text, notes);
    return 0;
}
