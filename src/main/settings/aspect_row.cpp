/*
 * Copies one row of table aspects into Settings through a fixed table of field names, each tied to
 * a member pointer or a ModelSettings offset held in a std::variant. apply_aspect_row finds each
 * name in the record, maps Null to empty text, zero or an error, and lets the Assign visitor
 * convert the value. Changes go to a copy that replaces the caller's settings only after every
 * field has converted.
 */
#include "aspect_row.h"

#include <QVariant>
#include <array>
#include <variant>
#include "value_conversion.h"

namespace tavrin {
namespace {

using Target = std::variant<QString Settings::*, bool Settings::*, Integer Settings::*, Long Settings::*,
                            double Settings::*, ModelSettingsDouble>;

struct Field {
    const char* name;
    Target target;
    bool used;  // false: kept, read by nothing; an empty value is taken as zero
};

// Fields are checked in this order, so the first missing or bad one is reported; aspect_row_fields
// lists them in the same order.
const std::array<Field, 27> kFields{{
    {"pattern", &Settings::pattern, true},
    {"model_fname", &Settings::model_fname, true},
    {"cell_type", &Settings::cell_type, true},
    {"dorsal_midline", &Settings::dorsal_midline, false},
    {"adjust_extract", &Settings::adjust_extract, false},
    {"no_order", &Settings::no_order, true},
    {"left_right", &Settings::left_right, true},
    {"show_n_spots", &Settings::show_n_spots, true},
    {"morphan_code", &Settings::morphan_code, false},
    {"scale_special", ModelSettingsDouble{offsetof(ModelSettings, scale_special)}, true},
    {"scale_mid", ModelSettingsDouble{offsetof(ModelSettings, scale_mid)}, true},
    {"scale_overspill", ModelSettingsDouble{offsetof(ModelSettings, scale_overspill)}, true},
    {"scale_mag", ModelSettingsDouble{offsetof(ModelSettings, scale_mag)}, true},
    {"scale_edge", ModelSettingsDouble{offsetof(ModelSettings, scale_edge)}, true},
    {"scale_stiff", ModelSettingsDouble{offsetof(ModelSettings, scale_stiff)}, true},
    {"scale_twist", ModelSettingsDouble{offsetof(ModelSettings, scale_twist)}, true},
    {"scale_thin", ModelSettingsDouble{offsetof(ModelSettings, scale_thin)}, true},
    {"from_r", &Settings::from_r, true},
    {"to_r", &Settings::to_r, true},
    {"step_r", &Settings::step_r, true},
    {"from_theta_deg", &Settings::from_theta_deg, true},
    {"to_theta_deg", &Settings::to_theta_deg, true},
    {"step_theta_deg", &Settings::step_theta_deg, true},
    {"sigmax_ratio", &Settings::sigmax_ratio, true},
    {"sigmay", &Settings::sigmay, true},
    {"all_green", &Settings::all_green, true},
    {"merged_only", &Settings::merged_only, false},
}};

// Sets one target from a value; false when it does not convert.
struct Assign {
    Settings& s;
    QVariant v;  // never Null here

    // Text always converts, so a text field can fail only by being missing.
    bool operator()(QString Settings::*m) const {
        s.*m = v.toString();
        return true;
    }
    // When variant_boolean gives no value, the target keeps its old value and false reports the
    // failure.
    bool operator()(bool Settings::*m) const {
        const auto b = variant_boolean(v);
        if (b) s.*m = *b;
        return b.has_value();
    }
    template <class T>
    bool whole(T& target) const {
        const auto n = variant_number(v);
        const auto w = n ? round_to<T>(*n) : std::nullopt;
        if (w) target = *w;
        return w.has_value();
    }
    bool operator()(Integer Settings::*m) const { return whole(s.*m); }
    bool operator()(Long Settings::*m) const { return whole(s.*m); }
    bool real(double& target) const {
        const auto n = variant_number(v);
        if (n) target = *n;
        return n.has_value();
    }
    bool operator()(double Settings::*m) const { return real(s.*m); }
    bool operator()(ModelSettingsDouble m) const {
        double value = 0;
        if (!real(value)) return false;
        m.set(s.model_settings, value);
        return true;
    }
};

}  // namespace

const QStringList& aspect_row_fields() {
    static const QStringList names = [] {
        QStringList n;
        for (const Field& f : kFields) n << QLatin1String(f.name);
        return n;
    }();
    return names;
}

QString no_aspect_row_message(const QString& aspect) {
    return QStringLiteral("The aspect \"%1\" has no row in table aspects.").arg(aspect);
}

std::optional<QString> apply_aspect_row(Settings& settings, const QString& aspect, const QSqlRecord& row) {
    // Because settings is replaced only at the end, an error returned part way leaves the caller's
    // settings as they were.
    Settings work = settings;
    for (const Field& f : kFields) {
        const QString name = QLatin1String(f.name);
        const int index = row.indexOf(name);
        // Lookup is by name, so extra columns and any column order are accepted, but one missing
        // field stops the whole row.
        if (index < 0)
            return QStringLiteral("The row of aspect \"%1\" in table aspects has no field %2.").arg(aspect, name);
        QVariant value = row.value(index);
        if (value.isNull()) {
            // An unused field's Null becomes 0 and is converted like any other value, while a Null
            // in a used field that is not text is an error.
            if (std::holds_alternative<QString Settings::*>(f.target)) {
                value = QString();
            } else if (!f.used) {
                value = 0;
            } else {
                return QStringLiteral("The field %1 of aspect \"%2\" in table aspects is empty.").arg(name, aspect);
            }
        }
        // For example, "abc" in from_r fails variant_number, and the message quotes "abc".
        if (!std::visit(Assign{work, value}, f.target))
            return QStringLiteral("The field %1 of aspect \"%2\" in table aspects holds \"%3\", "
                                  "which does not convert to its type.")
                .arg(name, aspect, value.toString());
    }
    settings = std::move(work);
    return std::nullopt;
}

}  // namespace tavrin
