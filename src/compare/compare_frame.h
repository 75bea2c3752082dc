#pragma once
// The batch comparison frame shared by the four comparison drivers (new-style,
// old-style, leg-code, key-point). It walks the aspects and sides, takes a batch of
// pending cells, makes their `distribution` rows, lets the driver's comparison step
// write the results file, and takes the file in (or, on a multi-core instance, leaves
// it for the later run with batch size 0).
//
// A driver plugs in with a FrameSpec (its letters, captions, beeps and aspect rules)
// and a ComparisonStep. For each aspect and side that has pending cells the frame
// calls ComparisonStep::compare once with a StepInput:
//   - `pending`: every pending row of the side in query order (just the current cell
//     in real-time ident. when the FrameSpec asks for it). The batch is the first
//     `batch_size` of them; the frame has already made their `distribution` rows. A
//     step that reads past the batch (because cells lack their per-cell files) calls
//     input.mark_compared(cell) for each extra cell it compares: the cell gets its
//     `distribution` rows and moves on with the batch.
//   - A step that cannot finish calls input.fail(why): the operator is told, and
//     the batch is not recorded as compared, so ChangePtoV leaves it pending. Only a
//     step that returns without failing gets its batch recorded as compared.
//   - `library_cells()`: runs q_library_cells for the side (all rows, in order, but
//     for names a results line cannot carry); the step splits it into its own batches.
//   - `results`: the open results file, for the block headers and pair lines; null
//     when the FrameSpec says an outside program writes the file (`results_path` names it).
//   - `aspect` and `loop`: the aspect row being compared and the loop state.
//   - `run`: shared state, UI port (pump_events once per compared item), progress.
// The step must not close the results file or take it in; the frame does both. An
// exception thrown by the step leaves the frame (its temporary results file stays
// until the next press that holds the aspect and side deletes it).
#include <QString>
#include <algorithm>
#include <functional>
#include <vector>
#include "compare/compare_run.h"
#include "compare/results_file.h"

namespace tavrin {

struct FrameSpec {
    // Letter of the results file and of the intake.
    QString letter;
    // Letters whose `distribution` rows the batch gets, in order.
    std::vector<QString> distribution_letters;
    QString first_caption;
    QString end_caption;
    int end_beeps = 1;

    // Which side letters an aspect row gets: "L" and "R" when its cell_type is exactly
    // "lateral" (also "Lateral" with `lateral_any_case`), else "M".
    bool lateral_any_case = false;
    // The new-style driver passes over sides of aspects whose show_n_spots is 0.
    bool skip_when_no_spots = false;
    // In real-time ident. only the current cell is compared.
    bool current_cell_only_in_real_time = true;
    // False when an outside program appends to the results file itself.
    bool opens_results_file = true;

    // Shared current-aspect state set from each aspect row visited.
    enum class AspectState { None, PatternAndCellType, All };
    AspectState aspect_state = AspectState::None;
};

class StepInput {
public:
    StepInput(CompareRun& run, const AspectListRow& aspect, const CompareLoop& loop, int batch_size,
              std::vector<QString> pending, ResultsFileWriter* results, QString results_path,
              std::vector<QString> distribution_letters = {})
        : run(run), aspect(aspect), loop(loop), batch_size(batch_size), pending(std::move(pending)),
          results(results), results_path(std::move(results_path)),
          distribution_letters_(std::move(distribution_letters)),
          compared_(this->pending.begin(),
                    this->pending.begin() + std::min(this->pending.size(), size_t(std::max(batch_size, 0)))) {}

    CompareRun& run;
    const AspectListRow& aspect;
    const CompareLoop& loop;
    const int batch_size;
    const std::vector<QString> pending;
    ResultsFileWriter* const results;
    const QString results_path;

    // Without the cells whose names a results file cannot carry (named to the operator).
    std::vector<QString> library_cells() const;
    // A cell past the batch that the step compared too.
    void mark_compared(const QString& cell);
    // The step could not finish: shows `why` and keeps the batch pending.
    void fail(const QString& why);
    bool failed() const { return failed_; }
    // The batch and the cells marked past it, in order.
    const std::vector<QString>& compared() const { return compared_; }

private:
    std::vector<QString> distribution_letters_;
    std::vector<QString> compared_;
    bool failed_ = false;
};

class ComparisonStep {
public:
    virtual ~ComparisonStep() = default;
    virtual void compare(StepInput& input) = 0;
};

// Runs the frame over `aspects` (in order, stopping at the row named "Skin"). For
// the leg-code driver `aspects` is its one fixed row.
void run_compare_frame(CompareRun& run, const FrameSpec& spec, const std::vector<AspectListRow>& aspects,
                       ComparisonStep& step);

// The rows 1 to aspect_count of the shared aspect list.
std::vector<AspectListRow> loaded_aspects(const SharedState& state);

// The side letters of an aspect row.
std::vector<QString> sides_of(const AspectListRow& row, bool lateral_any_case);

// A name that goes into a file name: no "/", "\", "..", NUL, and not empty.
bool is_safe_file_part(const QString& name);

}  // namespace tavrin
