#pragma once
// Conversions of settings values, from the text of korvix.ini or from a database
// field. Numbers are read in the C locale; whole-number targets round to the nearest
// whole number, a half going to the even neighbour; a value outside the target's
// range does not convert.
#include <QString>
#include <QVariant>
#include <optional>
#include "shared/numeric_types.h"

namespace tavrin {

// A number in the C locale: optional sign, digits, decimal point, exponent; blanks
// around it are allowed. Infinities and NaN are not numbers here.
std::optional<double> parse_number(const QString& text);

// "True" or "False" in any letter case, or a number (0 is false).
std::optional<bool> to_boolean(const QString& text);

// Rounds half to even and checks the range of T (Integer, Long or Byte).
template <class T>
std::optional<T> round_to(double value);

extern template std::optional<Integer> round_to<Integer>(double);
extern template std::optional<Long> round_to<Long>(double);
extern template std::optional<Byte> round_to<Byte>(double);

// A number that fits a Single.
std::optional<Single> to_single(double value);

// The same conversions from a database value (numbers, text or booleans).
std::optional<double> variant_number(const QVariant& value);
std::optional<bool> variant_boolean(const QVariant& value);

}  // namespace tavrin
