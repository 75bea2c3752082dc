#include "run_test_ranking.h"
#include "test_ranking_steps.h"
#include "test_role_swap.h"

namespace tavrin {

namespace {

struct PlannedComparison {
    const std::function<void()>* entry;
    const char* piece;
};

// The comparisons of a test run, in their order (key points before leg codes), each
// when its letters are set. No ChangePtoV: the compared cells keep their roles.
std::vector<PlannedComparison> planned_comparisons(const TestRunContext& ctx) {
    const AlgyLetters& l = ctx.state.algy_letters;
    const TestRunComparisons& c = ctx.comparisons;
    std::vector<PlannedComparison> out;
    if (l.old_style()) out.push_back({&c.compare_old_style, "the old-style comparison (compare_old_style)"});
    if (l.new_style()) out.push_back({&c.compare_new_style, "the new-style comparison (compare_new_style)"});
    if (l.key_points()) out.push_back({&c.compare_sift_keys, "the key-point comparison (compare_sift_keys)"});
    if (l.legcodes()) out.push_back({&c.compare_legcodes, "the leg-code comparison (compare_legcodes)"});
    return out;
}

// Closes the comparison run on every way out of the comparisons.
class CompareRunScope {
public:
    explicit CompareRunScope(const TestRunComparisons& c) : end_(c.end_run) {
        if (c.begin_run) c.begin_run();
    }
    ~CompareRunScope() {
        try {
            if (end_) end_();
        } catch (...) {
            // Closing only lets go of the run's state; a fault here must not hide the first one.
        }
    }
    CompareRunScope(const CompareRunScope&) = delete;
    CompareRunScope& operator=(const CompareRunScope&) = delete;

private:
    const std::function<void()>& end_;
};

QString compare_and_rank(TestRunContext& ctx, const TestRunOptions& options) {
    ctx.window.move_progress_down(kProgressDropForChart);

    if (!ctx.queries.temp_all().empty()) {
        ctx.ui.message(QString::fromLatin1(kTempNotEmpty), MsgButtons::Ok, MsgIcon::Critical);
        ctx.ui.end_program();
    }
    // The operator copies the ".db" file while this question is shown; the log goes
    // into it first, so the copy holds everything.
    ctx.db.checkpoint();
    if (ctx.ui.message(QString::fromLatin1(kBackupWarning), MsgButtons::OkCancel) == MsgResult::Cancel)
        ctx.ui.end_program();

    const std::vector<PlannedComparison> planned = planned_comparisons(ctx);
    QStringList missing;
    for (const PlannedComparison& p : planned)
        if (!*p.entry) missing << QString::fromLatin1(p.piece);
    if (!missing.isEmpty()) ctx.ui.message(missing_comparisons_message(missing), MsgButtons::Ok, MsgIcon::Information);

    ctx.window.show_run_progress();
    ctx.state.in_test_run = true;

    QString not_run;
    {
        TestRoleSwap roles(ctx.db, ctx.queries, ctx.ui);
        {
            CompareRunScope compare_run(ctx.comparisons);
            for (const PlannedComparison& p : planned) {
                if (!*p.entry) continue;
                (*p.entry)();
                // A comparison that ended the program and swallowed the end must not go on.
                if (ctx.ui.ended()) throw ProgramEnded{};
                if (ctx.comparisons.not_run) not_run = ctx.comparisons.not_run();
                if (!not_run.isEmpty()) break;
            }
        }
        roles.restore();
    }
    // Ranks of a library that compared nothing would be a chart of nothing: the bar
    // goes back to where the next press finds it.
    if (!not_run.isEmpty()) {
        ctx.state.in_test_run = false;
        ctx.window.move_progress_down(-kProgressDropForChart);
        ctx.window.set_progress(0);
        return not_run;
    }

    // The saved queries tell nothing of their progress: the bar stands empty until the
    // ranks are in.
    ctx.window.show_progress_caption(QString::fromLatin1(kCalculatingRanks));
    ctx.window.set_progress(0);
    calculate_test_ranks(ctx.db, ctx.queries, options.combine);
    return {};
}

}  // namespace

QString run_test_ranking(TestRunContext& ctx, const TestRunOptions& options) {
    if (!options.last_test_result)
        if (QString not_run = compare_and_rank(ctx, options); !not_run.isEmpty()) return not_run;
    ctx.chart.draw_rank_chart(rank_chart_from(ctx.queries.overall_ranks()));
    if (!options.combine) count_ranks_by_extension(ctx.db, ctx.queries);
    if (!options.last_test_result) {
        // Under the finished chart the caption and the bar say that the run is over.
        ctx.window.show_progress_caption(QString::fromLatin1(kRanksCalculated));
        ctx.window.set_progress(1);
    }
    return {};
}

QString missing_comparisons_message(const QStringList& missing) {
    QString text = QStringLiteral("This build of tavrin does not have these comparisons yet:\n");
    for (const QString& piece : missing) text += QStringLiteral("\n- ") + piece;
    text += QStringLiteral("\n\nThe test run goes on without them, so the ranks leave their algorithms out.");
    return text;
}

}  // namespace tavrin
