/*
 * Turns settings text and database values into doubles and booleans. parse_number is the base that
 * to_boolean and variant_number fall back on. Callers then round or narrow the double with
 * round_to or to_single.
 */
#include "value_conversion.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tavrin {

std::optional<double> parse_number(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+') {  // from_chars takes no leading '+'
        ++first;
        // from_chars would accept a sign after the stripped "+", so "+-5" is refused here; the
        // check just below refuses "++5" and a lone "+".
        if (first != last && *first == '-') return std::nullopt;
    }
    if (first == last || *first == '+') return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // The end != last test refuses trailing text such as "5x". from_chars accepts "inf" and "nan",
    // and the isfinite test turns those away. Example: " +1.5e2 " gives 150.
    if (ec != std::errc{} || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> to_boolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // So "2" is true, "0.0" is false and "yes" does not convert.
    if (const auto n = parse_number(t)) return *n != 0;
    return std::nullopt;
}

template <class T>
std::optional<T> round_to(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double r = std::round(value);  // halves away from zero...
    // Example: 2.5 gives 2 * round(1.25) = 2, 3.5 gives 4 and -2.5 gives -2, while 2.4 keeps
    // round's 2.
    if (std::fabs(value - std::trunc(value)) == 0.5) r = 2.0 * std::round(value / 2.0);  // ...except to even
    // The range is tested on the rounded value. With a limit of 255, for instance, 255.4 passes
    // but 255.5 rounds to 256 and fails.
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max())) return std::nullopt;
    return T(r);
}

template std::optional<Integer> round_to<Integer>(double);
template std::optional<Long> round_to<Long>(double);
template std::optional<Byte> round_to<Byte>(double);

std::optional<Single> to_single(double value) {
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<Single>::max())) return std::nullopt;
    return Single(value);
}

std::optional<double> variant_number(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? 1.0 : 0.0;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    // Any other type, text included, is read from its string form.
    default: return parse_number(value.toString());
    }
}

std::optional<bool> variant_boolean(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    // Text goes through to_boolean, so "True" and "False" convert and numeric text still converts
    // as well.
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return to_boolean(value.toString());
    if (const auto n = variant_number(value)) return *n != 0;
    return std::nullopt;
}

}  // namespace tavrin
