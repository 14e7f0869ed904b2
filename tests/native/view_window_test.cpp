#include "engine/view_window.h"

#include <gtest/gtest.h>

TEST(view_window, placeholder_builds) { ViewWindow v; EXPECT_EQ(v.width, 240); }
