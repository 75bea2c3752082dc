/*
 * Parses one korvix.ini key and value into Settings. kKeys pairs each key name with a Settings
 * member, a ModelSettings member or offset, or the LibraryName marker, held in one std::variant.
 * config_assign finds the key by linear search and visits its target with a Visitor that parses
 * the text for that type, writing it only when it converts and otherwise returning the operator's
 * message. core_rows and core_cols get an extra range test, and library_name must pass
 * check_library_name first.
 */
#include "config_assign.h"

#include <array>
#include <variant>
#include "shared/grid.h"
#include "value_conversion.h"

namespace tavrin {
namespace {

// Carries no member pointer, because the value must pass check_library_name before
// settings.library_name is written.
struct LibraryName {};  // text target with a path check

using Target = std::variant<bool Settings::*, Integer Settings::*, Byte Settings::*, Single Settings::*,
                            double Settings::*, LibraryName, Long ModelSettings::*, ModelSettingsDouble>;

struct Key {
    const char* name;
    Target target;
};

// In the order in which the keys are tested.
const std::array<Key, 33> kKeys{{
    {"MultiAspect", &Settings::MultiAspect},
    {"tailbase", &Settings::tailbase},
    {"do_blankdist", &Settings::do_blankdist},
    {"use_cell", &Settings::use_cell},
    {"sum_correl", &Settings::sum_correl},
    {"join_only", &Settings::join_only},
    {"critical_distance", &Settings::critical_distance},
    {"avg_depth_default", &Settings::avg_depth_default},
    {"from_r", &Settings::from_r},
    {"to_r", &Settings::to_r},
    {"step_r", &Settings::step_r},
    {"from_theta_deg", &Settings::from_theta_deg},
    {"to_theta_deg", &Settings::to_theta_deg},
    {"step_theta_deg", &Settings::step_theta_deg},
    {"sigmax_ratio", &Settings::sigmax_ratio},
    {"sigmay", &Settings::sigmay},
    {"manual_threshval", &Settings::manual_threshval},
    {"even_pattern", &Settings::even_pattern},
    {"default_percent_patterned", &Settings::default_percent_patterned},
    {"library_name", LibraryName{}},
    {"dilate_proportion", &Settings::dilate_proportion},
    {"accumulate", &ModelSettings::accumulate},
    {"min_stiffness", ModelSettingsDouble{offsetof(ModelSettings, min_stiffness)}},
    {"distend_belly", &ModelSettings::distend_belly},
    {"oversampling", &ModelSettings::oversampling},
    {"core_rows", &ModelSettings::core_rows},
    {"core_cols", &ModelSettings::core_cols},
    {"LockRoll_value", &Settings::LockRoll_value},
    {"YellowBlack", &Settings::YellowBlack},
    {"LockYaw_value", &Settings::LockYaw_value},
    {"fixLegCode_value", &Settings::fixLegCode_value},
    {"do_highlight", &Settings::do_highlight},
    {"reverse_fill", &Settings::reverse_fill},
}};

// Returns the first match, or null for an unknown name.
const Key* find_key(const QString& name) {
    for (const Key& k : kKeys)
        if (name == QLatin1String(k.name)) return &k;
    return nullptr;
}

// wanted finishes a sentence after "is not", so it is phrased to follow those words.
QString bad_value(const QString& key, const QString& value, const char* wanted) {
    return QStringLiteral("The value \"%1\" of key \"%2\" is not %3.").arg(value, key, QLatin1String(wanted));
}

template <class T>
std::optional<QString> assign_whole(T& target, const QString& key, const QString& value, const char* wanted) {
    // When parsing or round_to gives no value, the target keeps its old value.
    const auto n = parse_number(value);
    const auto v = n ? round_to<T>(*n) : std::nullopt;
    if (!v) return bad_value(key, value, wanted);
    target = *v;
    return std::nullopt;
}

}  // namespace

std::optional<QString> check_library_name(const QString& name) {
    // A name with "/../" in it is rejected, while "..b" passes because only whole "/"-separated
    // parts equal to ".." count.
    const bool bad = name.contains(QChar(0)) || name.startsWith(QLatin1Char('/')) ||
                     name.split(QLatin1Char('/')).contains(QLatin1String(".."));
    if (!bad) return std::nullopt;
    return QStringLiteral("The value \"%1\" of key \"library_name\" is not a folder inside the data folder "
                          "(no leading \"/\", no \"..\").")
        .arg(QString(name).replace(QChar(0), QLatin1String("\\0")));
}

bool is_settings_key(const QString& key) { return find_key(key) != nullptr; }

std::optional<QString> config_assign(Settings& settings, const QString& l_string, const QString& r_string) {
    const Key* key = find_key(l_string);
    if (!key) return std::nullopt;
    const QString& v = r_string;
    struct Visitor {
        Settings& s;
        const QString& key;
        const QString& v;
        std::optional<QString> operator()(bool Settings::*m) const {
            const auto b = to_boolean(v);
            if (!b) return bad_value(key, v, "True, False or a number");
            s.*m = *b;
            return std::nullopt;
        }
        std::optional<QString> operator()(Integer Settings::*m) const {
            return assign_whole(s.*m, key, v, "a whole number from -32768 to 32767");
        }
        std::optional<QString> operator()(Byte Settings::*m) const {
            return assign_whole(s.*m, key, v, "a whole number from 0 to 255");
        }
        std::optional<QString> operator()(Long ModelSettings::*m) const {
            // A parse failure and an out-of-range value give the same 0-to-128 message, which is
            // why assign_whole gets an empty wanted text here.
            if (m == &ModelSettings::core_rows || m == &ModelSettings::core_cols) {
                // The extract has twice as many rows and columns and fits a 256 by 256 grid.
                Long n = 0;
                // The bound is half of kGridSize; -1 parses but fails the test and leaves the
                // member unchanged.
                if (assign_whole(n, key, v, "") || n < 0 || n > kGridSize / 2)
                    return bad_value(key, v, "a whole number from 0 to 128");
                s.model_settings.*m = n;
                return std::nullopt;
            }
            return assign_whole(s.model_settings.*m, key, v, "a whole number from -2147483648 to 2147483647");
        }
        std::optional<QString> operator()(Single Settings::*m) const {
            const auto n = parse_number(v);
            // When to_single gives no value, the member keeps its old value.
            const auto f = n ? to_single(*n) : std::nullopt;
            if (!f) return bad_value(key, v, "a number (with a decimal point) in the range of a Single");
            s.*m = *f;
            return std::nullopt;
        }
        std::optional<QString> set_double(double& target) const {
            const auto n = parse_number(v);
            if (!n) return bad_value(key, v, "a number (with a decimal point)");
            target = *n;
            return std::nullopt;
        }
        std::optional<QString> operator()(double Settings::*m) const { return set_double(s.*m); }
        // The value is parsed first and written at the model-settings offset only on success.
        std::optional<QString> operator()(ModelSettingsDouble m) const {
            double value = 0;
            if (auto e = set_double(value)) return e;
            m.set(s.model_settings, value);
            return std::nullopt;
        }
        std::optional<QString> operator()(LibraryName) const {
            if (auto e = check_library_name(v)) return e;
            s.library_name = v;
            return std::nullopt;
        }
    };
    // The Visitor holds references to settings and both texts, so it lives only for this call.
    return std::visit(Visitor{settings, l_string, v}, key->target);
}

}  // namespace tavrin
