#include "compare/compare_run.h"

#include "compare/results_file.h"

namespace tavrin {

QString CompareRun::results_path(const QString& aspect, const QString& side, const QString& letter) const {
    return options.work_folder + results_file_name(aspect, side, letter);
}

}  // namespace tavrin
