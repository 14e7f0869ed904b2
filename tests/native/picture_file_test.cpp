/*
 * Checks saving a fractal's picture as a bitmap with a trailer behind the pixels, and loading it
 * again. The trailer is a four-byte type number followed by the parameter text, and its place is
 * worked out from width and height. SaveToFile takes the text from the settings and replaces an
 * old file only when the new one is complete. LoadFromFile stretches the picture to the surface
 * and puts the trailer into fileTypeId, fileParameters and fileView, leaving the fractal's own
 * type and view alone.
 */
#include "files/picture_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/fractal.h"
#include "files/bitmap_decoder.h"
#include "files/bitmap_encoder.h"
#include "tests/support/fakes.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

// Reads four bytes, lowest first. Each goes through unsigned char because plain char may be
// signed, and a byte such as 0xFF would then fill the higher bytes with ones. The caller makes
// sure that at + 3 lies inside the string.
std::uint32_t U32At(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Gives the bytes expected in a trailer: two per character, low byte first, then two zero bytes,
// so 126 characters make 254. Characters beyond 16 bits would be cut.
std::string Utf16Bytes(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  out.append(2, '\0');
  return out;
}

// Colours depend on column, row and salt, with a different mix per channel, so flipped rows,
// swapped channels or the picture of another scene show up in a comparison.
void Paint(Picture& picture, unsigned salt) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      picture.SetPixel(x, y, MakeRgb(x * 7u + salt, y * 3u, x + y + salt * 5u));
    }
  }
}

// The expected picture after a load, made with Picture's own StretchFrom: a match shows that the
// right source was stretched to the right size, not that the stretching itself is correct.
Picture Stretched(const Picture& source, int width, int height) {
  Picture out(width, height);
  out.StretchFrom(source, 0, 0, width, height, 0, 0, source.Width(), source.Height());
  return out;
}

// A fractal of the engine's test type on a memory surface, in a fresh settings store.
struct Scene {
  explicit Scene(int width = 24, int height = 20)
      : surface(width, height), fractal(surface, env.host) {
    fractal.typeId = 6;
  }
  // Members are constructed in this order and destroyed in reverse: the fractal is given the
  // surface and the host, so both have to outlive it.
  TestEnvironment env;
  MemorySurface surface;
  TestFractal fractal;
};

TEST(picture_file, header_rows_and_trailer_byte_for_byte) {
  // 240 needs no row padding; 241 gives 723 bytes of pixels and one zero.
  for (int width : {240, 241, 1, 2, 3}) {
    SCOPED_TRACE(width);
    const int height = 3;
    Scene scene(width, height);
    Paint(scene.fractal.picture, 1);
    const std::wstring text = L"-1.000000,-2.000000,3.000000,4.000000,100,0,0,1,1,100";
    scene.fractal.settings.WriteString(L"Test", text.c_str());
    TempDir dir;
    const std::wstring path = dir.File(L"out.bmp");
    ASSERT_EQ(scene.fractal.SaveToFile(path), 1);

    const std::string b = ReadFileBytes(path);
    const std::size_t row = 4 * ((3 * static_cast<std::size_t>(width) + 3) / 4);
    EXPECT_EQ(row, static_cast<std::size_t>(BitmapRowBytes(width)));
    if (width == 240) {
      EXPECT_EQ(row, 720u);
    }
    if (width == 241) {
      EXPECT_EQ(row, 724u);
    }
    // The trailer starts right behind the last row, at 58 + 3 * 720 = 2218 for width 240. The size
    // field of the header holds this number too, so it doesn't count the trailer.
    const std::size_t trailerAt = 58 + row * height;
    ASSERT_EQ(b.size(), trailerAt + 4 + Utf16Bytes(text).size());

    // The two headers take 14 + 40 = 54 bytes; pixels start at 58, and the four bytes between have
    // to be zero like every field not set below.
    std::string header(58, '\0');
    header[0] = 'B';
    header[1] = 'M';
    const std::uint32_t fields[][2] = {{2, static_cast<std::uint32_t>(trailerAt)},
                                       {10, 58},
                                       {14, 40},
                                       {18, static_cast<std::uint32_t>(width)},
                                       {22, static_cast<std::uint32_t>(height)}};
    for (const auto& f : fields) {
      for (int k = 0; k < 4; ++k) header[f[0] + k] = static_cast<char>((f[1] >> (8 * k)) & 0xFF);
    }
    header[26] = 1;   // planes
    header[28] = 24;  // bits per pixel
    EXPECT_EQ(b.substr(0, 58), header);

    for (int y = 0; y < height; ++y) {
      const std::size_t at =
          58 + row * static_cast<std::size_t>(height - 1 - y);  // bottom row first
      for (int x = 0; x < width; ++x) {
        const Colorref c = scene.fractal.picture.Pixel(x, y);
        ASSERT_EQ(static_cast<unsigned char>(b[at + 3 * x]), BlueOf(c));
        ASSERT_EQ(static_cast<unsigned char>(b[at + 3 * x + 1]), GreenOf(c));
        ASSERT_EQ(static_cast<unsigned char>(b[at + 3 * x + 2]), RedOf(c));
      }
      for (std::size_t k = 3 * static_cast<std::size_t>(width); k < row; ++k)
        EXPECT_EQ(b[at + k], '\0');
    }
    EXPECT_EQ(U32At(b, trailerAt), 6u);
    EXPECT_EQ(b.substr(trailerAt + 4), Utf16Bytes(text));
  }
}

TEST(picture_file, parameter_text_fits_or_the_file_ends_after_the_type) {
  struct Case {
    std::wstring stored;  // empty: nothing stored
    bool written;
  };
  // The text takes two bytes per character and two for the terminator: 2 * 126 + 2 = 254 fits, 2 *
  // 127 + 2 = 256 does not. Text that is too long is left out whole rather than cut, and the save
  // still succeeds.
  const Case cases[] = {{std::wstring(126, L'7'), true},   // 254 bytes, the most a file holds
                        {std::wstring(127, L'7'), false},  // does not fit the 255-byte read
                        {L"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.size());
    Scene scene(4, 2);
    if (!c.stored.empty()) scene.fractal.settings.WriteString(L"Test", c.stored.c_str());
    TempDir dir;
    ASSERT_EQ(scene.fractal.SaveToFile(dir.File(L"p.bmp")), 1);
    const std::string b = ReadFileBytes(dir.File(L"p.bmp"));
    const std::size_t typeEnd = 58 + 12 * 2 + 4;
    EXPECT_EQ(b.size(), typeEnd + (c.written ? 254u : 0u));  // terminator included
    EXPECT_EQ(scene.fractal.saveCalls.load(), 1);  // the settings hold the current parameters first
  }
}

TEST(picture_file, save_remembers_the_folder_only_on_success) {
  Scene scene;
  TempDir dir;
  const std::wstring path = dir.File(L"pic.bmp");
  ASSERT_EQ(scene.fractal.SaveToFile(path), 1);
  EXPECT_EQ(scene.fractal.imagePath, dir.Path().wstring());
  std::wstring stored;
  ASSERT_TRUE(scene.fractal.settings.ReadString(L"ImagePath", &stored, 520));
  EXPECT_EQ(stored, dir.Path().wstring());

  EXPECT_EQ(scene.fractal.SaveToFile((dir.Path() / L"missing" / L"x.bmp").wstring()), 4);
  EXPECT_EQ(scene.fractal.imagePath, dir.Path().wstring());
}

TEST(picture_file, folder_of_a_path) {
  // Longer than the 259 characters the function looks at. In the last row the second separator
  // lies beyond the cut, so only the leading one is found and the folder is empty; in the row
  // before it, both separators come early enough.
  const std::wstring longName(300, L'a');
  const struct {
    std::wstring path;
    std::wstring folder;
  } cases[] = {
      {L"\\pic.bmp", L""},
      {L"\\My Documents\\Vortaxa\\Julia001.bmp", L"\\My Documents\\Vortaxa"},
      {L"pic.bmp", L"pic.bmp"},  // no separator: the whole path
      {L"\\dir\\" + longName, L"\\dir"},
      {L"\\" + longName + L"\\x.bmp", L""},  // cut to 259 characters first
  };
  for (const auto& c : cases) EXPECT_EQ(PictureFolderOf(c.path), c.folder) << c.path.size();
}

TEST(picture_file, failed_save_keeps_the_old_file_and_leaves_nothing_behind) {
  // This size makes a file of 58 + 720 * 268 + 4 = 193022 bytes, far over the limit of 1000 set
  // below, so the write breaks off inside the pixels.
  Scene scene(240, 268);
  Paint(scene.fractal.picture, 9);
  TempDir dir;
  const std::string old = "the old picture";
  const std::wstring target = dir.Write(L"old.bmp", old);
  // A folder where the file should be: the final replace fails.
  std::filesystem::create_directory(dir.Path() / L"taken.bmp");
  EXPECT_EQ(scene.fractal.SaveToFile(dir.File(L"taken.bmp")), 4);
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / L"taken.bmp"));
  // A read-only target, whoever saves: refused, kept, and the picture folder unchanged.
  const std::wstring folderBefore = scene.fractal.imagePath;
  const std::wstring readOnly = dir.Write(L"readonly.bmp", old);
  std::filesystem::permissions(std::filesystem::path(readOnly), std::filesystem::perms::owner_read);
  EXPECT_EQ(scene.fractal.SaveToFile(readOnly), 4);
  EXPECT_EQ(ReadFileBytes(readOnly), old);
  EXPECT_EQ(scene.fractal.imagePath, folderBefore);
  std::filesystem::permissions(std::filesystem::path(readOnly), std::filesystem::perms::owner_all);
  std::filesystem::remove(std::filesystem::path(readOnly));

#ifndef _WIN32
  // A write that fails midway (the file-size limit stands for a full disk).
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit fails with an error; by default the signal would
  // end the test process.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tight = saved;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // without special rights.
  tight.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &tight);
  const int result = scene.fractal.SaveToFile(target);
  // Put back before any check, because the limit holds for the whole process, including files the
  // test runner may write.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(result, 4);
#endif
  EXPECT_EQ(ReadFileBytes(target), old);
  // A temporary file left by a failed save would appear here as a third name. The listing has no
  // fixed order, hence the sort.
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    names.push_back(entry.path().filename().wstring());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"old.bmp", L"taken.bmp"}));

  ASSERT_EQ(scene.fractal.SaveToFile(target), 1);  // and a good save replaces it
  EXPECT_EQ(ReadFileBytes(target).size(), 58u + 720u * 268u + 4u);
}

TEST(picture_file, save_while_the_calculation_draws) {
  Scene scene(64, 48);
  scene.fractal.ClearSurface();
  scene.fractal.StartCalculation();
  ASSERT_TRUE(WaitUntil([&] { return scene.fractal.unitsDone.load() > 100; }));
  TempDir dir;
  const int result = scene.fractal.SaveToFile(dir.File(L"busy.bmp"));
  scene.fractal.StopCalculation();
  ASSERT_EQ(result, 1);
  Picture saved;
  ASSERT_TRUE(LoadBitmapFile(dir.File(L"busy.bmp"), &saved));
  ASSERT_EQ(saved.Width(), 64);
  int drawn = 0;
  for (Colorref c : saved.Pixels()) {
    ASSERT_TRUE(c == kWhite || c == scene.fractal.color);
    drawn += c == scene.fractal.color;
  }
  // An all-white file would pass the loop, so at least one drawn pixel is required.
  EXPECT_GT(drawn, 0);
}

// ReadFileTrailer, from a file and from memory alike.
struct TrailerResult {
  int result;
  int type;
  std::wstring text;
};

std::vector<TrailerResult> ReadBothWays(const std::string& bytes, int width, int height,
                                        int capacity) {
  TempDir dir;
  const std::wstring path = dir.Write(L"t.bmp", bytes);
  // The type and text start with marker values, so a result tells whether the reader left them
  // alone, cleared them or filled them in.
  TrailerResult file{0, -7, L"before"};
  file.result = ReadFileTrailer(path, width, height, &file.type, &file.text, capacity);
  TrailerResult memory{0, -7, L"before"};
  memory.result =
      ReadFileTrailerFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                width, height, &memory.type, &memory.text, capacity);
  return {file, memory};
}

TEST(picture_file, trailer_reading) {
  Picture picture(5, 2);
  Paint(picture, 3);
  const std::vector<unsigned char> pixels = EncodeBitmap24(picture, 5, 2);
  const std::string bitmap(pixels.begin(), pixels.end());
  const std::string type9 = std::string("\x09\x00\x00\x00", 4);
  // A missing or incomplete type number leaves the type alone but empties the text, and the result
  // is still 1. The capacity counts bytes: 5 hold two whole characters, giving ab from the four
  // stored.
  const struct {
    const char* name;
    std::string bytes;
    int capacity;
    int type;
    std::wstring text;
  } cases[] = {
      {"type and text", bitmap + type9 + Utf16Bytes(L"1,2,3,4"), 255, 9, L"1,2,3,4"},
      {"no trailer: type kept, text empty", bitmap, 255, -7, L""},
      {"type only", bitmap + type9, 255, 9, L""},
      {"half a type number", bitmap + std::string("\x09\x00", 2), 255, -7, L""},
      {"text without terminator ends at capacity", bitmap + type9 + std::string("a\0b\0c\0d\0", 8),
       5, 9, L"ab"},
      {"capacity 0", bitmap + type9 + Utf16Bytes(L"x"), 0, 9, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TrailerResult& r : ReadBothWays(c.bytes, 5, 2, c.capacity)) {
      EXPECT_EQ(r.result, 1);
      EXPECT_EQ(r.type, c.type);
      EXPECT_EQ(r.text, c.text);
    }
  }
  int type = 1;
  std::wstring text = L"kept";
  TempDir dir;
  EXPECT_EQ(ReadFileTrailer(dir.File(L"missing.bmp"), 5, 2, &type, &text, 255), 3);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(text, L"kept");
}

TEST(picture_file, trailer_of_another_programs_bitmap) {
  // A 32-bit picture of 4 x 2: our formula puts the "trailer" at 58 + 2 * 12 = 82,
  // inside its 86 bytes of header and pixels, so the reader takes what is there.
  std::string b(54 + 32, '\0');
  b[0] = 'B';
  b[1] = 'M';
  b[10] = 54;
  b[14] = 40;
  b[18] = 4;
  b[22] = 2;
  b[26] = 1;
  b[28] = 32;
  // Each byte holds its own offset, so the number read back names its place: bytes 0x52 to 0x55,
  // lowest first, form 0x55545352.
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = static_cast<char>(i);
  for (const TrailerResult& r : ReadBothWays(b, 4, 2, 255)) {
    EXPECT_EQ(r.type, 0x55545352);  // bytes 82..85
    EXPECT_EQ(r.text, L"");         // the file ends there
  }
}

TEST(picture_file, view_rectangle_within_another) {
  ViewWindow whole;
  whole.SetPixelSize(200, 100);
  whole.SetCorners(0, 0, 200, 100);  // one pixel a unit; lastRow 99
  // Columns are x - xmin and rows lastRow - (y - ymin), cut towards zero: in the first row y2 = 70
  // gives top 99 - 70 = 29 and y1 = 20 gives bottom 79. The whole view therefore has top -1.
  // Whether a view lies inside is decided on the coordinates: -0.5 is outside although its column
  // is 0.
  const struct {
    double x1, y1, x2, y2;
    bool inside;
    PixelRect rect;
  } cases[] = {
      {50, 20, 150, 70, true, {50, 29, 150, 79}},
      {0, 0, 200, 100, true, {0, -1, 200, 99}},
      {-0.5, 10, 99.5, 60, false, {0, 39, 99, 89}},  // trunc(-0.5) is 0
      {-100, -50, 300, 150, false, {-100, -51, 300, 149}},
  };
  for (const auto& c : cases) {
    ViewWindow part;
    part.SetPixelSize(200, 100);
    part.SetCorners(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(ViewLiesInside(part, whole), c.inside);
    PixelRect r;
    ASSERT_TRUE(ViewRectWithin(part, whole, &r));
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
  ViewWindow point;  // corners that coincide: infinitely many pixels per unit
  point.SetPixelSize(200, 100);
  point.SetCorners(1, 1, 1, 1);
  PixelRect r{1, 2, 3, 4};
  EXPECT_FALSE(ViewRectWithin(whole, point, &r));
  EXPECT_EQ(r.right, 3);
}

// A saved file of 40 x 30 whose trailer says Julia over the given corners.
std::wstring SaveJulia(const TempDir& dir, const std::wstring& name, const std::wstring& text,
                       unsigned salt, Picture* savedPicture) {
  // This scene has its own settings and is gone on return; the loading scene knows of the view
  // only through the file. The type number 6 comes from Scene.
  Scene source(40, 30);
  Paint(source.fractal.picture, salt);
  source.fractal.settings.WriteString(L"Test", text.c_str());
  std::wstring path = dir.File(name);
  EXPECT_EQ(source.fractal.SaveToFile(path), 1);
  *savedPicture = source.fractal.picture;
  return path;
}

TEST(picture_file, load_shows_the_picture_and_reads_the_trailer) {
  TempDir dir;
  Picture saved;
  const std::wstring text = L"-2.000000,-1.500000,2.000000,1.500000,200,0.5,-0.25,1,2,100";
  const std::wstring path = SaveJulia(dir, L"j.bmp", text, 4, &saved);

  Scene scene(24, 20);  // another size: the file's picture is stretched to it
  scene.fractal.typeId = 5;
  scene.fractal.fileTypeId = 5;
  const ViewWindow viewBefore = scene.fractal.view;
  const Picture windowBefore = scene.surface.Shown();
  ASSERT_EQ(scene.fractal.LoadFromFile(path, false), 1);

  EXPECT_EQ(scene.fractal.picture.Pixels(), Stretched(saved, 24, 20).Pixels());
  EXPECT_EQ(scene.surface.Shown().Pixels(), windowBefore.Pixels());  // the caller shows it
  EXPECT_EQ(scene.fractal.fileTypeId, 6);
  EXPECT_EQ(scene.fractal.fileParameters, text);
  ViewWindow expected;
  // The pixel size comes first, because SetCorners widens the corners to the shape of the window:
  // 4 x 3 units do not fit 24 x 20 pixels exactly.
  expected.SetPixelSize(24, 20);
  expected.SetCorners(-2, -1.5, 2, 1.5);
  EXPECT_TRUE(scene.fractal.fileView.Equals(expected));
  EXPECT_EQ(scene.fractal.typeId, 5);
  EXPECT_TRUE(scene.fractal.view.Equals(viewBefore));
  EXPECT_EQ(scene.env.store.Find(ProgramKeyPath(), L"ImagePath"),
            nullptr);  // opening is not saving
}

TEST(picture_file, load_of_a_file_without_trailer_or_view) {
  TempDir dir;
  Picture other(6, 4);
  Paint(other, 2);
  const std::vector<unsigned char> bytes = EncodeBitmap24(other, 6, 4);
  const std::wstring plain = dir.Write(L"plain.bmp", std::string(bytes.begin(), bytes.end()));
  Picture saved;
  const std::wstring noView = SaveJulia(dir, L"nv.bmp", L"not,a,view", 1, &saved);

  Scene scene;
  scene.fractal.fileTypeId = 3;
  scene.fractal.fileParameters = L"old text";
  const ViewWindow fileViewBefore = scene.fractal.fileView;
  // Without a trailer the type stays at 3 and the view is kept, but the old text is cleared so
  // that it can't be taken for this file's.
  ASSERT_EQ(scene.fractal.LoadFromFile(plain, false), 1);
  EXPECT_EQ(scene.fractal.fileTypeId, 3);
  EXPECT_EQ(scene.fractal.fileParameters, L"");
  EXPECT_TRUE(scene.fractal.fileView.Equals(fileViewBefore));
  EXPECT_EQ(scene.fractal.picture.Pixels(), Stretched(other, 24, 20).Pixels());

  ASSERT_EQ(scene.fractal.LoadFromFile(noView, false), 1);
  EXPECT_EQ(scene.fractal.fileTypeId, 6);
  EXPECT_EQ(scene.fractal.fileParameters, L"not,a,view");
  EXPECT_TRUE(scene.fractal.fileView.Equals(fileViewBefore));

  // Corners that are not all finite are no view either.
  for (const wchar_t* text : {L"nan,-1,1,1,200", L"-1,-1,1e999,1,200", L"-1,-1,1,inf"}) {
    ASSERT_EQ(scene.fractal.LoadFromFile(SaveJulia(dir, L"nf.bmp", text, 1, &saved), false), 1);
    EXPECT_EQ(scene.fractal.fileParameters, text);
    EXPECT_TRUE(scene.fractal.fileView.Equals(fileViewBefore)) << text;
  }
}

TEST(picture_file, refused_load_changes_nothing) {
  TempDir dir;
  Picture saved;
  const std::wstring good = SaveJulia(dir, L"good.bmp", L"1,1,2,2,1,1,1,1,1,1", 1, &saved);
  std::string bytes = ReadFileBytes(good);
  std::string rle = bytes;
  // Byte 30 starts the compression field of the bitmap header; 1 stands for run-length coding,
  // which the loader refuses.
  rle[30] = 1;
  // The truncated file lacks the last of its 30 rows of 120 bytes, and its trailer with it: a
  // picture is refused as a whole rather than shown in part.
  const std::wstring cases[] = {
      dir.File(L"missing.bmp"),
      dir.Write(L"truncated.bmp", bytes.substr(0, 58 + 120 * 29)),
      dir.Write(L"text.bmp", "not a bitmap at all"),
      dir.Write(L"empty.bmp", ""),
      dir.Write(L"rle.bmp", rle),
  };
  for (const std::wstring& path : cases) {
    Scene scene;
    Paint(scene.fractal.picture, 7);
    Paint(scene.fractal.animationPicture, 8);
    scene.fractal.fileTypeId = 2;
    scene.fractal.fileParameters = L"kept";
    const Picture pictureBefore = scene.fractal.picture;
    const Picture windowBefore = scene.surface.Shown();
    const ViewWindow fileViewBefore = scene.fractal.fileView;
    // With animation the same holds: the file must be decoded before the first frame is drawn, or
    // the window would have changed by the time of the refusal.
    for (bool animate : {false, true}) {
      EXPECT_EQ(scene.fractal.LoadFromFile(path, animate), 5);
      EXPECT_EQ(scene.fractal.picture.Pixels(), pictureBefore.Pixels());
      EXPECT_EQ(scene.surface.Shown().Pixels(), windowBefore.Pixels());
      EXPECT_EQ(scene.fractal.fileTypeId, 2);
      EXPECT_EQ(scene.fractal.fileParameters, L"kept");
      EXPECT_TRUE(scene.fractal.fileView.Equals(fileViewBefore));
    }
  }
}

TEST(picture_file, animated_load_zooms_in_or_out) {
  // The fractal's file view starts as the constructor's (-100..100 widened);
  // the first file lies inside it, the second contains the first.
  TempDir dir;
  Picture inner;
  Picture outer;
  const std::wstring innerPath =
      SaveJulia(dir, L"in.bmp", L"-10.000000,-10.000000,10.000000,10.000000,1", 5, &inner);
  const std::wstring outerPath =
      SaveJulia(dir, L"out.bmp", L"-50.000000,-50.000000,50.000000,50.000000,1", 6, &outer);

  Scene scene;
  scene.fractal.animZoomSleep = 0;
  Paint(scene.fractal.animationPicture, 11);
  const Picture marker = scene.fractal.animationPicture;

  // Zoom in: the caller-prepared picture is the file's, grown to the surface.
  ASSERT_EQ(scene.fractal.LoadFromFile(innerPath, true), 1);
  EXPECT_EQ(scene.fractal.animationPicture.Pixels(), Stretched(inner, 24, 20).Pixels());
  EXPECT_EQ(scene.fractal.picture.Pixels(), Stretched(inner, 24, 20).Pixels());
  EXPECT_EQ(scene.surface.Shown().Pixels(), Stretched(inner, 24, 20).Pixels());

  // Zoom out: the animation shrinks what the scratch picture holds; the
  // file's picture then lands on the off-screen picture only.
  scene.fractal.animationPicture = marker;
  // The file view is now that of the inner file, which the corners of the outer one enclose, so
  // this load zooms out.
  ASSERT_EQ(scene.fractal.LoadFromFile(outerPath, true), 1);
  EXPECT_EQ(scene.fractal.animationPicture.Pixels(), marker.Pixels());
  EXPECT_EQ(scene.fractal.picture.Pixels(), Stretched(outer, 24, 20).Pixels());
  // The window does not show the file's picture yet; bringing the final picture to it is left to
  // the caller.
  EXPECT_NE(scene.surface.Shown().Pixels(), Stretched(outer, 24, 20).Pixels());
  ViewWindow expected;
  expected.SetPixelSize(24, 20);
  expected.SetCorners(-50, -50, 50, 50);
  EXPECT_TRUE(scene.fractal.fileView.Equals(expected));
}

}  // namespace
