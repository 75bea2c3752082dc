// The Extract press on one core: sampling positions, photo samples and one view ray per
// cell of a 256 by 256 grid with oversampling 2 (the sample project's settings), on the
// sample body model placed in a back view and a flank view. Prints the time per Extract
// and a digest of the extract grids, which must not change when only the speed does.
// Times are the thread's processor time, so other work on the machine does not count.
#include <QImage>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include "tests/outside/morphan/body_scene.h"
#include "workbench/body_model_file.h"
#include "workbench/core/body_model.h"
#include "workbench/core/extract_sampling.h"

using namespace tavrin;
using namespace tavrin::testing;
using namespace tavrin::workbench;

namespace {

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Scene {
    ModelState state{};
    ExtractRegion region;
};

Scene load_sample(const Pose& pose) {
    Scene sc;
    std::memset(&sc.state, 0, sizeof sc.state);
    KnownPoints points;
    std::memset(&points, 0, sizeof points);
    std::vector<double> params(morphan::kParamCount, 0.0);
    const std::string path = std::string(TAVRIN_SOURCE_DIR) + "/data/sample/quadruped_body_model.txt";
    const auto r = read_body_model_file(path);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        std::exit(1);
    }
    std::array<std::string, 12> names;
    BodyModelTargets t{sc.state, sc.region, params.data(), names, points};
    apply_body_model(r.file, t);
    morphan::store_fit_record(sc.state, truth_record(sc.state, pose));
    return sc;
}

// A photograph of scattered greys and colours (the sampling reads every pixel kind).
QImage speckled_photo() {
    QImage img(1000, 650, QImage::Format_RGB32);
    unsigned s = 12345;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            s = s * 1103515245u + 12345u;
            img.setPixel(x, y, qRgb((s >> 8) & 255, (s >> 16) & 255, (x + y) & 255));
        }
    return img;
}

// FNV-1a over every cell of the three grids.
unsigned long long digest(const Extract& ex) {
    unsigned long long h = 1469598103934665603ull;
    auto add = [&h](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
    };
    for (int a = 1; a <= kGridSize; ++a)
        for (int b = 1; b <= kGridSize; ++b) {
            const double v = ex.values(a, b);
            add(&v, sizeof v);
            for (int p = 0; p < 3; ++p) {
                const Integer c = ex.rgb[p](a, b);
                add(&c, sizeof c);
            }
            const Integer m = ex.mask(a, b);
            add(&m, sizeof m);
        }
    return h;
}

// One Extract: the normals either from one find_ray per cell (a whole body built for
// every cell, as the extract once asked) or from one find_rays call for the grid.
void bench_view(const char* name, const Pose& pose) {
    const Scene sc = load_sample(pose);
    ModelSettings ms = default_settings();
    ms.core_rows = ms.core_cols = 128;
    ms.oversampling = 2;
    ExtractGrid g;
    g.rows = 2 * ms.core_rows;
    g.cols = 2 * ms.core_cols;
    g.oversampling = ms.oversampling;
    g.y0 = sc.region.y0, g.y1 = sc.region.y1, g.t0 = sc.region.theta0, g.t1 = sc.region.theta1;
    PhotoCanvas photo;
    photo.reset(speckled_photo());
    const QImage mask = photo.persistent();
    std::vector<Long> positions(2 * std::size_t(kPositionsSide) * kPositionsSide, 0);

    auto per_cell = [&](const std::vector<double>& y_theta) {
        std::vector<std::array<double, 3>> out(y_theta.size() / 2);
        for (std::size_t k = 0; k < out.size(); ++k) {
            double ray[morphan::kViewRayCount] = {};
            find_ray(&sc.state, &ms, y_theta[2 * k], y_theta[2 * k + 1], ray);
            out[k] = {ray[8], ray[9], ray[10]};
        }
        return out;
    };
    auto at_once = [&](const std::vector<double>& y_theta) { return view_normals(sc.state, ms, y_theta); };
    const std::pair<const char*, decltype(ExtractSources::normals)> ways[] = {
        {"one find_ray per cell", per_cell}, {"one find_rays call", at_once}};
    for (const auto& way : ways) {
        const int runs = 5;
        Extract ex;
        ExtractResult res;
        const double t0 = cpu_ms();
        for (int run = 0; run < runs; ++run) {
            const double corners[8] = {g.y0, g.t0, g.y0, g.t1, g.y1, g.t0, g.y1, g.t1};
            get_sampling_positions(&sc.state, &ms, g.rows, g.cols, corners, positions.data());
            ExtractSources src{photo, mask, positions, way.second};
            ex = Extract{};
            res = sample_extract(g, src, ex);
        }
        const double ms_per = (cpu_ms() - t0) / runs;
        std::printf("%-11s %-22s Extract 256x256 o=2 %8.2f ms  masked %5d  digest %016llx\n", name, way.first,
                    ms_per, res.masked, digest(ex));
    }
}

}  // namespace

int main() {
    Pose dorsal = bent_dorsal_pose();
    dorsal.scale = 6;
    Pose flank = dorsal;
    flank.roll = kPi / 2;
    bench_view("back view", dorsal);
    bench_view("flank view", flank);
    return 0;
}
