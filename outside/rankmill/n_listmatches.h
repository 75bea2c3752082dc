#pragma once
// The key-point matcher's entry point. Every argument is passed by reference (as a
// pointer to its first element), in this order:
//   n1, loc1, desc1   key count, locations and descriptors of extract 1
//   n2, loc2, desc2   the same for extract 2
//   match_count       out: number of consistent matches found
//   match_table       out: 100 x 8 Doubles, column by column (see match_table.h)
//   score             out: grows with the number of consistent matches, >= 0
//   orient_bins       8: orientation bins of the Hough vote over a full turn
//   row_bin, col_bin  32, 32: translation bin widths of the vote, in pixels
//   scale_bin         1.0: scale bin width of the vote, in octaves
//   identity_tol      0.5: the verified transform may turn by at most this many
//                     radians and scale by at most this many octaves
// Tables are held at their real key counts: loc is n x 4 (row, column, scale,
// orientation) and desc n x 128, both stored column by column with n rows, so all
// first values come first. The caller passes the extract with fewer key points first;
// the matcher works either way.
// Returns 0 on success; any other value (rankmill::MatchStatus) means the call failed
// and the outputs hold nothing usable.
#include "shared/numeric_types.h"

extern "C" tavrin::Long N_LISTMATCHES(const tavrin::Long* n1, const double* loc1, const tavrin::Long* desc1,
                                      const tavrin::Long* n2, const double* loc2, const tavrin::Long* desc2,
                                      tavrin::Long* match_count, double* match_table, double* score,
                                      const tavrin::Long* orient_bins, const tavrin::Long* row_bin,
                                      const tavrin::Long* col_bin, const double* scale_bin,
                                      const double* identity_tol);
