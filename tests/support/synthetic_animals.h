#pragma once
// Synthetic animals for accuracy tests and benchmarks of the comparison algorithms:
// each animal has its own random dot or stripe pattern; each sighting views it with a
// different shift, small turn and zoom, noise, a brightness trend and 10-30 % masked
// cells, as a 256 by 256 extract. run_pattern_pipeline takes a sighting through the
// headless pattern analysis (working orientation, stretch, detrending, transform) so
// that the per-cell files can be written from the shared state as for a real extract.
#include <QString>
#include <vector>
#include "shared/grid.h"
#include "shared/numeric_types.h"

namespace tavrin {
struct SharedState;
struct PatternWorkspace;
}  // namespace tavrin

namespace tavrin::testing {

enum class PatternKind { Dots, Stripes };

struct SyntheticOptions {
    int animals = 50;
    int sightings = 3;
    PatternKind kind = PatternKind::Dots;
    unsigned seed = 1;
    double max_shift = 8;       // cells, each way along each axis
    double max_turn_deg = 3;    // each way
    double max_zoom = 0.04;     // relative, each way
    double noise_sd = 6;        // grey levels
    double trend = 0.25;        // brightness change across the extract, relative
    double min_masked = 0.10;   // share of masked cells
    double max_masked = 0.30;
    QString aspect_letter = QStringLiteral("HD");  // ends every cell name
};

struct SyntheticSighting {
    int animal = 0;    // from 0
    int sighting = 0;  // from 0
    QString cell;      // "A007S2HD": animal, sighting, aspect letter
    QString id;        // the animal's ID, "animal007"
    Grid<double> values{kGridSize, kGridSize};   // grey 0..255, masked cells at the mean grey
    Grid<Integer> mask{kGridSize, kGridSize};    // -1 masked
    double masked_share = 0;
};

std::vector<SyntheticSighting> make_synthetic_sightings(const SyntheticOptions& options);

// Puts the sighting into the shared extract and runs the headless analysis: working
// orientation (lateral, so no turn), stretch to 0..254, detrending and transform with
// the pattern "none" (no filter bank needed). fft_input then holds what the raw
// extract file, anim.pgm and the fingerprint are made from (with use_cell set).
void run_pattern_pipeline(const SyntheticSighting& sighting, SharedState& state, PatternWorkspace& ws);

}  // namespace tavrin::testing
