// The Fourier plans kept in the configuration folder serve every later start: a start
// that finds the file measures nothing, wherever its arrays happen to lie, and so does a
// second program in the same process.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <fftw3.h>
#include <cstdlib>
#include <vector>
#include "main/program/program.h"
#include "pattern/fourier_wisdom.h"
#include "support/program_setup.h"
#include "support/qt_test_app.h"
#include "support/scripted_ui_port.h"

using namespace tavrin;

namespace {

// Holds blocks of the transform arrays' size and frees every other one, so that arrays
// allocated next land in holes other than where the first start's arrays lay.
struct ScatteredHeap {
    std::vector<void*> held;
    ScatteredHeap() {
        std::vector<void*> all;
        for (int k = 0; k < 6; ++k) all.push_back(std::malloc(sizeof(double) * kGridSize * kGridSize + 4096 * k));
        for (size_t k = 0; k < all.size(); ++k) {
            if (k % 2 == 0) std::free(all[k]);
            else held.push_back(all[k]);
        }
    }
    ~ScatteredHeap() {
        for (void* p : held) std::free(p);
    }
};

}  // namespace

TEST(KeptFourierPlans, LaterStartsAndASecondProgramMeasureNothing) {
    tavrin::testing::qt_test_app();
    QTemporaryDir exe;
    const ProgramOptions options = tavrin::testing::test_program_options(exe.path());
    const QString path = options.configuration_folder + FourierWisdom::file_name();
    tavrin::testing::ScriptedUiPort ui;

    // The first start on a machine: nothing kept, the plans are measured and kept.
    fftw_forget_wisdom();
    {
        FourierWisdom wisdom(path);
        EXPECT_FALSE(wisdom.loaded());
        Program first(ui, options);
        EXPECT_TRUE(wisdom.has_new_plans());
        ASSERT_TRUE(wisdom.keep_new_plans());
    }

    // A later start knows only the file.
    fftw_forget_wisdom();
    ScatteredHeap scattered;
    FourierWisdom wisdom(path);
    ASSERT_TRUE(wisdom.loaded());
    Program later(ui, options);
    EXPECT_FALSE(wisdom.has_new_plans()) << "a start with the kept plans measured again";

    // A second program while the first is open.
    ScatteredHeap more;
    Program second(ui, options);
    EXPECT_FALSE(wisdom.has_new_plans()) << "a second program measured again";
}
