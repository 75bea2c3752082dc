#pragma once
// Runs the key-point generator MakeKeys on anim.pgm in the work folder and checks that
// it left anim.key there. The program is taken from the tools folder (the program's
// own folder), never from the current directory or the search path, and runs with an
// argument list, no shell.
#include <QString>
#include <vector>
#include "shared/numeric_types.h"

namespace tavrin {

class UiPort;

inline const QString kKeyPointProgram = QStringLiteral("MakeKeys");

struct KeyPointJob {
    QString tools_folder;  // folder of MakeKeys; empty: the application's folder
    QString work_folder;   // folder of anim.pgm and anim.key; empty: the current directory
};

QString key_point_program_path(const QString& tools_folder);
QString work_file(const QString& work_folder, const QString& name);

// Deletes any anim.key left from an earlier run, writes anim.pgm (`pgm`), runs MakeKeys
// and waits, letting `ui` handle events every 100 ms. Empty when anim.key exists
// afterwards, otherwise the reason, so a missing or stale key file is never filed.
QString make_key_points(const KeyPointJob& job, const std::vector<Byte>& pgm, UiPort& ui);

}  // namespace tavrin
