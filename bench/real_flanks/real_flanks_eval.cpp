// Accuracy of every comparison on a folder of real flank extracts.
//
//   real_flanks_eval <folder> [--project DIR] [--aspect NAME] [--set field=value ...]
//                    [--only keys,score1,score2,old,combination] [--by-quality] [--prior P]
//
// <folder> holds labels.txt ("name id quality" a line) and the 256 by 256 grey PGM of
// each name. Each extract goes through the pipeline as "Save extract" files it for the
// aspect (default Flank) of the project in DIR (korvix.ini and project.db; default: a
// sample project made in a temporary folder); --set replaces a field of the aspect row.
// Every extract is then the query against all others, with each comparison and with
// the standardised combination the review ranks. --only runs the named comparisons
// and makes only the files they need; --combine puts only the named comparisons into the
// combination, as if the other letters were empty. --pictures writes what the pipeline made of each
// extract (detrended image, response map, counted spots) into DIR, made when missing.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>
#include "cpu_clock.h"
#include "flank_features.h"
#include "flank_folder.h"
#include "flank_project.h"
#include "pair_scores.h"
#include "rank_report.h"
#include "standardised_combination.h"

using namespace tavrin;
using namespace tavrin::bench;

namespace {

struct Options {
    QString folder, project, aspect = QStringLiteral("Flank");
    QStringList overrides;
    QStringList only;  // empty: all
    QStringList combine;  // comparisons in the combination; empty: every one whose letter is set
    QString pictures;
    bool by_quality = false;
    double prior = kDefaultPrior;
};

int usage() {
    std::fprintf(stderr,
                 "usage: real_flanks_eval <folder> [--project DIR] [--aspect NAME] [--set field=value ...]\n"
                 "                        [--only keys,score1,score2,old,combination] [--combine keys,score1,score2,old]\n"
                 "                        [--by-quality] [--prior P]\n"
                 "                        [--pictures DIR]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    const QStringList known{"keys", "score1", "score2", "old", "combination"};
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        auto value = [&]() -> QString { return i + 1 < argc ? QString::fromLocal8Bit(argv[++i]) : QString(); };
        if (a == "--project") o.project = value();
        else if (a == "--aspect") o.aspect = value();
        else if (a == "--set") o.overrides << value();
        else if (a == "--only") o.only = value().split(u',', Qt::SkipEmptyParts);
        else if (a == "--combine") o.combine = value().split(u',', Qt::SkipEmptyParts);
        else if (a == "--by-quality") o.by_quality = true;
        else if (a == "--pictures") o.pictures = value();
        else if (a == "--prior") {
            const auto p = parse_prior(value());
            if (!p) return false;
            o.prior = *p;
        } else if (a.startsWith("--") || !o.folder.isEmpty()) return false;
        else o.folder = a;
    }
    for (const QString& w : o.only + o.combine)
        if (!known.contains(w) || (w == QLatin1String("combination") && o.combine.contains(w))) return false;
    return !o.folder.isEmpty();
}

void print_settings(const FlankProject& p) {
    const Settings& s = p.settings;
    std::printf("settings: aspect %s of %s: pattern %s, cell_type %s, show_n_spots %d, all_green %d, radii %d..%d "
                "step %d, angles %d..%d step %d, sigmax_ratio %.2f, sigmay %.2f, use_cell %d, avg_depth_default %d, "
                "dilate_proportion %.2f\n",
                p.aspect.toUtf8().constData(), p.source.toUtf8().constData(), s.pattern.toUtf8().constData(),
                s.cell_type.toUtf8().constData(), int(s.show_n_spots), int(s.all_green), int(s.from_r), int(s.to_r),
                int(s.step_r), int(s.from_theta_deg), int(s.to_theta_deg), int(s.step_theta_deg), s.sigmax_ratio,
                s.sigmay, int(s.use_cell), int(s.avg_depth_default), double(s.dilate_proportion));
    std::printf("letters: old-style %s, score 1 %s, score 2 %s, key points %s\n",
                p.letters.pairscan.toUtf8().constData(), p.letters.compnew_corr.toUtf8().constData(),
                p.letters.compnew_spot.toUtf8().constData(), p.letters.compsift.toUtf8().constData());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) return usage();
    const double start = cpu_seconds();
    try {
        const std::vector<FlankPicture> pictures = read_flank_folder(o.folder);
        const FlankProject project = load_flank_project(o.project, o.aspect, o.overrides);
        print_settings(project);
        auto wanted = [&](const char* w) { return o.only.isEmpty() || o.only.contains(QLatin1String(w)); };
        const bool combination = wanted("combination");
        // As if the letters of the comparisons left out were empty.
        auto combined = [&](const char* w) { return o.combine.isEmpty() || o.combine.contains(QLatin1String(w)); };
        const AlgyLetters& L = project.letters;
        // The combination's letters: the new-style line carries score 1 when its letter
        // is set, else score 2.
        const bool corr = !L.compnew_corr.isEmpty() && combined("score1");
        const bool comb_old = combination && !L.pairscan.isEmpty() && combined("old");
        const bool comb_s1 = combination && corr;
        const bool comb_s2 = combination && !corr && !L.compnew_spot.isEmpty() && combined("score2");
        const bool comb_keys = combination && !L.compsift.isEmpty() && combined("keys");
        Comparisons which;
        which.new_style = wanted("score1") || wanted("score2") || comb_s1 || comb_s2;
        which.old_style = wanted("old") || comb_old;
        which.keys = wanted("keys") || comb_keys;
        which.pictures = o.pictures;

        FlankFeatures f;
        make_flank_features(pictures, project, which, f);
        std::printf("%zu extracts made in %.1f s CPU: %.1f counted spots, %.1f seed sets (%d without), %.0f key "
                    "points on average\n\n",
                    pictures.size(), f.seconds, f.mean_spots, f.mean_seed_sets, f.without_seeds, f.mean_keys);

        ScoreTable s1, s2, old, keys;
        if (which.new_style) new_style_tables(f, s1, s2);
        if (which.old_style) old = old_style_table(f);
        if (which.keys) keys = key_point_table(f);
        s1.letter = L.compnew_corr, s2.letter = L.compnew_spot, old.letter = L.pairscan, keys.letter = L.compsift;

        std::vector<const ScoreTable*> parts;
        std::vector<ScoreModel> rows, measured;
        auto show = [&](const ScoreTable& t, bool print, bool in_combination) {
            const RankReport r = rank_report(t, pictures);
            if (print) print_report(t, r, o.by_quality);
            if (!in_combination) return;
            const auto row = project.stats.find(t.letter);
            parts.push_back(&t);
            rows.push_back(row != project.stats.end() ? row->second : ScoreModel{});
            measured.push_back({r.same.mean, r.same.sd, r.different.mean, r.different.sd,
                                row != project.stats.end() ? row->second.p : kDefaultPrior});
        };
        if (which.keys) show(keys, wanted("keys"), comb_keys);
        if (which.new_style) {
            show(s1, wanted("score1"), comb_s1);
            show(s2, wanted("score2"), comb_s2);
        }
        if (which.old_style) show(old, wanted("old"), comb_old);

        if (combination && !parts.empty()) {
            // Parts without a usable stats row are left out, as the review then holds raw scores.
            std::vector<const ScoreTable*> with_rows;
            std::vector<ScoreModel> usable;
            QStringList letters;
            for (size_t k = 0; k < parts.size(); ++k) {
                if (!rows[k].usable()) continue;
                with_rows.push_back(parts[k]);
                usable.push_back(rows[k]);
                letters << parts[k]->letter;
            }
            const ScoreTable c1 = standardised_combination(
                with_rows, usable, pictures, o.prior,
                QStringLiteral("combination, standardised with the project's stats rows (letters %1)").arg(letters.join(u' ')));
            print_report(c1, rank_report(c1, pictures), o.by_quality);
            const ScoreTable c2 = standardised_combination(
                parts, measured, pictures, o.prior,
                QStringLiteral("combination, standardised with stats rows filled from the means and sds above"));
            print_report(c2, rank_report(c2, pictures), o.by_quality);
            std::printf("  stats rows from the means and sds above:");
            for (size_t k = 0; k < parts.size(); ++k)
                std::printf(" %s: %.4f %.4f %.4f %.4f;", parts[k]->letter.toUtf8().constData(), measured[k].rmu_match,
                            measured[k].sigma_match, measured[k].rmu_nonmatch, measured[k].sigma_nonmatch);
            std::printf("\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "real_flanks_eval: %s\n", e.what());
        return 1;
    }
    std::printf("\ntotal %.1f s CPU\n", cpu_seconds() - start);
    return 0;
}
