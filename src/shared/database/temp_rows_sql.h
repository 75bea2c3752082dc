#pragma once
// SQL text for reading the `temp` rows of one pname through its indexes; for queries
// written as string literals ("... WHERE" TAVRIN_PNAME_ROWS(":pPname") "...").
//
// The temp rows of one pname (cell, "." and letter), found in two parts that exclude
// each other. The intake writes as imgPname the picture that the cell was cut from:
// the cell name less 3 characters, or less 7 with a side mark (".RW", ".RL", ".LW",
// ".LL"), so pname less 5 or 9. Such rows lie together in the index on (imgPname,
// pname, ...) under one of these two names; looking under both needs no rule for
// which. Every other row is in the partial index on pname whose condition schema.sql
// states in the words of TAVRIN_STRAY_ROWS (SQLite reads a partial index only for a
// query that repeats its condition). Both parts ignore letter case, as pname = ? did.
#define TAVRIN_PNAME_ROWS(p) \
    " imgPname IN (substr(" p ", 1, length(" p ") - 5), substr(" p ", 1, length(" p ") - 9)) AND pname = " p " "
#define TAVRIN_STRAY_ROWS \
    " imgPname IS NOT substr(pname, 1, length(pname) - 5) AND imgPname IS NOT substr(pname, 1, length(pname) - 9) "
