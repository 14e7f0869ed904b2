#include "render/renderer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "settings/settings_key.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

// A render reads and writes settings only in its fractals' own stores: the
// process's store stays installed and empty, and a stored text of the user's
// does not change the picture.
TEST(renderer, leaves_the_processs_settings_alone) {
  TestEnvironment env;
  TempDir dir;
  RenderOptions options;
  options.width = 12;
  options.height = 10;
  options.quiet = true;
  options.sync = false;
  options.output = dir.File(L"plain.bmp");
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  ASSERT_EQ(RunRender(options, err), kRenderDone);
  EXPECT_EQ(&CurrentSettingsStore(), &env.store);
  EXPECT_FALSE(env.store.KeyExists(SettingsKey().Path()));

  SettingsKey().WriteString(L"Mandelbrot", L"-0.8,-0.2,-0.6,0.0,300,0.1,0.0,0,1,30");
  options.output = dir.File(L"after.bmp");
  ASSERT_EQ(RunRender(options, err), kRenderDone);
  EXPECT_EQ(ReadFileBytes(dir.File(L"after.bmp")), ReadFileBytes(dir.File(L"plain.bmp")));
  std::fclose(err);
}
