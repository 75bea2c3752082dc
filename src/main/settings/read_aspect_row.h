#pragma once
// Loads the settings of a picture's aspect from its row of table `aspects`.
#include <QString>
#include <optional>
#include "shared/database/project_queries.h"
#include "shared/settings.h"

namespace tavrin {

// Reads the row of `aspect` (query q_aspect) into `settings` as apply_aspect_row
// does. An aspect without a row, or a row that does not convert, changes nothing and
// gives the message. A database failure throws DatabaseError.
[[nodiscard]] std::optional<QString> read_aspect_row(ProjectQueries& queries, const QString& aspect,
                                                     Settings& settings);

}  // namespace tavrin
