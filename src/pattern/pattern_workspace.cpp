/*
 * Sorts the aspect's pattern name into kinds by case-sensitive match and rebuilds the workspace's
 * filter bank from the aspect settings.
 */
#include "pattern/pattern_workspace.h"

#include "shared/settings.h"

namespace tavrin {

bool pattern_is_none(const Settings& s) { return s.pattern == QStringLiteral("none"); }
bool pattern_has_dots(const Settings& s) { return s.pattern.contains(QStringLiteral("dots"), Qt::CaseSensitive); }
bool pattern_is_black(const Settings& s) { return s.pattern.contains(QStringLiteral("black"), Qt::CaseSensitive); }

void rebuild_filter_bank(PatternWorkspace& ws, const Settings& s) {
    if (pattern_is_none(s)) return;
    // A name containing "dots" gets dot filters whatever else it holds; every other name but
    // "none" gets stripe filters over the angle range.
    if (pattern_has_dots(s))
        calc_dot_wavelet(ws.fft, ws.bank, s.from_r, s.to_r, s.step_r);
    else
        calc_stripe_wavelet(ws.fft, ws.bank, s.from_r, s.to_r, s.step_r, s.from_theta_deg, s.to_theta_deg,
                            s.step_theta_deg, s.sigmax_ratio, s.sigmay);
}

}  // namespace tavrin
