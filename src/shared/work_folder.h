#pragma once
// The work folder of a project: the results files, the old-style list files and the
// key-point generator's anim.pgm / anim.key lie in "<data folder>work/", so every
// program instance of one project meets the others' files there, whatever folder it
// was started from, and nothing is written into that folder.
#include <QString>

namespace tavrin {

inline constexpr const char* kWorkFolderName = "work";

// "<data folder>work/" (the data folder ends in "/"); empty for an empty data folder.
QString work_folder_of(const QString& data_folder);

// Makes the work folder when it is missing. Empty when it is there afterwards, else
// the operator's message.
QString make_work_folder(const QString& data_folder);

}  // namespace tavrin
