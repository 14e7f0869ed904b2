/*
 * Drives the program's real main window with window messages and checks what the window, the
 * registry settings and the shared App() state hold afterwards. Where spy fractals are wanted,
 * UseSpyFractals comes before StartProgram, so that the first fractal is already a spy. A sent
 * message has been handled when SendMessageW or Command returns, so its effect is checked at once.
 * Posted messages and work on the calculation thread need PumpUntil or a fixture wait built on it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "complex/complex_fractal.h"
#include "files/slideshow.h"
#include "orbit/orbit_fractal.h"
#include "resources/resource_ids.h"
#include "shell/main_window.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/shell/shell_fixture.h"
#include "types/fractal_types.h"

namespace {

using main_window = ShellFixture;

// These outlast a test, so the test that uses them resets the count and sets the answer before
// each command.
int g_typeDialogAnswer = 0;
int g_typeDialogCalls = 0;
INT_PTR FakeTypeDialog(HWND) {
  ++g_typeDialogCalls;
  return g_typeDialogAnswer;
}

}  // namespace

TEST_F(main_window, create_fractal_message_makes_each_type) {
  StartProgram();
  struct Case {
    int requested;
    int type;
    const wchar_t* name;
  };
  // Numbers outside 1 to 9 fall back to type 5; 0 and 10 test both ends. The last row asks while
  // type 5 is already shown, so only the changed object tells that the request was carried out.
  const Case cases[] = {{1, 1, L"Hopalong"},   {2, 2, L"Quadruptwo"}, {3, 3, L"Threeply"},
                        {4, 4, L"Chip"},       {5, 5, L"Mandelbrot"}, {6, 6, L"Julia"},
                        {7, 7, L"Martin"},     {8, 8, L"Henon"},      {9, 9, L"Gingerbreadman"},
                        {0, 5, L"Mandelbrot"}, {10, 5, L"Mandelbrot"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    ASSERT_TRUE(CreateFractalOfType(c.requested, c.type));
    Fractal& fractal = Current();
    EXPECT_EQ(fractal.typeName, c.name);
    EXPECT_EQ(fractal.fileTypeId, c.type);
    EXPECT_EQ(App().pendingFractal, nullptr);
    // Started: the thread runs, or an escape-time picture has already completed.
    EXPECT_TRUE(fractal.running.load() || fractal.finished.load());
  }
}

TEST_F(main_window, first_start_with_empty_settings_shows_the_default_mandelbrot) {
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Fractal& shown = Current();
  EXPECT_EQ(shown.typeId, 5);
  // The constructor's placeholder view is nobody's choice: Zoom previous has nothing.
  EXPECT_EQ(shown.historyCount, 0);

  // The same type built off-screen with its defaults computes the same picture.
  MemorySurface surface(kScreenWidth, kScreenHeight);
  // Declared before the reference, as is the surface, so both are destroyed after the fractal that
  // was built on them.
  NullHost host;
  FractalPtr reference = CreateFractal(5, surface, host);
  reference->LoadDefaults();
  EXPECT_TRUE(shown.view.Equals(reference->view));
  auto& complexShown = dynamic_cast<ComplexFractal&>(shown);
  auto& complexReference = dynamic_cast<ComplexFractal&>(*reference);
  EXPECT_EQ(complexShown.maxIterations, complexReference.maxIterations);
  EXPECT_EQ(complexShown.method.load(), complexReference.method.load());
  EXPECT_EQ(complexShown.real0, complexReference.real0);
  reference->StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return reference->finished.load(); }));
  reference->StopCalculation();
  EXPECT_EQ(shown.picture.Pixels(), reference->picture.Pixels());

  // And the window has been given every pixel of it.
  ASSERT_TRUE(PumpUntil([&] {
    // The first pixel that differs ends the scan, and PumpUntil handles more messages before it
    // starts over, until the whole window matches or the time is up.
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (App().surface->ShownPixel(x, y) != shown.picture.Pixel(x, y)) return false;
      }
    }
    return true;
  }));
}

TEST_F(main_window, commands_and_user_input_stop_a_slideshow) {
  TempDir folder;
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  ASSERT_EQ(Current().SaveToFile(folder.File(L"Mandelbrot001.bmp")), 1);
  App().dialogs.about = [](HWND) -> INT_PTR { return IDOK; };  // the preamble is what counts here

  struct Case {
    const char* name;
    UINT message;
    WPARAM wParam;
    // Whether the message also ends zoom area selection. The key press ends the show but leaves
    // the selection alone.
    bool cancelsSelection;
  };
  const Case cases[] = {
      {"Ctrl+Q", WM_COMMAND, IDM_QUIT_KEY, true},
      {"Select zoom area again", WM_COMMAND, IDM_SELECT_ZOOM, true},
      {"About", WM_COMMAND, IDM_ABOUT, true},
      {"unknown command", WM_COMMAND, 12345, true},
      {"activation", WM_ACTIVATE, WA_INACTIVE, true},
      {"key press", WM_KEYDOWN, VK_SPACE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(StartSlideshow(Current(), folder.File(L"Mandelbrot001.bmp"), 2, false), 1);
    ASSERT_NE(Current().slideshow.timer, 0u);
    // A half-drawn selection is set up by hand, caption included, so that a restored caption can
    // be told from one never changed. As selecting is already true, IDM_SELECT_ZOOM switches the
    // mode off here.
    App().selection.selecting = true;
    App().selection.dragging = true;
    SetWindowTextW(Window(), L"Select area:");

    SendMessageW(Window(), c.message, c.wParam, 0);
    EXPECT_EQ(Current().slideshow.timer, 0u);
    EXPECT_FALSE(Current().slideshow.files.has_value());
    EXPECT_EQ(App().selection.selecting, !c.cancelsSelection);
    EXPECT_EQ(App().selection.dragging, !c.cancelsSelection);
    if (c.cancelsSelection) {
      EXPECT_EQ(Caption(Window()), L"Vortaxa");
    }
    // The key press row leaves the selection on; without this reset the tap after the loop would
    // fall into selection mode.
    App().selection = SelectionState{};
  }

  // Outside selection mode a tap on the picture ends the show, too.
  ASSERT_EQ(StartSlideshow(Current(), folder.File(L"Mandelbrot001.bmp"), 2, false), 1);
  SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  EXPECT_EQ(Current().slideshow.timer, 0u);
}

TEST_F(main_window, tool_and_fractal_commands_reach_the_fractal) {
  UseSpyFractals();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  SpyFractal& spy = Spy();

  Command(IDM_ZOOM_OUT);
  EXPECT_EQ(spy.zoomFactors, std::vector<double>{0.6});
  Command(IDM_ZOOM_PREVIOUS);
  EXPECT_EQ(spy.zoomPreviousCalls, 1);

  // Clear Screen: the base white fill, not the type's own, then a new start
  // (whose own clear is the only call of the override).
  spy.unitLimit = 0;
  const int clears = spy.clearCalls.load();
  const int calculations = spy.calculateCalls.load();
  // The pixel must not be white beforehand, or finding it white after the command would prove
  // nothing.
  ASSERT_NE(spy.picture.Pixel(0, 0), kWhite);
  Command(IDM_CLEAR_SCREEN);
  ASSERT_TRUE(WaitForCalculationEnd());
  EXPECT_EQ(spy.clearCalls.load(), clears + 1);
  EXPECT_EQ(spy.calculateCalls.load(), calculations + 1);
  EXPECT_EQ(spy.picture.Pixel(0, 0), kWhite);
  EXPECT_EQ(App().surface->ShownPixel(0, 0), kWhite);

  // Ctrl+Q is command 1: nothing beyond the preamble.
  Command(IDM_QUIT_KEY);
  EXPECT_EQ(App().currentFractal.get(), &spy);
  EXPECT_TRUE(spy.zoomCalls.empty());
  EXPECT_EQ(spy.zoomFactors.size(), 1u);
}

TEST_F(main_window, select_zoom_area_arms_and_disarms) {
  UseSpyFractals();
  StartProgram();
  Command(IDM_SELECT_ZOOM);
  EXPECT_TRUE(App().selection.selecting);
  EXPECT_EQ(Caption(Window()), L"Select area:");
  Command(IDM_SELECT_ZOOM);
  EXPECT_FALSE(App().selection.selecting);
  EXPECT_EQ(Caption(Window()), L"Vortaxa");
  EXPECT_TRUE(Spy().zoomCalls.empty());
}

TEST_F(main_window, type_dialog_result_replaces_the_fractal) {
  g_typeDialogCalls = 0;
  StartProgram();
  App().dialogs.fractalType = FakeTypeDialog;
  Fractal* before = App().currentFractal.get();

  g_typeDialogAnswer = 0;  // Cancel: the fractal runs on
  Command(IDM_TYPE);
  EXPECT_EQ(g_typeDialogCalls, 1);
  // A replacement would come as a posted message. Pumping gives it the chance to arrive, so the
  // unchanged pointer shows that Cancel posted none.
  PumpQueued();
  EXPECT_EQ(App().currentFractal.get(), before);

  g_typeDialogAnswer = 6;
  Command(IDM_TYPE);
  EXPECT_EQ(App().currentFractal, nullptr);  // destroyed at once; the successor is posted
  ASSERT_TRUE(PumpUntil([] { return App().currentFractal != nullptr; }));
  EXPECT_EQ(Current().typeId, 6);
}

TEST_F(main_window, stored_texts_that_do_not_apply_give_the_types_defaults) {
  // Each text fails in its own way: for example, 1e999 overflows a double, and the Martin corners
  // are 1e308 - (-1e308) = 2e308 apart, more than the largest double, about 1.8e308.
  const struct {
    int type;
    const wchar_t* name;
    const wchar_t* text;
  } cases[] = {
      {5, L"Mandelbrot", L"nan,-1,1,1,200,0,0,1,1,100"},
      {6, L"Julia", L"-1,-1,1e999,1,200,0,0,1,1,100"},
      {1, L"Hopalong", L"1,2,3,4,inf,6,7,8,9"},
      {4, L"Chip", L"garbage"},
      {8, L"Henon", L""},
      {7, L"Martin", L"-1e308,-1,1e308,1,3,0,0,5000,1"},  // finite, but no span a double holds
  };
  StartProgram();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type);
    WriteStringSetting(c.name, c.text);
    ASSERT_TRUE(CreateFractalOfType(c.type, c.type));
    MemorySurface surface(kScreenWidth, kScreenHeight);
    NullHost host;
    FractalPtr reference = CreateFractal(c.type, surface, host);
    reference->LoadDefaults();
    EXPECT_TRUE(Current().view.Equals(reference->view));
    EXPECT_EQ(Current().historyCount, 0);
    // Stopping writes the parameters to the settings, so the text read next is the program's own.
    // It has to pass the type's check, or a later start could not use it.
    Current().StopCalculation();
    const std::wstring stored = ReadStringSetting(c.name).value_or(L"");
    EXPECT_TRUE(FractalTypeFor(c.type).acceptsParameterText(stored))
        << std::string(stored.begin(), stored.end());
  }
}

TEST_F(main_window, closing_stores_the_type) {
  StartProgram();
  // Type 8 differs from the 5 that empty settings give, so the 8 read back below comes from the
  // fractal shown at closing and not from the default.
  ASSERT_TRUE(CreateFractalOfType(8, 8));
  SendMessageW(Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(App().mainWindow, nullptr);
  EXPECT_EQ(App().currentFractal, nullptr);
  EXPECT_EQ(ReadDwordSetting(L"Fractal"), std::optional<std::uint32_t>(8));
  // Stopping stored the type's parameters and the options too.
  EXPECT_TRUE(ReadStringSetting(L"Henon").has_value());
  EXPECT_TRUE(ReadDwordSetting(L"AnimZoom").has_value());
}

TEST_F(main_window, exit_command_deactivates_and_closes) {
  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(3, 3));
  App().selection.selecting = true;
  Command(IDM_EXIT);
  EXPECT_EQ(App().mainWindow, nullptr);
  EXPECT_EQ(ReadDwordSetting(L"Fractal"), std::optional<std::uint32_t>(3));
}

TEST_F(main_window, help_shows_its_notice_and_returns_one) {
  StartProgram();
  // The fake message box returns at once, where a real one would block the test. The caption in
  // angle brackets is what OrNone records for a null pointer, for which the real function shows a
  // default title.
  EXPECT_EQ(SendMessageW(Window(), WM_HELP, 0, 0), 1);
  ASSERT_EQ(Fakes().messageBoxes.size(), 1u);
  EXPECT_EQ(Fakes().messageBoxes[0].text, L"Sorry, help isn't available yet.");
  EXPECT_EQ(Fakes().messageBoxes[0].caption, L"<none>");
  EXPECT_EQ(Fakes().messageBoxes[0].style, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(main_window, display_off_then_the_first_key_only_switches_it_on) {
  StartProgram();
  Command(IDM_DISPLAY_OFF);
  EXPECT_TRUE(App().displayOff);
  EXPECT_EQ(Fakes().displayPowerCalls, std::vector<bool>{false});

  // Waking the display uses up this key, and the power calls grow to off, on. The second key finds
  // displayOff false and adds no call.
  EXPECT_EQ(SendMessageW(Window(), WM_KEYDOWN, VK_SPACE, 0), 0);
  EXPECT_FALSE(App().displayOff);
  EXPECT_EQ(Fakes().displayPowerCalls, (std::vector<bool>{false, true}));
  SendMessageW(Window(), WM_KEYDOWN, VK_SPACE, 0);  // processed normally
  EXPECT_EQ(Fakes().displayPowerCalls.size(), 2u);

  // Pen input does not wake the display; activation does.
  Command(IDM_DISPLAY_OFF);
  SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_TRUE(App().displayOff);
  SendMessageW(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(App().displayOff);
}

TEST_F(main_window, display_stays_on_when_the_power_request_fails) {
  StartProgram();
  // Set in the test body, because SetUp resets the fakes. When switching off fails, displayOff
  // stays false, so the later key is an ordinary one and no request to switch on follows.
  Fakes().displayPowerResult = false;
  Command(IDM_DISPLAY_OFF);
  EXPECT_FALSE(App().displayOff);
  SendMessageW(Window(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(Fakes().displayPowerCalls, std::vector<bool>{false});
}
