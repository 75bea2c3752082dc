#pragma once
// The per-cell files of synthetic sightings, as saving an extract writes them: the
// compnew extract, the fingerprint of the old-style comparison and the SIFT key file,
// each as its bytes. Benchmarks write them under many cell names.
#include <QByteArray>
#include <vector>
#include "outside/makekeys/sift_keys.h"
#include "outside/printkeep/fingerprint.h"
#include "support/synthetic_animals.h"

namespace tavrin::testing {

// What the fingerprint writer and the key-point generator make of the extract that
// run_pattern_pipeline left in `state`. An empty fingerprint grid means it failed.
printkeep::Fingerprint synthetic_fingerprint(const SharedState& state);
std::vector<makekeys::SiftKey> synthetic_key_points(const SharedState& state);

struct SyntheticFiles {
    QByteArray compnew;
    QByteArray fingerprint;
    QByteArray key_file;
};

std::vector<SyntheticFiles> make_synthetic_files(const std::vector<SyntheticSighting>& sightings, PatternKind kind);

}  // namespace tavrin::testing
