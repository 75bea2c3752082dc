/*
 * Builds the whole program on the fixture database for tests that must see which later subsystems
 * were handed control. The constructor writes the given korvix.ini, optionally installs the
 * outside program stubs, builds the Program, copies its own hand-overs into real, then replaces
 * most of them with recorders that push a name onto calls. Tests then pick a run mode with choose
 * and press Start with press, whose false result means the program ended.
 */
#pragma once
// The whole program on the fixture database, with the later subsystems recorded.
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>
#include "main/program/program.h"
#include "support/program_setup.h"
#include "support/fixture_db.h"
#include "support/outside_program_stubs.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

namespace tavrin::testing {

struct ProgramRig {
    FixtureDb fixture;
    QTemporaryDir exe_dir;
    ScriptedUiPort ui;
    std::unique_ptr<Program> program;
    ModeHandovers real;  // the program's own hand-overs, before the recording ones
    std::vector<std::string> calls;
    int merges_applied = 0;
    // 'a' makes the recorded extraction window accept the extract, 's' scrap it; any other letter
    // leaves both flags false.
    char window_outcome = 's';

    explicit ProgramRig(const QByteArray& korvix = "[sample]\r\nMultiAspect=False\r\n", bool real_legcodes = false,
                        bool with_programs = true) {
        tavrin::testing::qt_test_app();
        QFile ini(fixture.folder() + "korvix.ini");
        ini.open(QIODevice::WriteOnly);
        ini.write(korvix);
        ini.close();
        ProgramOptions options = tavrin::testing::test_program_options(exe_dir.path());
        // Without the stubs the exe folder holds no outside programs, which Start reports as
        // missing.
        if (with_programs) install_outside_program_stubs(exe_dir.path());
        program = std::make_unique<Program>(ui, options);
        ModeHandovers& h = program->handovers();
        // Copied before the loop below replaces the slots, so real keeps the program's own
        // hand-overs.
        real = h;
        for (auto [slot, name] : {std::pair{&h.compare_old_style, "old"}, {&h.compare_new_style, "new"},
                                  {&h.compare_legcodes, "legcodes"}, {&h.compare_sift_keys, "sift"},
                                  {&h.ChangePtoV, "PtoV"}, {&h.calc_stripe_wavelet, "stripes"},
                                  {&h.calc_dot_wavelet, "dots"}, {&h.show_extract, "show_extract"}}) {
            // With real_legcodes the leg-code comparison and ChangePtoV keep the program's own
            // versions.
            if (real_legcodes && (slot == &h.compare_legcodes || slot == &h.ChangePtoV)) continue;
            *slot = [this, n = std::string(name)] { calls.push_back(n); };
        }
        h.apply_id_merges = [this] { ++merges_applied; };
        h.extraction_window = [this] {
            calls.push_back("window");
            program->state().extract.accepted = window_outcome == 'a';
            program->state().extract.scrapped = window_outcome == 's';
        };
        FormMain& w = program->window();
        tavrin::testing::point_at_project(w, fixture.path(), fixture.folder());
    }

    // Only the leg codes are switched on (with real_legcodes, the real leg-code driver
    // and ChangePtoV run; lock file "LegCodeM.lock"): the pending IMG001_LC and the
    // library IMG003_LC share a code.
    void leg_codes_only() {
        // Blanks the letter of every other algorithm type, leaving only leg codes switched on.
        fixture.exec("UPDATE algy SET letter = '' WHERE type <> 'legcode'");
        fixture.exec("INSERT INTO aspects (aspect, aspect_letter, cell_type, pattern) VALUES "
                     "('LegCode', 'LC', 'none', 'none')");
        fixture.exec("INSERT INTO stats VALUES ('LegCode', 'h', 0.8, 0.1, 0.3, 0.1, 0.1)");
        fixture.add_cell("IMG001_LC", "IMG001", "Ab01", "LegCode", "M", "P");
        fixture.add_cell("IMG003_LC", "IMG003", "7B", "LegCode", "M", "L");
        fixture.exec("INSERT INTO codes (cell, code) VALUES ('IMG001_LC', 'ab12'), ('IMG003_LC', 'ab12')");
    }

    void choose(RunMode m) { program->window().set_checked(mode_option_name(m), true); }
    // Returns false only when the press ended the program by throwing ProgramEnded; other
    // exceptions pass through.
    bool press() {
        try {
            program->driver().cmdStart_click();
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }
};

}  // namespace tavrin::testing
