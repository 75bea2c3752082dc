#pragma once
// A leg-code project for presses through the real leg-code driver: pending and
// library cells of distinct animals, presses as Start runs them, and the state a
// press leaves, to compare a press under faults with an uninterrupted one.
#include <QDir>
#include <QFile>
#include <string>
#include <vector>
#include "compare/change_p_to_v.h"
#include "compare/compare_legcodes.h"
#include "compare/results_intake.h"
#include "compare_harness.h"

namespace tavrin::testing {

inline QString pending_cell(int p) { return QStringLiteral("P%1_LC").arg(p, 3, 10, QChar('0')); }
inline QString library_cell(int q) { return QStringLiteral("L%1_LC").arg(q, 4, 10, QChar('0')); }

// Leg-code cells of distinct animals, each with a code made from its number.
inline void add_legcode_cells(FixtureDb& fx, int pending, int library) {
    ProjectDatabase::Transaction tx(fx.db());
    auto add = [&](const QString& cell, int k, const char* automatch) {
        fx.add_cell(cell, cell.left(cell.size() - 3), QStringLiteral("A") + cell, "LegCode", "M", automatch);
        fx.exec("INSERT INTO codes (cell, code) VALUES (?, ?)", {cell, QString::number(k * 7919 % 100000, 16)});
    };
    for (int p = 0; p < pending; ++p) add(pending_cell(p), p + 1, "P");
    for (int q = 0; q < library; ++q) add(library_cell(q), q + 5000, "L");
    fx.exec("INSERT INTO stats VALUES ('LegCode', 'h', 3.5, 0.5, 1, 0.8, 0.1)");
    tx.commit();
}

// Everything a press leaves in the database, a line a row.
inline std::vector<std::string> project_state(FixtureDb& fx) {
    std::vector<std::string> all;
    for (const char* sql : {"SELECT 'temp', imgPname, imgFname, pname, fname, score FROM temp ORDER BY pname, fname",
                            "SELECT 'distribution', filename, Ln, Ls, Lss, Rn, Rs, Rss FROM distribution "
                            "ORDER BY filename",
                            "SELECT 'cells', cell, AutoMatch FROM cells ORDER BY cell"})
        for (const QVariantList& row : fx.rows(sql)) {
            QStringList fields;
            for (const QVariant& v : row) fields << v.toString();
            all.push_back(fields.join(' ').toStdString());
        }
    return all;
}

inline void press(CompareHarness& h, const QString& batch) {
    h.options.batch_size_text = batch;
    auto run = h.run();
    compare_legcodes(*run);
    change_p_to_v(*run);
}

inline void set_multi_core(CompareHarness& h, bool on) {
    h.options.multi_core = on;
    h.options.multi_core_aspect = "LegCode";
    h.options.multi_core_side = "M";
}

// A press cut off right after the intake of its results file, before its cells moved
// on: they are still pending. The file is deleted, as the intake's press deletes it
// next, unless `keep_file`.
inline void press_cut_after_intake(CompareHarness& h, const QString& batch = QStringLiteral("200"),
                                   bool keep_file = false) {
    set_multi_core(h, true);  // leaves the file for the intake below
    h.options.batch_size_text = batch;
    {
        auto run = h.run();
        compare_legcodes(*run);
        add_results_to_tables(*run, "LegCode", "M", "h");
    }
    if (!keep_file) QFile::remove(h.path("LegCode", "M", "h"));
    set_multi_core(h, false);
}

inline QStringList files_in(const QString& folder, const QString& pattern) {
    return QDir(folder).entryList({pattern}, QDir::Files);
}

}  // namespace tavrin::testing
