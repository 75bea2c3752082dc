#pragma once
// The main-window controls that the comparison drivers read, as plain values taken
// when a run starts.
#include <QString>
#include <optional>

namespace tavrin {

struct CompareOptions {
    QString batch_size_text = QStringLiteral("200");  // txtNumPend
    bool multi_core = false;                          // chkMultiCore "use multiple cores"
    QString multi_core_aspect;                        // cmbAspect
    QString multi_core_side;                          // cmbSide
    bool real_time = false;                           // optInField "real-time ident."
    QString current_cell;                             // real-time: the cell just saved
    bool standardise = true;                          // chkStan
    QString prior_text = QStringLiteral(".0005");     // txtPm
    // Folder of the results and list files, ending in "/": the project's work folder,
    // where several program instances meet. Empty means the current directory.
    QString work_folder;
    // Threads that compare the pairs of a block: 0 means one per core (the
    // command-line switch --threads limits it).
    int threads = 0;
};

// The batch size as a number: a whole number of 0 or more, at most 200 (the box keeps
// it so); nothing when the text is not such a number.
std::optional<int> parse_batch_size(const QString& text);

}  // namespace tavrin
