#pragma once
// Scores of two cells' leg codes: each cell has up to kMaxLegCodes codes and the
// pair's score is the best over all code pairs. Characters are compared exactly;
// a "*" in a code stands for an empty position and never matches.
#include <QString>
#include <span>

namespace tavrin {

inline constexpr int kMaxLegCodes = 15;

// Best number of equal characters over every relative offset at which the two codes
// overlap: a whole number from 0 to the shorter code's length.
double legcode_shift_score(std::span<const QString> codes_a, std::span<const QString> codes_b);

// Codes laid side by side from their first character: (len(a) + sum) / (2 len(a))
// where sum counts +1 for each equal and -1 for each unequal comparable position.
// Between 0 and 1; a code pair without comparable position gives 0.5; an empty code
// a contributes nothing.
double legcode_fixed_score(std::span<const QString> codes_a, std::span<const QString> codes_b);

// fixLegCode_value 1 selects the fixed score, anything else the shift score.
inline double legcode_score(unsigned char fix_legcode_value, std::span<const QString> a,
                            std::span<const QString> b) {
    return fix_legcode_value == 1 ? legcode_fixed_score(a, b) : legcode_shift_score(a, b);
}

}  // namespace tavrin
