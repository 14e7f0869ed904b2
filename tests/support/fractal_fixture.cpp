/*
 * Helpers that read a stored text, count coloured pixels and drive an orbit's loop directly.
 */
#include "tests/support/fractal_fixture.h"

#include "engine/colors.h"
#include "settings/settings_key.h"

std::wstring StoredText(const wchar_t* name) {
  SettingsKey key;
  std::wstring text;
  // A failed read of another kind, such as a stored number, gives the same mark.
  return key.ReadString(name, &text, 1024) ? text : L"<missing>";
}

int CountNonWhite(const Picture& picture) {
  int count = 0;
  for (const Colorref pixel : picture.Pixels()) count += pixel != kWhite ? 1 : 0;
  return count;
}

int RunOrbitPoints(OrbitFractal& fractal, std::uint32_t limit) {
  fractal.pointLimit = limit;
  // Set by hand, because Calculate is called here without starting a calculation thread.
  fractal.running = true;
  return fractal.Calculate();
}
