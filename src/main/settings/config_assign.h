#pragma once
// The keys of korvix.ini and what each one sets.
#include <QString>
#include <optional>
#include "shared/settings.h"

namespace tavrin {

// Sets the target of key `l_string` from the text `r_string`. Keys are compared
// exactly (case and blanks count); an unknown key changes nothing and is no error.
// A value that does not convert to the key's type changes nothing and gives the
// error message (naming the key and the value).
[[nodiscard]] std::optional<QString> config_assign(Settings& settings, const QString& l_string,
                                                   const QString& r_string);

// True for the 33 keys of the file.
bool is_settings_key(const QString& key);

// A library_name becomes part of a path below the data folder: no NUL, no leading
// "/", no ".." part. Returns the error message for a bad one.
std::optional<QString> check_library_name(const QString& name);

}  // namespace tavrin
