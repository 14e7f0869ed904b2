#pragma once
#include <cstdint>
#include <string>

#include "engine/view_window.h"

// The view of frame (1 to frames, frames >= 2) of a zoom from start to
// target: each side shrinks or grows by the same factor from frame to frame,
// and the centre moves in step with the size, so the point that both views
// show at the same place stays put; a pure pan (equal sizes) moves evenly.
// Frame 1 is start and frame `frames` target, exactly. Depends on nothing but
// its arguments, so a frame is the same in any run.
PlaneRect SequenceFrameView(const PlaneRect& start, const PlaneRect& target, std::uint32_t frame,
                            std::uint32_t frames);

// Whether the picture can show the view: its corners, spans and pixel steps
// finite, the spans and steps above zero.
bool IsRenderableView(const ViewWindow& view);

// Whether each side of start can grow or shrink to target's by one constant
// factor from frame to frame: both sizes finite and above zero, and their ratio
// a normal number.
bool ReachableByConstantFactor(const PlaneRect& start, const PlaneRect& target);

// OUT.png -> OUT-0001.png: the frame number, at least four digits and as many
// as the largest frame number has, before the extension (appended when the
// name has none).
std::wstring FrameOutputPath(const std::wstring& output, std::uint32_t frame, std::uint32_t frames);

// The maximum iteration count of frame (1 to frames) of a zoom from first to
// last: a constant factor from frame to frame, rounded, so that the deeper
// frames get the counts they need; first and last exactly at the ends.
int SequenceFrameIterations(int first, int last, std::uint32_t frame, std::uint32_t frames);
