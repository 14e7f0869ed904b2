/*
 * Checks the table of fractal types, the objects created from it, and the texts that carry their
 * parameters. An id or a name leads to a table entry, the entry tells the family and which texts
 * it accepts, and creation gives an object of the matching concrete class. The tests then follow
 * such an object through defaults, parameter texts, settings and destruction. Many of them loop
 * over the whole table, so a new type is covered by them once it has an entry. The settings store
 * is shared by the rounds of a test, so it is cleared where a check depends on it being empty.
 */
#include "types/fractal_types.h"

#include <gtest/gtest.h>

#include <vector>

#include "complex/complex_fractal.h"
#include "orbit/orbit_fractal.h"
#include "resources/strings.h"
#include "tests/support/fakes.h"

TEST(fractal_types, each_id_creates_its_type_with_its_construction_values) {
  struct Case {
    int id;
    const wchar_t* name;
    bool orbit;
    // Compared for the orbit types only; the zeros in the Mandelbrot and Julia rows are fillers,
    // since those classes are not cast to anything with these fields.
    double a, b, c;
  };
  // The values are compared exactly, so pi is written with all the digits a double needs.
  const Case cases[] = {
      {1, L"Hopalong", true, 10, 20, 30},
      {2, L"Quadruptwo", true, 40, 10, 30},
      {3, L"Threeply", true, 10, 20, 30},
      {4, L"Chip", true, 10, 20, 30},
      {5, L"Mandelbrot", false, 0, 0, 0},
      {6, L"Julia", false, 0, 0, 0},
      {7, L"Martin", true, 3.141592653589793, 0, 0},
      {8, L"Henon", true, 1.4, 0.3, 0},
      {9, L"Gingerbreadman", true, -0.1, 0, 0},
  };
  TestEnvironment env;
  MemorySurface surface(240, 268);
  for (const Case& c : cases) {
    FractalPtr fractal = CreateFractal(c.id, surface, env.host);
    ASSERT_NE(fractal, nullptr);
    EXPECT_EQ(fractal->typeId, c.id);
    EXPECT_EQ(fractal->fileTypeId, c.id);
    EXPECT_EQ(fractal->typeName, c.name);
    EXPECT_FALSE(fractal->running) << "creation starts no calculation";
    // The two casts together show that an object belongs to exactly one family, and the table's
    // family has to agree with the class that was created.
    auto* orbit = dynamic_cast<OrbitFractal*>(fractal.get());
    EXPECT_EQ(orbit != nullptr, c.orbit) << c.id;
    EXPECT_EQ(dynamic_cast<ComplexFractal*>(fractal.get()) != nullptr, !c.orbit) << c.id;
    ASSERT_NE(FindFractalType(c.id), nullptr);
    EXPECT_EQ(FindFractalType(c.id)->family,
              c.orbit ? FractalFamily::kOrbit : FractalFamily::kEscapeTime)
        << c.id;
    if (orbit != nullptr) {
      EXPECT_EQ(orbit->a, c.a) << c.id;
      EXPECT_EQ(orbit->b, c.b) << c.id;
      EXPECT_EQ(orbit->c, c.c) << c.id;
    }
  }
}

TEST(fractal_types, any_other_id_gives_a_mandelbrot) {
  TestEnvironment env;
  MemorySurface surface(16, 16);
  // 0 and 10 lie just outside the ids 1 to 9. Creation and FractalTypeFor fall back to Mandelbrot,
  // while FindFractalType reports the unknown id with nullptr, so a caller who must notice it
  // needs the latter.
  for (int id : {0, 10, -1, 1000}) {
    EXPECT_EQ(CreateFractal(id, surface, env.host)->typeId, kMandelbrotId) << id;
    EXPECT_EQ(FractalTypeFor(id).typeId, kMandelbrotId) << id;
    EXPECT_EQ(FindFractalType(id), nullptr) << id;
  }
}

TEST(fractal_types, names_come_from_the_string_table_and_match_any_case) {
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    const wchar_t* name = LoadStringText(info.nameStringId);
    ASSERT_NE(name, nullptr);
    // Compares addresses: the lookup has to return the table's own entry, not an equal one.
    EXPECT_EQ(FindFractalTypeByName(name), &info);
    EXPECT_NE(LoadStringText(info.descriptionStringId), nullptr);
  }
  EXPECT_EQ(FindFractalTypeByName(L"jULIA")->typeId, kJuliaId);
  // The whole name must match. A name cut short, one with a letter too many and the empty text
  // each find nothing.
  EXPECT_EQ(FindFractalTypeByName(L"Juli"), nullptr);
  EXPECT_EQ(FindFractalTypeByName(L"Julias"), nullptr);
  EXPECT_EQ(FindFractalTypeByName(L""), nullptr);
}

// A Mandelbrot text has ten fields and a Chip text nine. Both begin with four corners, so the
// count is what tells a text of the wrong family apart.
TEST(fractal_types, accepted_parameter_texts) {
  const FractalTypeInfo& mandelbrot = FractalTypeFor(kMandelbrotId);
  const FractalTypeInfo& chip = FractalTypeFor(kChipId);
  EXPECT_TRUE(
      mandelbrot.acceptsParameterText(L"-2.100000,-1.690000,1.000000,1.720000,200,0,0,1,1,100"));
  EXPECT_FALSE(
      mandelbrot.acceptsParameterText(L"-2.100000,-1.690000,1.000000,1.720000,200,0,0,1,1"));
  EXPECT_TRUE(
      chip.acceptsParameterText(L"-120.000000,-134.000000,120.000000,134.000000,10,20,30,5000,1"));
  EXPECT_FALSE(chip.acceptsParameterText(L"1,2,3"));
  // Not finite, or finite corners whose span is not: the view would draw nothing.
  EXPECT_FALSE(mandelbrot.acceptsParameterText(L"nan,-1,1,1,200,0,0,1,1,100"));
  // Both corners are finite, but their distance is 2e308, above the largest double of about
  // 1.8e308, so the span becomes infinite. The Chip text below does the same in the other
  // direction.
  EXPECT_FALSE(mandelbrot.acceptsParameterText(L"-1e308,-1,1e308,1,200,0,0,1,1,100"));
  EXPECT_FALSE(chip.acceptsParameterText(L"-1,-1e308,1,1e308,10,20,30,5000,1"));
  // Huge corners are fine as long as the span is finite, here 5e299.
  EXPECT_TRUE(mandelbrot.acceptsParameterText(L"1e300,-1,1.5e300,1,200,0,0,1,1,100"));
  // 127 characters do not fit the 255 bytes that loading reads.
  std::wstring longText = L"-120.000000,-134.000000,120.000000,134.000000,10,20,30,5000,1";
  // The text has 61 characters, so 66 zeros go in after the minus sign. They change the length but
  // not the number, which leaves length as the only reason to refuse the text.
  longText.insert(1, 127 - longText.size(), L'0');  // -000...120.000000
  ASSERT_EQ(longText.size(), 127u);
  EXPECT_FALSE(chip.acceptsParameterText(longText));
  // Dropping the minus sign leaves 126 characters, which with the terminator take 254 bytes at two
  // bytes each; 127 would take 256. The first corner is now +120, and the text is accepted all the
  // same.
  EXPECT_TRUE(chip.acceptsParameterText(longText.substr(1)));
}

// The owner drops a fractal whose calculation runs (orbits never end by
// themselves): the thread must be gone before the concrete type unwinds, or
// its next Step call lands on a half-destroyed object.
TEST(fractal_types, dropping_a_running_fractal_of_any_type_ends_its_thread_first) {
  // Whether the thread is inside a call at the moment of the drop is a matter of timing, so each
  // type gets many tries.
  constexpr int kRounds = 150;
  TestEnvironment env;
  MemorySurface surface(64, 64);
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    for (int round = 0; round < kRounds; ++round) {
      FractalPtr fractal = CreateFractal(info.typeId, surface, env.host);
      fractal->LoadDefaults();
      fractal->StartCalculation();
      // Waits for proof that the thread has begun its work, as dropping the object earlier would
      // test little. An escape-time type may already be finished by then, hence the second
      // condition.
      ASSERT_TRUE(WaitUntil([&] { return fractal->points.load() > 0 || fractal->finished.load(); }))
          << info.typeId;
      // No StopCalculation comes first: ending the thread is left entirely to the destructor.
      fractal.reset();
    }
  }
}

// The defaults of a fractal being created replace the constructor's view,
// which nobody chose: Zoom previous must not lead back to it.
TEST(fractal_types, defaults_of_a_new_fractal_leave_the_zoom_history_empty) {
  TestEnvironment env;
  MemorySurface surface(32, 32);
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    FractalPtr fractal = CreateFractal(info.typeId, surface, env.host);
    fractal->LoadDefaults();
    EXPECT_EQ(fractal->historyCount, 0) << info.typeId;
    EXPECT_FALSE(fractal->running.load()) << info.typeId;
    fractal->SetDefaultView();  // chosen by the user: recorded
    EXPECT_EQ(fractal->historyCount, 1) << info.typeId;
    fractal->StopCalculation();
  }
}

namespace {

// Every field of a fractal's parameter record but the corners, exactly.
std::vector<double> RecordFields(Fractal& fractal) {
  // Index 0 is the iteration limit for a complex fractal and a for an orbit, which a later check
  // relies on. Everything is turned into double so that both families fit one vector type.
  if (auto* complex = dynamic_cast<ComplexFractal*>(&fractal)) {
    const ComplexParameters p = complex->Parameters();
    return {static_cast<double>(p.maxIterations),
            p.real0,
            p.imag0,
            static_cast<double>(p.integerAlgorithm),
            static_cast<double>(p.method),
            static_cast<double>(p.reliefAmount)};
  }
  // The cast to a reference throws std::bad_cast if the object belongs to neither family, so a new
  // family cannot slip through with an empty record.
  const OrbitParameters p = dynamic_cast<OrbitFractal&>(fractal).Parameters();
  return {p.a, p.b, p.c, static_cast<double>(p.pointsPerColor), static_cast<double>(p.randomColor)};
}

}  // namespace

// The defaults of a type being created or rendered are the dialogs' Default
// buttons' (parameters, then view), applied as a text is: no calculation, no
// zoom history, and not one setting written.
TEST(fractal_types, load_defaults_applies_the_buttons_defaults_and_nothing_else) {
  TestEnvironment env;
  MemorySurface surface(48, 30);
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    const bool orbit = info.family == FractalFamily::kOrbit;
    // Not the defaults, and options that the defaults keep (method 2, colours).
    const std::wstring text =
        orbit ? L"-1.5,-1,0.5,1,1.5,2.5,3.5,123,0" : L"-1.5,-1,0.5,1,77,0.25,-0.5,0,2,33";
    // The stop in the round before saved parameters, and the check below needs a store without the
    // key.
    env.store.Clear();
    FractalPtr loaded = CreateFractal(info.typeId, surface, env.host);
    ASSERT_TRUE(loaded->ApplyParameterText(text)) << info.typeId;
    loaded->LoadDefaults();
    // Checked before the second fractal does anything, because its stop writes settings to the
    // same store.
    EXPECT_FALSE(env.store.KeyExists(SettingsKey().Path())) << info.typeId;
    EXPECT_FALSE(loaded->HasThread()) << info.typeId;
    EXPECT_FALSE(loaded->running.load()) << info.typeId;
    EXPECT_EQ(loaded->historyCount, 0) << info.typeId;

    // Starts from the same text as the first fractal, so options that the defaults keep must also
    // agree in the final comparison.
    FractalPtr buttons = CreateFractal(info.typeId, surface, env.host);
    ASSERT_TRUE(buttons->ApplyParameterText(text)) << info.typeId;
    buttons->SetDefaultParameters();
    buttons->SetDefaultView();
    buttons->StopCalculation();
    EXPECT_TRUE(loaded->view.Equals(buttons->view)) << info.typeId;
    // Without this check and the one on field 0 below, both fractals could still hold the text's
    // values and compare equal.
    EXPECT_NE(loaded->view.xmin, -1.5) << info.typeId;
    EXPECT_EQ(RecordFields(*loaded), RecordFields(*buttons)) << info.typeId;
    EXPECT_NE(RecordFields(*loaded)[0], orbit ? 1.5 : 77) << info.typeId;
  }
}

// A parameter text is applied as the stored one would be, without a
// calculation and without a write to the settings: the renderer's road.
TEST(fractal_types, a_parameter_text_applies_without_a_calculation_or_a_setting) {
  TestEnvironment env;
  MemorySurface surface(32, 32);
  const std::wstring escapeText = L"-1.5,-1,0.5,1,77,0.25,-0.5,0,2,33";
  const std::wstring orbitText = L"-1.5,-1,0.5,1,1.5,2.5,3.5,123,0";
  for (const FractalTypeInfo& info : AllFractalTypes()) {
    env.store.Clear();  // of the last fractal's end
    FractalPtr fractal = CreateFractal(info.typeId, surface, env.host);
    const bool orbit = info.family == FractalFamily::kOrbit;
    // Three fields are too few for either family. The refused text must leave the view alone, and
    // the check after it shows that -1.5 was not there before the good text arrives.
    EXPECT_FALSE(fractal->ApplyParameterText(L"1,2,3")) << info.typeId;
    EXPECT_NE(fractal->view.xmin, -1.5) << info.typeId;
    ASSERT_TRUE(fractal->ApplyParameterText(orbit ? orbitText : escapeText)) << info.typeId;
    EXPECT_EQ(fractal->view.xmin, -1.5) << info.typeId;
    EXPECT_EQ(fractal->view.ymax, 1.0) << info.typeId;
    EXPECT_FALSE(fractal->HasThread()) << info.typeId;
    EXPECT_FALSE(fractal->running.load()) << info.typeId;
    EXPECT_EQ(fractal->historyCount, 0) << info.typeId;
    if (auto* complex = dynamic_cast<ComplexFractal*>(fractal.get())) {
      EXPECT_EQ(complex->maxIterations, 77);
      EXPECT_EQ(complex->real0, 0.25);
      // The ninth field of the text, 2, selects this method; the tenth is the relief amount of 33.
      EXPECT_EQ(complex->method.load(), kTesseral);
      EXPECT_EQ(complex->reliefAmount.load(), 33);
    } else {
      auto& orbitFractal = dynamic_cast<OrbitFractal&>(*fractal);
      EXPECT_EQ(orbitFractal.a, 1.5) << info.typeId;
      EXPECT_EQ(orbitFractal.GetPointsPerColor(), 123) << info.typeId;
      EXPECT_FALSE(orbitFractal.randomColor.load()) << info.typeId;
    }
    EXPECT_FALSE(env.store.KeyExists(SettingsKey().Path())) << info.typeId;
  }
}

// Each fractal keeps its settings where its host says.
TEST(fractal_types, a_fractal_keeps_its_settings_in_its_hosts_store) {
  // A host with a store of its own, separate from the environment's, so the test can see which of
  // the two a fractal writes to.
  struct OwnStoreHost : FakeHost {
    SettingsStore& Settings() override { return store; }
    MemorySettingsStore store;
  };
  TestEnvironment env;
  // Declared before the fractal, so the store outlives it.
  OwnStoreHost host;
  MemorySurface surface(16, 16);
  FractalPtr fractal = CreateFractal(kJuliaId, surface, host);
  fractal->SaveParameters();
  // The same key path is looked up in both stores: the value must be in the host's, and the
  // environment's must not even have the key.
  const std::wstring path = SettingsKey().Path();
  EXPECT_NE(host.store.Find(path, L"Julia"), nullptr);
  EXPECT_FALSE(env.store.KeyExists(path));
}
