// Measures the image score models of the sample project on the sample's own animals
// and prints them as the rows of sample_score_models.cpp, with the scores behind
// them and, per aspect and letter, the standardised score (with the model's non-match
// statistics standing in for the cells', as in a new project) of the worst same-animal
// pair and the best different-animal pair.
//
//   sample_stats_bench [--keep FOLDER]    (MakeKeys and pairscanx beside it)
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include "compare/normscore.h"
#include "main/sample/sample_pair_scores.h"
#include "main/sample/sample_score_models.h"

using namespace tavrin;
using namespace tavrin::sample;

namespace {

void print_spread(const char* name, const std::vector<double>& v) {
    if (v.empty()) {
        std::printf("    %-9s none\n", name);
        return;
    }
    double sum = 0, sum2 = 0;
    for (double x : v) sum += x, sum2 += x * x;
    const double n = double(v.size());
    const double sd = v.size() > 1 ? std::sqrt(std::max(0.0, (sum2 - sum * sum / n) / (n - 1))) : 0;
    std::printf("    %-9s n %3zu  mean %.4f  sd %.4f  min %.4f  max %.4f\n", name, v.size(), sum / n, sd,
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

double standardised(double score, const sample::ScoreModel& m) {
    const tavrin::ScoreModel model{m.rmu_match, m.sigma_match, m.rmu_nonmatch, m.sigma_nonmatch, m.p};
    return double(float(normscore(float(score), {}, {}, model, kDefaultPrior)));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--keep") keep = args[i + 1];
    QTemporaryDir scratch;
    PairScoreJob job;
    job.scratch_folder = keep.isEmpty() ? scratch.path() + "/sample" : keep;
    job.body_model_source = QStringLiteral(TAVRIN_DEFAULT_BODY_MODEL);
    job.tools_folder = QCoreApplication::applicationDirPath();
    job.progress = [](const QString& step) {
        std::printf("  %s\n", qPrintable(step));
        std::fflush(stdout);
    };
    try {
        const std::vector<PairScoreSet> sets = sample_pair_scores(job);
        std::printf("\npair scores of the sample's animals (every results line):\n");
        std::vector<sample::ScoreModel> models;
        for (const PairScoreSet& s : sets) {
            std::printf("  %s %s\n", qPrintable(s.aspect), qPrintable(s.letter));
            print_spread("same", s.same);
            print_spread("different", s.other);
            const sample::ScoreModel m = measured_score_model(s);
            models.push_back(m);
            if (!s.same.empty() && !s.other.empty()) {
                const double worst_same = *std::min_element(s.same.begin(), s.same.end());
                const double best_other = *std::max_element(s.other.begin(), s.other.end());
                std::printf("    standardised: worst same-animal pair %.7f, best different-animal pair %.7f\n",
                            standardised(worst_same, m), standardised(best_other, m));
            }
        }
        std::printf("\nrows:\n");
        for (const sample::ScoreModel& m : models)
            std::printf("        {\"%s\", \"%s\", %.4f, %.4f, %.4f, %.4f, %.4g},\n", qPrintable(m.aspect),
                        qPrintable(m.letter), m.rmu_match, m.sigma_match, m.rmu_nonmatch, m.sigma_nonmatch, m.p);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample_stats_bench: %s\n", e.what());
    }
    return 1;
}
