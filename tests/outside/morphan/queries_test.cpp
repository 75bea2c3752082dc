#include <gtest/gtest.h>
#include "body_scene.h"

namespace tavrin::testing {
namespace {
TEST(Queries, Placeholder) { SUCCEED(); }
}  // namespace
}  // namespace tavrin::testing
