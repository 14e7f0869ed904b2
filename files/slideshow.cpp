// The slideshow over a folder of picture files, and the proposed file name.
#include "files/slideshow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/fractal.h"
#include "files/directory_listing.h"

namespace {

const std::wstring kPictureFilter = L"*.bmp";

// Pictures shown for less than this are not named in the navigation bar:
// the name would only flicker.
constexpr int kShortestNamedDelayMs = 100;

std::wstring Cut(std::wstring text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

std::wstring ThreeDigits(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return std::wstring(digits, digits + std::char_traits<char>::length(digits));
}

// Only the last dot counts: "a.b.bmp" gives "a.b", and a name without a dot comes back whole.
std::wstring WithoutExtension(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool IsDigitOrDot(wchar_t c) { return c == L'.' || (c >= L'0' && c <= L'9'); }

// The folder still ends in its separator, so joining needs none. The index is not checked here;
// callers keep it within the list.
std::wstring SlidePath(const Fractal& fractal, int index) {
  return Cut(fractal.slideshow.folder + (*fractal.slideshow.files)[static_cast<std::size_t>(index)],
             Fractal::kPathCapacity);
}

}  // namespace

int CompareFileNames(const std::wstring& a, const std::wstring& b) {
  // The order of UTF-16 code units, also where wchar_t holds whole code points.
  auto units = [](const std::wstring& text) {
    std::u16string out;
    for (const wchar_t c : text) {
      const auto code = static_cast<std::uint32_t>(c);
      if (code >= 0x10000u && code <= 0x10FFFFu) {
        // U+1F600 becomes D83D DE00 and so sorts before U+FF5E, although its code point is larger.
        out.push_back(static_cast<char16_t>(0xD800u + ((code - 0x10000u) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00u + ((code - 0x10000u) & 0x3FFu)));
      } else {
        out.push_back(static_cast<char16_t>(code));
      }
    }
    return out;
  };
  const int order = units(a).compare(units(b));
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool ProposeFileName(Fractal& fractal, wchar_t* buffer, int capacity) {
  return ProposeFileName(fractal, fractal.imagePath, buffer, capacity);
}

bool ProposeFileName(const Fractal& fractal, const std::wstring& folder, wchar_t* buffer,
                     int capacity) {
  // Room is needed for the three digits and the terminator.
  if (buffer == nullptr || capacity < 4) {
    if (buffer != nullptr && capacity > 0) buffer[0] = L'\0';
    return false;
  }
  // With a capacity of 20 the type name keeps at most 16 characters, leaving three for the digits
  // and one for the terminator.
  const std::wstring name = Cut(fractal.typeName, static_cast<std::size_t>(capacity - 4));
  const std::wstring stem = folder + PathSeparator() + name;

  int number = 1;
  // A candidate longer than a path can be names no file; 001 is proposed then.
  auto candidate = [&] { return stem + ThreeDigits(number) + L".bmp"; };
  // Takes the first gap, not the number after the highest: with 001 and 003 present it stops at
  // 002. The loop ends at maxFileNumber without testing that number, so that name may already
  // exist.
  while (number < fractal.maxFileNumber &&
         static_cast<int>(candidate().size()) < Fractal::kPathCapacity &&
         AnyEntryMatches(candidate())) {
    ++number;
  }

  // The buffer gets neither folder nor extension; those serve only the search above.
  const std::wstring proposal = name + ThreeDigits(number);
  std::copy(proposal.begin(), proposal.end(), buffer);
  buffer[proposal.size()] = L'\0';
  return true;
}

FileResult StartSlideshow(Fractal& fractal, const std::wstring& path, unsigned timerId,
                          bool onlyThisType) {
  fractal.StopCalculation();

  fractal.slideshow.pattern = Cut(path, Fractal::kPathCapacity);
  const std::size_t cut = LastSeparator(fractal.slideshow.pattern);
  const std::size_t nameStart = cut == std::wstring::npos ? 0 : cut + 1;
  // Keeps the separator: "pics/Orbit012.bmp" gives "pics/", and a bare file name gives an empty
  // folder.
  fractal.slideshow.folder = fractal.slideshow.pattern.substr(0, nameStart);

  std::wstring prefix;
  if (onlyThisType) {
    prefix = fractal.slideshow.pattern.substr(nameStart);
    // "Orbit012.bmp" is cut at its first digit or dot to "Orbit", which makes the pattern
    // "Orbit*.bmp".
    const auto end = std::find_if(prefix.begin(), prefix.end(), IsDigitOrDot);
    prefix.erase(end, prefix.end());
  }
  // A long prefix gives way to the filter, so the pattern still fits.
  const std::size_t room = Fractal::kPathCapacity - kPictureFilter.size();
  // Must come before the subtraction below, which is unsigned and would wrap for a longer folder.
  if (fractal.slideshow.folder.size() > room) return kFileNotFound;
  prefix = Cut(prefix, room - fractal.slideshow.folder.size());
  fractal.slideshow.pattern = fractal.slideshow.folder + prefix + kPictureFilter;

  std::vector<std::wstring> names =
      ListMatchingFiles(fractal.slideshow.pattern, fractal.maxFileNumber);
  if (names.empty()) return kFileNotFound;
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    return CompareFileNames(a, b) < 0;
  });
  // The count is read before the move empties names.
  fractal.slideshow.count = static_cast<int>(names.size());
  fractal.slideshow.files = std::move(names);

  {
    // Copied before the first slide loads, and under the drawing lock so that no drawing changes
    // the pixels meanwhile.
    std::lock_guard<std::mutex> lock(fractal.DrawingLock());
    fractal.slideshow.savedPicture = fractal.picture;
  }

  // A failed load does not end the show: the timer is still set, and the caller gets this result.
  const FileResult result = fractal.LoadFromFile(SlidePath(fractal, 0), false);
  fractal.slideshow.next = 1;
  if (fractal.slideshowDelay >= kShortestNamedDelayMs) {
    const std::wstring shown = WithoutExtension((*fractal.slideshow.files)[0]);
    fractal.Host().SetNavBarText(shown.c_str());
  }
  fractal.CopyToWindow(fractal.clientRect);

  // A zero or negative delay becomes a period of 1.
  const unsigned period =
      fractal.slideshowDelay > 0 ? static_cast<unsigned>(fractal.slideshowDelay) : 1u;
  fractal.slideshow.timer = fractal.Host().SetTimer(timerId, period);
  // Without a timer nothing would ever advance or end the show: undo it now.
  if (fractal.slideshow.timer == 0) fractal.EndSlideshow();
  return result;
}

FileResult ShowNextSlide(Fractal& fractal) {
  if (!fractal.slideshow.files || fractal.slideshow.count <= 0 ||
      fractal.slideshow.files->empty()) {
    return kFileNotFound;
  }
  // The smaller of the two keeps the index inside the list even if they disagree.
  const int count =
      std::min(fractal.slideshow.count, static_cast<int>(fractal.slideshow.files->size()));
  // With three files, next is 3 after the last slide and returns to 0 here.
  if (fractal.slideshow.next >= count || fractal.slideshow.next < 0) {
    fractal.slideshow.next = 0;
  }
  const std::wstring path = SlidePath(fractal, fractal.slideshow.next);
  if (fractal.slideshowDelay >= kShortestNamedDelayMs) {
    const std::wstring shown = WithoutExtension(
        (*fractal.slideshow.files)[static_cast<std::size_t>(fractal.slideshow.next)]);
    fractal.Host().SetNavBarText(shown.c_str());
  }
  const FileResult result = fractal.LoadFromFile(path, fractal.animZoom);
  // Advances after a failed load too, so one unreadable file does not hold up the show.
  ++fractal.slideshow.next;
  fractal.CopyToWindow(fractal.clientRect);
  return result;
}

bool StopSlideshow(Fractal& fractal) {
  // Without a running show there is nothing to undo, so repeated calls do no harm.
  if (fractal.slideshow.timer == 0) return true;
  fractal.EndSlideshow();
  return true;
}
