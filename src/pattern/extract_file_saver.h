#pragma once
// Saving one processed extract as the per-cell files the comparisons read: the raw
// extract file (when the data folder has "raw/"), the key points (anim.pgm through
// MakeKeys into SiftLib/<cell>), the compnew extract file and the fingerprint file,
// each only when its algorithm letter is set. Every name and value is checked before
// the first file is written.
#include <QString>
#include "bit_map.h"
#include "key_point_generator.h"

namespace tavrin {

struct SharedState;
class UiPort;

struct ExtractFileJob {
    QString cell;
    int counted_spots = 0;  // v: spots 1..v are saved
    const DilationImages* dilation = nullptr;  // from the last seed placing; blank maps when null
    KeyPointJob key_points;
};

enum class SaveOutcome { Saved, Refused };

// Refused: a message box has told the operator why and nothing was written. A failure
// while writing shows its message and ends the program through `ui` (ProgramEnded),
// leaving the cell's earlier files whole: the new ones are put in place only together;
// the fingerprint writer's failure shows "extract not saved, error <n>". After a save
// every spot's seed flag is cleared. The image record and the real-time follow-on are
// the caller's.
SaveOutcome save_extract_files(SharedState& state, const ExtractFileJob& job, UiPort& ui);

}  // namespace tavrin
