// The record of the pending cells taken in (taken_cells) as the program's own flows
// change a cell's AutoMatch: a cell that becomes pending anew is taken in again,
// exactly once however its press is cut off; the test run's parking of pending cells
// ("T") and back keeps the record.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include "compare/results_intake.h"
#include "legcode_press.h"

using namespace tavrin;
using namespace tavrin::testing;

namespace {

const QString kSubject = QStringLiteral("P900_LC");

// The subject is the one pending cell, and the last cell added.
void add_subject(FixtureDb& fx) {
    fx.add_cell(kSubject, "P900", "AP900", "LegCode", "M", "P");
    fx.exec("INSERT INTO codes (cell, code) VALUES (?, 'b1e5')", {kSubject});
}


}  // namespace

TEST(IntakeRecord, ACellPendingAnewIsTakenInAgainExactlyOnce) {
    const struct {
        const char* name;
        bool compared_first;  // the first press ends (the subject moves to "V"), else it is cut after its intake
        std::function<void(CompareHarness&)> change;
        int times;  // how often the subject's lines end up counted
    } cases[] = {
        {"saved again", true, [](CompareHarness& h) { h.queries.set_automatch(kSubject, "P"); }, 2},
        {"extracted anew under its cell number", true,
         [](CompareHarness& h) {
             const QVariant no = h.fixture.scalar("SELECT cell_no FROM cells WHERE cell = ?", {kSubject});
             h.fixture.exec("DELETE FROM cells WHERE cell = ?", {kSubject});
             h.fixture.add_cell(kSubject, "P900", "AP900", "LegCode", "M", "P");
             ASSERT_EQ(h.fixture.scalar("SELECT cell_no FROM cells WHERE cell = ?", {kSubject}), no);
         },
         2},
        {"parked by the test run and back", false,
         [](CompareHarness& h) {
             h.queries.park_pending();
             ASSERT_EQ(h.fixture.automatch(kSubject), "T");
             h.queries.unpark_pending();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CompareHarness h;
        add_legcode_cells(h.fixture, 0, 6);
        add_subject(h.fixture);
        if (c.compared_first)
            press(h, "200");
        else
            press_cut_after_intake(h);
        const QVariantList once = h.distribution(kSubject + ".h");
        ASSERT_EQ(once.size(), 6);
        ASSERT_EQ(once[0].toInt(), 6);  // Ln: one line for each library cell

        c.change(h);
        ASSERT_EQ(h.fixture.automatch(kSubject), "P");
        // The press that compares it again is cut after its intake and pressed again.
        press_cut_after_intake(h);
        press(h, "200");

        EXPECT_EQ(h.fixture.automatch(kSubject), "V");
        const QVariantList now = h.distribution(kSubject + ".h");
        ASSERT_EQ(now.size(), once.size());
        for (int k = 0; k < once.size(); ++k) EXPECT_DOUBLE_EQ(now[k].toDouble(), c.times * once[k].toDouble()) << k;
    }
}
