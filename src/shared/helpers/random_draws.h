#pragma once
// Random numbers that are the same under every compiler and standard library.
// std::mt19937's output is fixed bit for bit by the standard, but how
// std::uniform_real_distribution, std::normal_distribution and the rest turn it into
// numbers is left to each library; so the mapping is done here. It is the mapping
// libstdc++ uses, so that figures measured with it before stay as they were.
// Draw each number in a statement of its own: the order in which the arguments of
// one call are evaluated differs between compilers.
#include <cmath>
#include <cstdint>
#include <random>

namespace tavrin {

// Uniform in [0, 1): two 32-bit outputs, the first as the low half.
inline double draw_unit(std::mt19937& rng) {
    const double low = double(rng());
    const double high = double(rng());
    const double u = (low + high * 4294967296.0) / 18446744073709551616.0;
    return u < 1.0 ? u : std::nextafter(1.0, 0.0);
}

// Uniform in [lo, hi).
inline double draw_between(std::mt19937& rng, double lo, double hi) { return draw_unit(rng) * (hi - lo) + lo; }

// Uniform over the whole numbers lo..hi (both included): the top 32 bits of the output
// times the count, redrawn where that would favour some numbers (Lemire's method).
inline int draw_whole(std::mt19937& rng, int lo, int hi) {
    const std::uint32_t count = std::uint32_t(std::int64_t(hi) - lo + 1);
    std::uint64_t product = std::uint64_t(std::uint32_t(rng())) * count;
    if (std::uint32_t(product) < count) {
        const std::uint32_t threshold = std::uint32_t(-count) % count;
        while (std::uint32_t(product) < threshold) product = std::uint64_t(std::uint32_t(rng())) * count;
    }
    return int(std::int64_t(lo) + std::int64_t(product >> 32));
}

// Exponential with the given rate.
inline double draw_exponential(std::mt19937& rng, double rate) { return -std::log(1.0 - draw_unit(rng)) / rate; }

// Normal draws by Marsaglia's polar method: each accepted pair of uniforms gives two
// numbers, the second kept for the next call.
class NormalDraws {
public:
    NormalDraws(double mean, double sd) : mean_(mean), sd_(sd) {}

    double operator()(std::mt19937& rng) {
        double z;
        if (has_saved_) {
            has_saved_ = false;
            z = saved_;
        } else {
            double x, y, r2;
            do {
                x = 2.0 * draw_unit(rng) - 1.0;
                y = 2.0 * draw_unit(rng) - 1.0;
                r2 = x * x + y * y;
            } while (r2 > 1.0 || r2 == 0.0);
            const double scale = std::sqrt(-2 * std::log(r2) / r2);
            saved_ = x * scale;
            has_saved_ = true;
            z = y * scale;
        }
        return z * sd_ + mean_;
    }

private:
    double mean_, sd_;
    double saved_ = 0;
    bool has_saved_ = false;
};

}  // namespace tavrin
