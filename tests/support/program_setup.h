#pragma once
// The two steps every whole-program test takes: options that keep the program's own
// files (DataFolder.txt, Fourier plans) in a temporary executable folder, and the main
// window's folder boxes pointed at a project.
#include <QSize>
#include <QString>
#include "main/program/program.h"

namespace tavrin::testing {

inline ProgramOptions test_program_options(const QString& exe_dir, QSize screen = QSize(1024, 768)) {
    ProgramOptions options;
    options.executable_folder = exe_dir + "/";
    options.configuration_folder = exe_dir + "/config/";
    options.screen_pixels = screen;
    return options;
}

// `folder` is the data folder, ending in "/"; the new pictures are in its newpic/.
inline void point_at_project(FormMain& w, const QString& database, const QString& folder) {
    w.set_caption("txtDatabase", database);
    w.set_caption("txtFoldersPath", folder);
    w.set_caption("txtNewpics", folder + "newpic");
}

}  // namespace tavrin::testing
