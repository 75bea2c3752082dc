/*
 * Builds, for each synthetic sighting, the three per-cell files as bytes: the encoded compnew
 * extract, the encoded fingerprint and the written SIFT key file. One heap-held SharedState and
 * one PatternWorkspace serve every sighting. run_pattern_pipeline overwrites the state, and the
 * fingerprint and key points are then read from it, so each sighting's pipeline run must come
 * before its two derived files.
 */
#include "support/synthetic_files.h"

#include <memory>
#include <sstream>
#include "outside/makekeys/key_file_writer.h"
#include "pattern/extract_bytes.h"
#include "pattern/pattern_workspace.h"
#include "shared/shared_state.h"
#include "support/synthetic_extracts.h"

namespace tavrin::testing {

printkeep::Fingerprint synthetic_fingerprint(const SharedState& state) {
    const std::vector<Byte> image =
        fingerprint_image(state.fft_input, state.response_map, state.extract.mask, state.settings.use_cell);
    const printkeep::FingerprintParams params{64, 64, 17, 17, 16, 16, 2, 2};
    const double tuning[6] = {};
    const Byte name[printkeep::kNameBytes] = {'x'};
    printkeep::Fingerprint fp;
    // Any result but kFingerprintSaved yields a default Fingerprint, whose empty grid the caller
    // takes as failure.
    if (printkeep::make_fingerprint(params, tuning, name, image.data(), fp) != printkeep::kFingerprintSaved) return {};
    return fp;
}

std::vector<makekeys::SiftKey> synthetic_key_points(const SharedState& state) {
    const std::vector<Byte> raw = raw_extract_bytes(state.fft_input);
    makekeys::GrayImage image;
    // The raw extract bytes become the pixels in order, read as a kGridSize by kGridSize grey
    // image.
    image.width = image.height = kGridSize;
    image.pixels.assign(raw.begin(), raw.end());
    return makekeys::find_sift_keys(image);
}

std::vector<SyntheticFiles> make_synthetic_files(const std::vector<SyntheticSighting>& sightings, PatternKind kind) {
    std::vector<SyntheticFiles> out;
    auto state = std::make_unique<SharedState>();
    PatternWorkspace ws;
    SyntheticCompnewMaker compnew(kind);
    for (const SyntheticSighting& s : sightings) {
        SyntheticFiles f;
        const std::vector<Byte> c = encode_compnew(compnew.make(s));
        f.compnew = QByteArray(reinterpret_cast<const char*>(c.data()), qsizetype(c.size()));
        run_pattern_pipeline(s, *state, ws);
        const std::vector<Byte> fp = printkeep::encode_fingerprint(synthetic_fingerprint(*state));
        f.fingerprint = QByteArray(reinterpret_cast<const char*>(fp.data()), qsizetype(fp.size()));
        std::ostringstream keys;
        makekeys::write_key_file(keys, synthetic_key_points(*state));
        f.key_file = QByteArray::fromStdString(keys.str());
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace tavrin::testing
