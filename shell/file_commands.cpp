// The file dialogs: open, save, palette and slideshow.
#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <string>

#include <shlobj.h>

#include "engine/file_io.h"
#include "files/picture_file.h"
#include "files/slideshow.h"
#include "resources/resource_ids.h"
#include "resources/string_ids.h"
#include "shell/app_globals.h"
#include "shell/main_window.h"

namespace {

constexpr int kShortText = 80;
constexpr wchar_t kDeviceDocuments[] = L"My Documents";
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;    // 0x1804
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;  // 0x806
constexpr DWORD kSlideshowFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;                   // 0x804

// Holds at most 79 characters and the terminator; longer resources are cut. The zeroed buffer
// makes an id without a string come back as an empty text.
std::wstring LoadText(int id) {
  wchar_t text[kShortText] = {};
  LoadStringW(App().instance, static_cast<UINT>(id), text, kShortText);
  return text;
}

// "<name> (*.<ext>)#*.<ext>#<all> (*.*)#*.*##" with every # a terminator.
void BuildFilter(wchar_t* filter, int nameId, const wchar_t* extension) {
  // For L"bmp" the middle of the text reads " (*.bmp)#*.bmp#". The separators stay visible
  // characters until the text is in the buffer, because a real terminator would end the pieces
  // while they are being joined.
  const std::wstring text = LoadText(nameId) + L" (*." + extension + L")#*." + extension + L"#" +
                            LoadText(IDS_FILTER_ALL_FILES) + L" (*.*)#*.*##";
  const std::size_t count = std::min<std::size_t>(text.size(), kFilterCapacity - 1);
  text.copy(filter, count);
  filter[count] = L'\0';
  // Must come after the terminator is written at count, since ReplaceChar stops at the first L'\0'
  // it meets.
  ReplaceChar(filter, L'#', L'\0');
}

// The record keeps the filter and extension pointers for as long as it lives, so both must outlast
// it: the filters are members of AppGlobals and the extensions are literals. nMaxFileTitle is set
// once here, so a title buffer handed to PrepareDialog later must hold kTextCapacity characters.
void FillDialogRecord(OPENFILENAMEW& dialog, HWND window, const wchar_t* filter,
                      const wchar_t* extension) {
  dialog = OPENFILENAMEW{};
  dialog.lStructSize = sizeof(OPENFILENAMEW);
  dialog.hwndOwner = window;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = App().pathBuffer;
  dialog.nMaxFile = kTextCapacity;
  dialog.nMaxFileTitle = kTextCapacity;
  dialog.lpstrDefExt = extension;
}

// Copies the text into the shared initialFolder buffer, so that the returned pointer stays valid
// after the caller's temporary string is gone. The next call with a text overwrites it. A longer
// text is cut to kTextCapacity - 1 characters.
const wchar_t* SetInitialFolder(const std::wstring& folder) {
  AppGlobals& app = App();
  if (folder.empty()) return nullptr;  // the dialog uses its own
  const std::size_t count = std::min<std::size_t>(folder.size(), kTextCapacity - 1);
  folder.copy(app.initialFolder, count);
  app.initialFolder[count] = L'\0';
  return app.initialFolder;
}

// The per-use members of a dialog record; the constant ones were set by InitFileDialogs.
// The title must outlive the dialog call: the caller keeps it.
void PrepareDialog(OPENFILENAMEW& dialog, HWND window, wchar_t* fileTitle,
                   const std::wstring& initialFolder, const ResourceText& title, DWORD flags) {
  AppGlobals& app = App();
  dialog.hwndOwner = window;
  dialog.lpstrFile = app.pathBuffer;
  dialog.lpstrFileTitle = fileTitle;
  dialog.lpstrInitialDir = SetInitialFolder(initialFolder);
  dialog.lpstrTitle = title.text;
  dialog.Flags = flags;
}

// The folder the save and palette dialogs start in.
std::wstring PictureFolder(const Fractal& fractal) {
  return LocalPictureFolder(fractal.imagePath, DocumentsFolder());
}

// Where the open dialogs start: the user's folder for the handheld's
// documents folder; otherwise the last part of the picture folder, as the
// handheld program chose it.
std::wstring OpenFolder(const Fractal& fractal) {
  const std::wstring local = PictureFolder(fractal);
  return local != fractal.imagePath ? local : InitialOpenFolder(fractal.imagePath);
}

}  // namespace

std::wstring LocalPictureFolder(const std::wstring& imagePath, const std::wstring& documents) {
  const std::size_t start = !imagePath.empty() && imagePath[0] == L'\\' ? 1 : 0;
  const std::size_t length = std::wcslen(kDeviceDocuments);
  const std::size_t end = start + length;
  if (documents.empty() || imagePath.size() < end ||
      _wcsnicmp(imagePath.c_str() + start, kDeviceDocuments, length) != 0 ||
      (imagePath.size() > end && imagePath[end] != L'\\')) {
    return imagePath;
  }
  return documents + imagePath.substr(end);
}

std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path))) {
    folder = path;
  }
  CoTaskMemFree(path);
  return folder;
}

void ReplaceChar(wchar_t* text, wchar_t from, wchar_t to) {
  // Each character is tested before it may become a terminator, so the walk
  // ends at the text's own end even when 'to' is L'\0'.
  for (; *text != L'\0'; ++text) {
    if (*text == from) *text = to;
  }
}

std::wstring InitialOpenFolder(const std::wstring& imagePath) {
  const std::size_t slash = imagePath.rfind(L'\\');
  if (slash == std::wstring::npos) return std::wstring();
  return imagePath.substr(slash + 1);
}

// Cuts a numbered file title down to its series name: "Julia012.bmp" gives "Julia". A title that
// starts with a digit gives an empty text, and one without digits comes back whole, extension
// included.
std::wstring TitleBeforeDigits(const wchar_t* title) {
  std::wstring text(title);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= L'0' && text[i] <= L'9') return text.substr(0, i);
  }
  return text;
}

// Only the first %s is replaced, and the inserted text is not scanned again, so a percent sign in
// a file name stays as it is. A format without %s is returned unchanged.
std::wstring FormatWithText(const wchar_t* format, const std::wstring& text) {
  std::wstring result(format);
  const std::size_t at = result.find(L"%s");
  if (at != std::wstring::npos) result.replace(at, 2, text);
  return result;
}

// Runs once while the main window is created, before a command can use the records. The filters
// are built first, although the records store only pointers to them.
void InitFileDialogs(HWND window) {
  AppGlobals& app = App();
  BuildFilter(app.pictureFilter, IDS_FILTER_BITMAPS, L"bmp");
  BuildFilter(app.paletteFilter, IDS_FILTER_PALETTES, L"pal");
  FillDialogRecord(app.pictureDialog, window, app.pictureFilter, L"bmp");
  FillDialogRecord(app.paletteDialog, window, app.paletteFilter, L"pal");
}

void OpenPicture(HWND window) {
  AppGlobals& app = App();
  Fractal& fractal = *app.currentFractal;
  OPENFILENAMEW& dialog = app.pictureDialog;
  app.pathBuffer[0] = L'\0';
  const ResourceText title(IDS_TITLE_OPEN_FRACTAL);
  PrepareDialog(dialog, window, nullptr, OpenFolder(fractal), title, kOpenFlags);
  if (!app.platform.getOpenFileName(&dialog)) return;

  // Read and checked before anything changes: a refused file leaves the
  // fractal, its calculation and its stored parameters as they were.
  PictureFile file;
  if (!ReadPictureFile(app.pathBuffer, &file)) {
    const std::wstring reason = FromUtf8(FileErrorText(errno));
    const std::wstring text =
        FormatWithText(LoadText(IDS_OPEN_REFUSED).c_str(), app.pathBuffer) + L"\n" + reason;
    app.platform.messageBox(window, text.c_str(), LoadText(IDS_TITLE_OPEN_FRACTAL).c_str(),
                            MB_OK | MB_ICONERROR);
    return;
  }
  // The dialog's and the box's modal loops may have handled messages: look again.
  if (!app.currentFractal) return;
  Fractal& current = *app.currentFractal;
  current.StopCalculation();
  // A picture without a trailer keeps the current type, view and parameters.
  current.fileTypeId = current.typeId;
  current.fileParameters.clear();
  current.ShowPictureFile(file, false);
  app.pendingFractal = &current;
  PostMessageW(window, WM_CREATE_FRACTAL, static_cast<WPARAM>(current.fileTypeId), 1);
}

void SavePicture(HWND window) {
  AppGlobals& app = App();
  Fractal& fractal = *app.currentFractal;
  // The user's picture folder is made on the first save into it.
  const std::wstring folder = PictureFolder(fractal);
  if (folder != fractal.imagePath) CreateDirectoryW(folder.c_str(), nullptr);
  ProposeFileName(fractal, folder, app.pathBuffer, kTextCapacity);
  OPENFILENAMEW& dialog = app.pictureDialog;
  const ResourceText title(IDS_TITLE_SAVE_FRACTAL);
  PrepareDialog(dialog, window, nullptr, folder, title, kSaveFlags);
  if (!app.platform.getSaveFileName(&dialog) || !app.currentFractal) return;
  // Saved as it stands; the calculation goes on.
  app.currentFractal->SaveToFile(app.pathBuffer);
}

void LoadPalette(HWND window) {
  AppGlobals& app = App();
  Fractal& fractal = *app.currentFractal;
  std::wstring stored;
  if (fractal.settings.ReadString(L"Palette", &stored, kTextCapacity * 2)) {
    const std::size_t count = std::min<std::size_t>(stored.size(), kTextCapacity - 1);
    stored.copy(app.pathBuffer, count);
    app.pathBuffer[count] = L'\0';
  }
  OPENFILENAMEW& dialog = app.paletteDialog;
  const ResourceText title(IDS_TITLE_OPEN_PALETTE);
  PrepareDialog(dialog, window, nullptr, PictureFolder(fractal), title, kOpenFlags);
  if (!app.platform.getOpenFileName(&dialog) || !app.currentFractal) return;
  Fractal& current = *app.currentFractal;
  current.StopCalculation();
  current.settings.WriteString(L"Palette", app.pathBuffer);
  current.RebuildColorTable();
  current.StartCalculation();
}

void RunSlideshow(HWND window) {
  AppGlobals& app = App();
  Fractal& fractal = *app.currentFractal;
  OPENFILENAMEW& dialog = app.pictureDialog;
  app.pathBuffer[0] = L'\0';
  wchar_t fileTitle[kTextCapacity] = {};
  const ResourceText title(IDS_TITLE_SLIDESHOW);
  PrepareDialog(dialog, window, fileTitle, OpenFolder(fractal), title, kSlideshowFlags);
  const BOOL chosen = app.platform.getOpenFileName(&dialog);
  dialog.lpstrFileTitle = nullptr;
  if (!chosen || !app.currentFractal) return;

  const std::wstring caption = LoadText(IDS_TITLE_SLIDESHOW);
  const std::wstring question =
      FormatWithText(LoadText(IDS_SLIDESHOW_QUESTION).c_str(), TitleBeforeDigits(fileTitle));
  const int answer = app.platform.messageBox(window, question.c_str(), caption.c_str(),
                                             MB_YESNO | MB_ICONQUESTION);
  if (!app.currentFractal) return;
  StartSlideshow(*app.currentFractal, app.pathBuffer, static_cast<unsigned>(kSlideshowTimerId),
                 answer == IDYES);
}
