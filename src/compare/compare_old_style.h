#pragma once
// compare_old_style: the old-style set comparison of fingerprint files through our
// outside program pairscanx, run inside the batch comparison frame. For each aspect
// and side it writes a pending list, then library lists of at most 200 cells with
// fingerprint files, and runs pairscanx once per library list; pairscanx appends its
// scores to the results file, which the frame then takes in.
//
// The list files carry the aspect as well as the side in their names
// ("pending_files<aspect><side>.txt", "library_files<aspect><side>.txt"), so program
// instances comparing different aspects in one folder never share a list.
// pairscanx is started from the program's own folder with an argument list (no
// shell), in the work folder where the lists and the results file lie. A run that
// cannot start or ends with an error stops the aspect and side: a message says so,
// and its results file is deleted, so partial scores are never taken in as if the
// comparison were complete.
#include <QString>
#include <QStringList>
#include <vector>
#include "compare/compare_frame.h"

namespace tavrin {

inline constexpr int kOldStyleLibraryBatch = 200;
inline const QString kOldStyleProgram = QStringLiteral("pairscanx");

FrameSpec old_style_frame_spec(const QString& pairscan_letter);

// "pairscan_head.ini" for the aspect "Head", else "pairscan.ini".
QString pairscan_settings_name(const QString& aspect);
QString pending_list_name(const QString& aspect, const QString& side);
QString library_list_name(const QString& aspect, const QString& side);

// The arguments of one pairscanx run, in order: fingerprint folder, pending list,
// fingerprint folder, library list, results file, settings file, "true"/"false".
QStringList pairscan_arguments(const QString& fingerprint_folder, const QString& pending_list,
                               const QString& library_list, const QString& results_file,
                               const QString& settings_file, bool first_run);

// Writes one name a line, each ending CR LF, whole or not at all. Empty when written,
// else the system's reason.
QString write_list_file(const QString& path, const std::vector<QString>& names);

class OldStyleStep : public ComparisonStep {
public:
    // `program`: the pairscanx to run; empty means the one beside this program.
    explicit OldStyleStep(QString program = {}) : program_(std::move(program)) {}
    void compare(StepInput& input) override;

private:
    QString program_;
};

// The driver (runs the frame over the loaded aspect list with pairscan_letter).
void compare_old_style(CompareRun& run, const QString& program = {});

}  // namespace tavrin
