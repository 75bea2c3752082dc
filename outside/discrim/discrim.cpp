#include "discrim.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <algorithm>
#include <array>
#include <cmath>

using namespace tavrin;
using namespace tavrin::discrim;

extern "C" void N_DISCRIM(const double* samples, const Long* n, double* constants, double* coefficients,
                          const Long* count) {
    const int classes = std::clamp<int>(*count, 0, kMaxClasses);
    const int rows = std::clamp<int>(*n, 0, kSampleRows);
    auto at = [&](int row, int col) { return samples[row + kSampleRows * col]; };  // 0-based

    std::array<Eigen::Vector3d, kMaxClasses> mean;
    std::array<int, kMaxClasses> members{};
    for (auto& m : mean) m.setZero();
    // The class (0-based) and colour of a usable sample row; -1 for a row left out.
    auto sample = [&](int r, Eigen::Vector3d& x) {
        const double c = at(r, 0);
        const int k = int(std::lrint(c)) - 1;
        if (!(c >= 1) || k < 0 || k >= classes) return -1;
        x = Eigen::Vector3d(at(r, 1), at(r, 2), at(r, 3));
        return x.allFinite() ? k : -1;
    };
    Eigen::Vector3d x;
    for (int r = 0; r < rows; ++r) {
        const int k = sample(r, x);
        if (k < 0) continue;
        mean[k] += x;
        ++members[k];
    }
    int used_classes = 0, total = 0;
    for (int k = 0; k < classes; ++k)
        if (members[k] > 0) mean[k] /= members[k], ++used_classes, total += members[k];

    // Pooled within-class covariance; the ridge keeps it invertible for flat classes
    // (one sample, or identical colours) and keeps the scores of ordinary size.
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (int r = 0; r < rows; ++r) {
        const int k = sample(r, x);
        if (k < 0) continue;
        const Eigen::Vector3d d = x - mean[k];
        cov += d * d.transpose();
    }
    const int dof = total - used_classes;
    if (dof > 0) cov /= dof;
    const double ridge = std::max(1.0, 1e-3 * cov.trace() / 3.0);
    cov += ridge * Eigen::Matrix3d::Identity();
    const Eigen::LDLT<Eigen::Matrix3d> solver(cov);

    // Equal priors: the decision is by distance to the class means alone, however
    // unevenly the operator sampled the classes.
    for (int k = 0; k < classes; ++k) {
        if (members[k] == 0) {
            constants[k] = kEmptyClassConstant;
            for (int j = 0; j < 3; ++j) coefficients[k + kMaxClasses * j] = 0.0;
            continue;
        }
        const Eigen::Vector3d w = solver.solve(mean[k]);
        constants[k] = -0.5 * mean[k].dot(w);
        for (int j = 0; j < 3; ++j) coefficients[k + kMaxClasses * j] = w[j];
    }
}
