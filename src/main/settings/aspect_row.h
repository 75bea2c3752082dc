#pragma once
// The settings that come from the current picture's row of table `aspects`.
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <optional>
#include "shared/settings.h"

namespace tavrin {

// The 27 fields read from the row, in order.
const QStringList& aspect_row_fields();

// Copies the row's fields (found by name) into `settings`: pattern, model_fname,
// cell_type, the flags, show_n_spots, the eight scale fields of model_settings and
// the filter-bank values, which override those of korvix.ini. A missing field or a
// value that does not convert changes nothing and gives a message naming the aspect,
// the field and the value. An empty (Null) text field reads as empty text, an empty
// field that nothing uses as zero; any other empty field is an error.
[[nodiscard]] std::optional<QString> apply_aspect_row(Settings& settings, const QString& aspect,
                                                      const QSqlRecord& row);

// The message for an aspect that has no row in table `aspects`.
QString no_aspect_row_message(const QString& aspect);

}  // namespace tavrin
