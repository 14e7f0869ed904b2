/*
 * Works out the view, iteration count and file name of each zoom frame from its arguments alone. A
 * frame number becomes a fraction t of the way from first to last, and the x and y sides are then
 * interpolated independently with it. View sizes and iteration counts grow geometrically in t,
 * while the end frames return the inputs themselves. The two checks tell whether a view can be
 * drawn and whether a geometric path to the target exists.
 */
#include "render/zoom_sequence.h"

#include <cmath>

namespace {

constexpr int kMinFrameDigits = 4;
// Closer to 1 than this, the zoom's fixed point is too ill-conditioned: pan evenly.
constexpr double kMinZoomChange = 1e-9;

struct Axis {
  double low;
  double high;
};

// The plain forms wherever they are finite; near the ends of the range the
// sum or difference of two corners may not be.
double Midpoint(double low, double high) {
  // Two corners of 1e308 overflow when added, though their midpoint is finite; halving first
  // avoids that.
  const double sum = low + high;
  return std::isfinite(sum) ? sum * 0.5 : low * 0.5 + high * 0.5;
}

double Between(double from, double to, double moved) {
  // The difference overflows for ends such as -1e308 and 1e308; the weighted form never takes it.
  const double plain = from + (to - from) * moved;
  return std::isfinite(plain) ? plain : from * (1.0 - moved) + to * moved;
}

Axis Interpolate(Axis start, Axis target, double t) {
  const double size0 = start.high - start.low;
  const double size1 = target.high - target.low;
  const double centre0 = Midpoint(start.low, start.high);
  const double centre1 = Midpoint(target.low, target.high);
  // Linear values serve equal or non-positive sizes, where the division by 1 - q below would fail.
  double size = size0 + (size1 - size0) * t;
  double moved = t;
  if (size0 > 0 && size1 > 0 && std::fabs(1.0 - size1 / size0) > kMinZoomChange) {
    const double q = size1 / size0;
    const double r = std::pow(q, t);
    size = size0 * r;
    // Ties the centre to the size: from 0..4 to 0..1 at t = 0.5, q is 0.25, r 0.5 and moved 2/3,
    // giving size 2 and centre 1, so 0..2 with edge 0 unmoved.
    moved = (1.0 - r) / (1.0 - q);
  }
  const double centre = Between(centre0, centre1, moved);
  return {centre - size * 0.5, centre + size * 0.5};
}

}  // namespace

PlaneRect SequenceFrameView(const PlaneRect& start, const PlaneRect& target, std::uint32_t frame,
                            std::uint32_t frames) {
  // Returning the inputs keeps the ends free of rounding, and frames - 1 below is never zero.
  if (frame <= 1 || frames < 2) return start;
  if (frame >= frames) return target;
  const double t = static_cast<double>(frame - 1) / static_cast<double>(frames - 1);
  const Axis x = Interpolate({start.xmin, start.xmax}, {target.xmin, target.xmax}, t);
  const Axis y = Interpolate({start.ymin, start.ymax}, {target.ymin, target.ymax}, t);
  return {x.low, y.low, x.high, y.high};
}

bool IsRenderableView(const ViewWindow& view) {
  const double values[] = {view.xmin,  view.ymin,  view.xmax, view.ymax,
                           view.spanX, view.spanY, view.dx,   view.dy};
  for (const double value : values) {
    // Infinity would pass the comparisons with zero below.
    if (!std::isfinite(value)) return false;
  }
  return view.spanX > 0 && view.spanY > 0 && view.dx > 0 && view.dy > 0;
}

bool ReachableByConstantFactor(const PlaneRect& start, const PlaneRect& target) {
  const double ratios[] = {(target.xmax - target.xmin) / (start.xmax - start.xmin),
                           (target.ymax - target.ymin) / (start.ymax - start.ymin)};
  for (const double q : ratios) {
    // A ratio below the normal numbers has lost the digits of its factor.
    if (!std::isnormal(q) || !(q > 0)) return false;
  }
  return true;
}

int SequenceFrameIterations(int first, int last, std::uint32_t frame, std::uint32_t frames) {
  // The power needs a positive ratio, so a count below 1 gives first for every frame.
  if (frame <= 1 || frames < 2 || first == last || first < 1 || last < 1) return first;
  if (frame >= frames) return last;
  const double t = static_cast<double>(frame - 1) / static_cast<double>(frames - 1);
  // From 100 to 1600 in five frames: 100, 200, 400, 800, 1600.
  const double count = first * std::pow(static_cast<double>(last) / first, t);
  return static_cast<int>(std::lround(count));
}

std::wstring FrameOutputPath(const std::wstring& output, std::uint32_t frame,
                             std::uint32_t frames) {
  // Equal widths keep names in frame order: with 12000 frames, frame 7 becomes 00007.
  const std::size_t digits = std::to_wstring(frames).size();
  std::wstring number = std::to_wstring(frame);
  const std::size_t width = digits > kMinFrameDigits ? digits : kMinFrameDigits;
  if (number.size() < width) number.insert(0, width - number.size(), L'0');
  const std::size_t separator = output.find_last_of(L"/\\");
  const std::size_t dot = output.rfind(L'.');
  // A dot in a folder name is no extension: out.v1/pic becomes out.v1/pic-0001.
  const bool hasExtension =
      dot != std::wstring::npos && (separator == std::wstring::npos || dot > separator);
  if (!hasExtension) return output + L"-" + number;
  return output.substr(0, dot) + L"-" + number + output.substr(dot);
}
