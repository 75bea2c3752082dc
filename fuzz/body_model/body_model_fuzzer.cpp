// The body-model file: parsed, then applied to the records the fit reads.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "workbench/body_model_file.h"

// Input that fails to parse stops here, so only a parsed file reaches apply_body_model.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tavrin::BodyModelReadResult read = tavrin::parse_body_model(bytes, "model.txt");
    if (!read.ok) return 0;
    auto state = std::make_unique<tavrin::ModelState>();
    tavrin::ExtractRegion region{};
    // The targets refer to zeroed local records (71 parameters, 12 names, a new ModelState), and
    // these live until return.
    double params[71] = {};
    std::array<std::string, 12> names;
    tavrin::KnownPoints points{};
    tavrin::BodyModelTargets targets{*state, region, params, names, points};
    tavrin::apply_body_model(read.file, targets);
    return 0;
}
