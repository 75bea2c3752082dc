#pragma once
// Does a text begin with an ASCII digit? Only the first character counts.
#include <QString>

namespace tavrin {

inline bool isnum(const QString& alphanum) {
    return !alphanum.isEmpty() && alphanum.front() >= QLatin1Char('0') && alphanum.front() <= QLatin1Char('9');
}

}  // namespace tavrin
