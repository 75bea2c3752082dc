#pragma once
// Reading the operator's settings file korvix.ini from the data folder.
//
// The file is a sequence of fields, each ending at a comma or at the end of a line
// (a field in double quotes may hold commas and is taken without its quotes). The
// first field is ignored; every further one is key=value, split at its first "=".
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>
#include "shared/settings.h"

namespace tavrin {

inline constexpr const char* kSettingsFileName = "korvix.ini";

// The fields of the file's text, in order, the first one included. Lines may end in
// CR LF, LF or CR. An empty line gives an empty field.
std::vector<QString> settings_fields(const QString& text);

// Applies the text of a settings file to `settings`: the whole text is checked
// first and applied only when every field converts, so a bad file changes nothing.
// Empty (or blank) fields are passed over. After the read a critical_distance of 0
// becomes 9 and an avg_depth_default of 0 becomes 10. `file_name` names the file in
// messages. Returns the error message of the first bad field.
[[nodiscard]] std::optional<QString> read_settings_text(Settings& settings, const QByteArray& bytes,
                                                        const QString& file_name);

// Reads data_folder + "korvix.ini" as above; a file that cannot be read is an error
// that changes nothing.
[[nodiscard]] std::optional<QString> read_settings_file(Settings& settings, const QString& data_folder);

}  // namespace tavrin
