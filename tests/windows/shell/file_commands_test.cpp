/*
 * Runs the open, save, palette and slideshow commands against a real window whose file dialogs and
 * message boxes are replaced by fakes. A test sets the fake's answer, sends the command, then
 * checks what the dialog was asked and what became of the fractal, the settings and the files.
 * Opening a picture replaces the fractal object later, through the message queue, so tests pump
 * messages before they look. Settings that the program should find have to be written before
 * StartProgram.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "complex/complex_fractal.h"
#include "engine/file_io.h"
#include "files/bitmap_encoder.h"
#include "resources/resource_ids.h"
#include "shell/main_window.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/shell/shell_fixture.h"
#include "types/fractal_types.h"

namespace {

// Adds a temporary picture folder to the shell fixture, along with the steps of the longest test.
// The steps use fatal assertions, which leave only the helper they stand in, so callers wrap them
// in ASSERT_NO_FATAL_FAILURE.
class FileCommandsFixture : public ShellFixture {
 protected:
  // A folder for pictures, stored as the picture folder before the program starts.
  void UsePictureFolder() { WriteStringSetting(L"ImagePath", folder.Path().wstring()); }
  void SaveJuliaPicture(std::wstring* juliaText, PixelVector* juliaPixels);
  void ExpectCancelledOpenChangesNothing();
  void ExpectJuliaOpened(const PixelVector& juliaPixels);
  // Made before each test body and removed with its files when the fixture object is destroyed,
  // ahead of ShellFixture's own destructor.
  TempDir folder;
};
using file_commands = FileCommandsFixture;

constexpr DWORD kOpenFlags = 0x1804;
constexpr DWORD kSaveFlags = 0x806;
constexpr DWORD kSlideshowFlags = 0x804;

}  // namespace

TEST(file_dialogs, text_helpers) {
  // The result is what follows the last backslash. A path that ends in a backslash, or has none,
  // gives an empty string.
  EXPECT_EQ(InitialOpenFolder(L"My Documents\\Vortaxa"), L"Vortaxa");
  EXPECT_EQ(InitialOpenFolder(L"C:\\a\\b\\"), L"");
  EXPECT_EQ(InitialOpenFolder(L"Pictures"), L"");

  // The title is cut at its first digit, which also drops the extension. Without a digit it stays
  // whole, extension included, and a leading digit leaves nothing.
  EXPECT_EQ(TitleBeforeDigits(L"Mandelbrot007.bmp"), L"Mandelbrot");
  EXPECT_EQ(TitleBeforeDigits(L"Julia.bmp"), L"Julia.bmp");
  EXPECT_EQ(TitleBeforeDigits(L"7up.bmp"), L"");

  struct FolderCase {
    const wchar_t* stored;
    const wchar_t* shown;
  };
  // Only a leading "My Documents" is replaced, with or without a backslash before it and in either
  // case of letters. It must be a complete path component: "My Documentsx" and a "My Documents"
  // further down the path stay as they are.
  const FolderCase folders[] = {
      {L"My Documents\\Vortaxa", L"C:\\Users\\u\\Documents\\Vortaxa"},
      {L"\\My Documents\\Vortaxa", L"C:\\Users\\u\\Documents\\Vortaxa"},
      {L"\\my documents", L"C:\\Users\\u\\Documents"},
      {L"My Documents\\a\\b", L"C:\\Users\\u\\Documents\\a\\b"},
      {L"My Documentsx\\Vortaxa", L"My Documentsx\\Vortaxa"},
      {L"\\Storage\\My Documents", L"\\Storage\\My Documents"},
      {L"D:\\Pictures", L"D:\\Pictures"},
      {L"My Docs", L"My Docs"},
      {L"", L""},
  };
  for (const FolderCase& c : folders) {
    EXPECT_EQ(LocalPictureFolder(c.stored, L"C:\\Users\\u\\Documents"), c.shown)
        << "from " << testing::PrintToString(std::wstring(c.stored));
  }
  // Without a documents folder every path stays as it is.
  EXPECT_EQ(LocalPictureFolder(L"My Documents\\Vortaxa", L""), L"My Documents\\Vortaxa");

  EXPECT_EQ(FormatWithText(L"Only fractals of type %s...?", L"Julia"),
            L"Only fractals of type Julia...?");

  wchar_t filter[] = L"a#b##";
  ReplaceChar(filter, L'#', L'\0');
  // Both strings are built with an explicit length, since the text now holds null characters and a
  // plain conversion would stop after the "a". The five characters compared leave out the array's
  // own terminator.
  EXPECT_EQ(std::wstring(filter, 5), std::wstring(L"a\0b\0\0", 5));
}

namespace {

// A Julia with parameters of its own, saved as Julia004.bmp in the folder.
void FileCommandsFixture::SaveJuliaPicture(std::wstring* juliaText, PixelVector* juliaPixels) {
  // Works without the program's window: a surface and a host that live in this function are
  // enough, and the fractal, declared after them, is destroyed before them.
  MemorySurface surface(kScreenWidth, kScreenHeight);
  NullHost host;
  FractalPtr julia = CreateFractal(6, surface, host);
  julia->SetDefaultParameters();
  julia->SetDefaultView();
  // The values differ from the defaults on purpose, so that a later match shows they came from the
  // file. The cast to a reference throws if type 6 is no ComplexFractal.
  dynamic_cast<ComplexFractal&>(*julia).SetComplexParameters(60, -0.75, 0.11, false);
  julia->StartCalculation();
  // The calculation has to be complete before it is stopped and saved, or the later comparison of
  // pixels would depend on how far it got.
  ASSERT_TRUE(WaitUntil([&] { return julia->finished.load(); }));
  julia->StopCalculation();
  ASSERT_EQ(julia->SaveToFile(folder.File(L"Julia004.bmp")), 1);
  *juliaText = ReadStringSetting(L"Julia").value_or(L"");
  *juliaPixels = julia->picture.Pixels();
}

// Cancelled: nothing happens.
void FileCommandsFixture::ExpectCancelledOpenChangesNothing() {
  Fractal* hopalong = App().currentFractal.get();
  Command(IDM_OPEN);
  // A replacement fractal would arrive as a queued message, so the queue is emptied before the old
  // pointer is checked.
  PumpQueued();
  EXPECT_EQ(App().currentFractal.get(), hopalong);
  EXPECT_TRUE(hopalong->running.load());
  ASSERT_EQ(Fakes().openCalls.size(), 1u);
  const DialogCall& asked = Fakes().openCalls[0];
  EXPECT_EQ(asked.title, L"Open fractal:");
  EXPECT_EQ(asked.flags, kOpenFlags);
  EXPECT_EQ(asked.initialDir, DocumentsFolder() + L"\\Vortaxa");  // the default folder, the user's
  EXPECT_EQ(asked.defaultExtension, L"bmp");
  EXPECT_EQ(asked.filter, L"Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*||");
  EXPECT_EQ(asked.structSize, sizeof(OPENFILENAMEW));
  EXPECT_EQ(asked.fileOnEntry, L"");
  EXPECT_FALSE(asked.hasFileTitle);
  EXPECT_EQ(asked.owner, Window());
}

// Opens the saved picture and checks that it is shown as loaded: parameters and pixels match while
// no calculation runs and no thread exists.
void FileCommandsFixture::ExpectJuliaOpened(const PixelVector& juliaPixels) {
  Fakes().openAnswer = folder.File(L"Julia004.bmp");
  Command(IDM_OPEN);
  // The current fractal can be null while one replaces the other, hence the null test before its
  // type is read.
  ASSERT_TRUE(PumpUntil([] { return App().currentFractal && App().currentFractal->typeId == 6; }));
  Fractal& opened = Current();
  EXPECT_EQ(App().pendingFractal, nullptr);
  EXPECT_FALSE(opened.running.load());
  EXPECT_FALSE(opened.HasThread());
  const auto& complex = dynamic_cast<ComplexFractal&>(opened);
  EXPECT_EQ(complex.maxIterations, 60);
  EXPECT_DOUBLE_EQ(complex.real0, -0.75);
  EXPECT_DOUBLE_EQ(complex.imag0, 0.11);
  EXPECT_EQ(opened.picture.Pixels(), juliaPixels);
  // Forces the pending paint now, since the next check reads what the window's surface shows and
  // not the picture behind it.
  UpdateWindow(Window());
  // Pixels are stored row by row, so the index is the row times the width plus the column.
  EXPECT_EQ(App().surface->ShownPixel(120, 134), juliaPixels[134 * kScreenWidth + 120]);
}

}  // namespace

TEST_F(file_commands, opening_a_julia_picture_while_a_hopalong_runs) {
  // The picture is then forgotten by the settings, so that only the file can
  // bring its parameters back.
  std::wstring juliaText;
  PixelVector juliaPixels;
  ASSERT_NO_FATAL_FAILURE(SaveJuliaPicture(&juliaText, &juliaPixels));
  ASSERT_FALSE(juliaText.empty());
  ClearSettings();

  StartProgram();
  ASSERT_TRUE(CreateFractalOfType(1, 1));
  ASSERT_TRUE(Current().running.load());
  ASSERT_NO_FATAL_FAILURE(ExpectCancelledOpenChangesNothing());
  ASSERT_NO_FATAL_FAILURE(ExpectJuliaOpened(juliaPixels));

  // Clear Screen computes it again, from the file's parameters and view.
  Fractal& opened = Current();
  // The reference is used again after the command, so this also relies on Clear Screen keeping the
  // same fractal object.
  Command(IDM_CLEAR_SCREEN);
  ASSERT_TRUE(WaitForCalculationEnd());
  // The pixels alone would match even if nothing had been computed. The point count shows that a
  // calculation really took place.
  EXPECT_GT(opened.points.load(), 0u);
  EXPECT_EQ(opened.picture.Pixels(), juliaPixels);
  // Stopping stores what the file brought.
  EXPECT_EQ(ReadStringSetting(L"Julia"), juliaText);
}

TEST_F(file_commands, refused_or_plain_pictures_keep_the_type_and_its_parameters) {
  // The fifth field, 150, is the iteration limit that is checked again after the plain bitmap has
  // been opened.
  const std::wstring stored = L"-1.500000,-1.116667,0.500000,1.116667,150,0,0,1,1,100";
  WriteStringSetting(L"Mandelbrot", stored);
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Fractal* shown = App().currentFractal.get();
  // Pixels and view are copied, because the object they come from is replaced further down.
  const PixelVector before = shown->picture.Pixels();
  const ViewWindow viewBefore = shown->view;

  // Refused: a message names the file and why, and nothing else changes.
  const std::wstring junk = folder.Write(L"junk.bmp", "not a picture at all");
  Fakes().openAnswer = junk;
  Command(IDM_OPEN);
  PumpQueued();
  ASSERT_EQ(Fakes().messageBoxes.size(), 1u);
  const std::wstring& text = Fakes().messageBoxes[0].text;
  EXPECT_NE(text.find(junk), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(L"not a bitmap"), std::wstring::npos)
      << std::string(text.begin(), text.end());
  EXPECT_EQ(App().currentFractal.get(), shown);
  EXPECT_EQ(shown->picture.Pixels(), before);
  EXPECT_EQ(ReadStringSetting(L"Mandelbrot"), stored);

  // Another program's bitmap, no trailer: shown, while the type keeps its view
  // and parameters, which the next Clear Screen computes.
  Picture plain(8, 8);
  // A single colour keeps its value however the picture is fitted to the screen, so one pixel is
  // enough to check.
  plain.FillRect(PixelRect{0, 0, 8, 8}, MakeRgb(10, 200, 30));
  const std::vector<unsigned char> bytes = EncodeBitmap24(plain, 8, 8);
  // Built from a pair of iterators, so that zero bytes in the bitmap are kept.
  Fakes().openAnswer = folder.Write(L"plain.bmp", std::string(bytes.begin(), bytes.end()));
  Command(IDM_OPEN);
  ASSERT_TRUE(PumpUntil([&] { return App().currentFractal.get() != shown; }));
  Fractal& opened = Current();
  EXPECT_EQ(opened.typeId, 5);
  // This position lies far outside the 8 by 8 source, so the loaded picture must have been spread
  // over a larger area.
  EXPECT_EQ(opened.picture.Pixel(120, 134), MakeRgb(10, 200, 30));
  EXPECT_TRUE(opened.view.Equals(viewBefore));
  EXPECT_EQ(dynamic_cast<ComplexFractal&>(opened).maxIterations, 150);
  EXPECT_EQ(opened.historyCount, 0);
  Command(IDM_CLEAR_SCREEN);
  ASSERT_TRUE(WaitForCalculationEnd());
  // Recomputing gives the Mandelbrot pixels from before, which proves that the foreign bitmap
  // changed neither view nor parameters.
  EXPECT_EQ(opened.picture.Pixels(), before);
  EXPECT_EQ(ReadStringSetting(L"Mandelbrot"), stored);
}

TEST_F(file_commands, save_writes_the_proposed_file_and_the_picture_folder) {
  UsePictureFolder();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Command(IDM_SAVE);
  ASSERT_EQ(Fakes().saveCalls.size(), 1u);
  const DialogCall& asked = Fakes().saveCalls[0];
  EXPECT_EQ(asked.fileOnEntry, L"Mandelbrot001");
  EXPECT_EQ(asked.initialDir, folder.Path().wstring());
  EXPECT_EQ(asked.title, L"Save fractal:");
  EXPECT_EQ(asked.flags, kSaveFlags);
  EXPECT_EQ(asked.defaultExtension, L"bmp");
  EXPECT_TRUE(FileExists(folder.File(L"Mandelbrot001.bmp")));
  const std::optional<std::wstring> stored = ReadStringSetting(L"ImagePath");
  ASSERT_TRUE(stored.has_value());
  // Compared as paths, so that the kind of slash in the stored text does not matter.
  EXPECT_EQ(std::filesystem::path(*stored), folder.Path());

  // Saving again must move on to the next number and leave the first file alone.
  Command(IDM_SAVE);
  ASSERT_EQ(Fakes().saveCalls.size(), 2u);
  EXPECT_EQ(Fakes().saveCalls[1].fileOnEntry, L"Mandelbrot002");
  EXPECT_TRUE(FileExists(folder.File(L"Mandelbrot002.bmp")));

  Fakes().saveAccepts = false;  // cancelled: no file
  Command(IDM_SAVE);
  EXPECT_FALSE(FileExists(folder.File(L"Mandelbrot003.bmp")));
}

namespace {

// Takes back, at the end of a test, what it made in a folder of the user's:
// never more. Under Wine, Documents can be $HOME itself, where Documents\Vortaxa
// finds a checkout named vortaxa (file names ignore case): removing that
// folder with everything in it once deleted part of the checkout running the tests.
class MadeInUserFolder {
 public:
  MadeInUserFolder(std::filesystem::path folder, std::filesystem::path file)
      : folder_(std::move(folder)),
        file_(std::move(file)),
        hadFolder_(std::filesystem::exists(folder_)),
        hadFile_(std::filesystem::exists(file_)) {}
  // The file goes first, since a folder that still holds it could not be removed. Errors go into a
  // code that is dropped, because a destructor must not throw.
  ~MadeInUserFolder() {
    std::error_code ignored;
    if (!hadFile_) std::filesystem::remove(file_, ignored);
    // remove, not remove_all: only an empty folder goes.
    if (!hadFolder_) std::filesystem::remove(folder_, ignored);
  }
  // A copy would clean up a second time, and perhaps while the test still needs the files.
  MadeInUserFolder(const MadeInUserFolder&) = delete;
  MadeInUserFolder& operator=(const MadeInUserFolder&) = delete;
  bool HadFile() const { return hadFile_; }

 private:
  // Members are initialised in the order declared here, and the two flags are worked out from the
  // two paths, so the paths must stay first.
  std::filesystem::path folder_;
  std::filesystem::path file_;
  bool hadFolder_;
  bool hadFile_;
};

}  // namespace

// With no picture folder stored, Save starts in the user's Documents folder
// (made on the way), not in one named after it in the current folder.
TEST_F(file_commands, save_proposes_the_documents_folder) {
  const std::wstring documents = DocumentsFolder();
  ASSERT_FALSE(documents.empty());
  ASSERT_EQ(documents.find(L":\\"), 1u) << testing::PrintToString(documents);  // a drive's path
  const std::filesystem::path pictures = std::filesystem::path(documents) / L"Vortaxa";
  // Has to be created before the program starts, because it notes at this moment what already
  // exists. Anything found now is left in place at the end.
  const MadeInUserFolder made(pictures, pictures / L"Mandelbrot001.bmp");
  // Stopping here is harmless to that picture: the destructor removes the file only if it was
  // absent at the start.
  ASSERT_FALSE(made.HadFile()) << "a picture of the user's is in the way: " << pictures;
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  Command(IDM_SAVE);
  ASSERT_EQ(Fakes().saveCalls.size(), 1u);
  EXPECT_EQ(Fakes().saveCalls[0].initialDir, pictures.wstring());
  EXPECT_EQ(Fakes().saveCalls[0].fileOnEntry, L"Mandelbrot001");
  EXPECT_TRUE(FileExists((pictures / L"Mandelbrot001.bmp").wstring()));
  EXPECT_EQ(std::filesystem::path(ReadStringSetting(L"ImagePath").value_or(L"")), pictures);
}

TEST_F(file_commands, palette_rebuilds_the_colours) {
  StartProgram();
  const std::wstring path = folder.Write(L"three.pal", "255 0 0\n0 255 0\n0 0 255\n");
  Fakes().openAnswer = path;
  Command(IDM_LOAD_PALETTE);
  ASSERT_EQ(Fakes().openCalls.size(), 1u);
  EXPECT_EQ(Fakes().openCalls[0].title, L"Open palette:");
  EXPECT_EQ(Fakes().openCalls[0].flags, kOpenFlags);
  EXPECT_EQ(Fakes().openCalls[0].defaultExtension, L"pal");
  EXPECT_EQ(Fakes().openCalls[0].filter, L"Color palettes (*.pal)|*.pal|All files (*.*)|*.*||");

  Fractal& fractal = Current();
  // A fatal check, because the lines after it index into the colours: one entry for each of the
  // three lines in the file.
  ASSERT_EQ(fractal.palette.colorCount, 3);
  EXPECT_EQ(fractal.palette.colors[0], MakeRgb(255, 0, 0));
  EXPECT_EQ(fractal.palette.colors[2], MakeRgb(0, 0, 255));
  EXPECT_EQ(ReadStringSetting(L"Palette"), path);
  // Either state will do, as a quick calculation may already be over by the time it is looked at.
  EXPECT_TRUE(fractal.running.load() || fractal.finished.load());  // computed again

  // The stored palette is proposed next time.
  Fakes().openAnswer.reset();
  // With no answer set, the dialog counts as cancelled. The call is still recorded, and the
  // palette keeps its three colours.
  Command(IDM_LOAD_PALETTE);
  ASSERT_EQ(Fakes().openCalls.size(), 2u);
  EXPECT_EQ(Fakes().openCalls[1].fileOnEntry, path);
  EXPECT_EQ(Current().palette.colorCount, 3);
}

TEST_F(file_commands, slideshow_asks_about_the_chosen_type) {
  UsePictureFolder();
  StartProgram();
  ASSERT_TRUE(WaitForCalculationEnd());
  // The number in the name matters: the question and the search pattern below must both use
  // "Mandelbrot" without the 007.
  ASSERT_EQ(Current().SaveToFile(folder.File(L"Mandelbrot007.bmp")), 1);
  Fakes().openAnswer = folder.File(L"Mandelbrot007.bmp");
  Fakes().openTitle = L"Mandelbrot007.bmp";
  Fakes().messageBoxAnswer = IDYES;
  Command(IDM_SLIDESHOW);

  ASSERT_EQ(Fakes().openCalls.size(), 1u);
  const DialogCall& asked = Fakes().openCalls[0];
  EXPECT_EQ(asked.title, L"Slideshow:");
  EXPECT_EQ(asked.flags, kSlideshowFlags);
  EXPECT_TRUE(asked.hasFileTitle);
  // Only the last component of the stored folder is passed on, as InitialOpenFolder cuts it.
  EXPECT_EQ(asked.initialDir, folder.Path().filename().wstring());
  ASSERT_EQ(Fakes().messageBoxes.size(), 1u);
  EXPECT_EQ(Fakes().messageBoxes[0].text, L"Only fractals of type Mandelbrot...?");
  EXPECT_EQ(Fakes().messageBoxes[0].caption, L"Slideshow:");
  EXPECT_EQ(Fakes().messageBoxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Current().slideshow.timer, kSlideshowTimerId);
  ASSERT_TRUE(Current().slideshow.files.has_value());
  EXPECT_NE(Current().slideshow.pattern.find(L"Mandelbrot*.bmp"), std::wstring::npos);

  // The timer shows the next picture; any command ends the show.
  SendMessageW(Window(), WM_TIMER, kSlideshowTimerId, 0);
  // The timer message was sent, not posted, so it has been handled by now and no pumping is
  // needed.
  EXPECT_EQ(Current().slideshow.next, 1);
  // The command ends the show but not the program, whose current fractal is still read on the next
  // line.
  Command(IDM_QUIT_KEY);
  EXPECT_EQ(Current().slideshow.timer, 0u);
}
