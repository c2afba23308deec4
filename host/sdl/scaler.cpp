#include "host/sdl/scaler.hpp"

#include <algorithm>

#include "host/sdl/layout.hpp"

namespace host::sdl {
namespace {

constexpr int kOne = 1 << 7;  // the filters' fractions are 128ths

// The nearest source pixel for each of `to` output pixels from `from`, as
// SDL's software stretch picks it: 16.16 fixed point from the middle of a step.
std::vector<int> nearestTaps(int from, int to) {
  std::vector<int> taps(static_cast<std::size_t>(to));
  const std::uint32_t step =
      (static_cast<std::uint32_t>(from) << 16) / static_cast<std::uint32_t>(to);
  std::uint32_t at = step / 2;
  for (int i = 0; i < to; ++i, at += step)
    taps[static_cast<std::size_t>(i)] = static_cast<int>(at >> 16);
  return taps;
}

// The pair of source pixels and their mix for each of `to` output pixels
// from `from`, as SDL's software linear stretch computes them: pixel centres
// mapped in 16.16 fixed point, fractions in 128ths, the edges padded with
// the outermost pixel: along a row the last two pixels mixed all the way to
// the last, down the rows the outermost row alone.
template <typename Tap>
std::vector<Tap> linearTaps(int from, int to, bool rows) {
  const int step =
      static_cast<int>((static_cast<std::uint32_t>(from) << 16) / static_cast<std::uint32_t>(to));
  const int half = 1 << 15;
  // The first centre, rounded as SDL rounds it, less half a pixel.
  const auto start =
      static_cast<int>(static_cast<std::int64_t>(step) * (half >> 16) +
                       ((static_cast<std::int64_t>(step) * (half & 0xFFFF) + 0x8000) >> 16)) -
      half;
  std::vector<Tap> taps(static_cast<std::size_t>(to));
  int leftPad = 0, rightPad = 0;
  for (int i = 0, sum = start; i < to; ++i, sum += step) {
    if (sum < 0) {
      ++leftPad;
    } else if (static_cast<int>(static_cast<std::uint32_t>(sum) >> 16) > from - 2) {
      ++rightPad;
    }
  }
  for (int i = 0, sum = start; i < to; ++i, sum += step) {
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (i < leftPad) {
      tap = rows ? Tap{0, 0, 0} : Tap{0, 1, 0};
    } else if (i > to - 1 - rightPad) {
      tap = rows ? Tap{from - 1, 0, 0} : Tap{from - 2, 1, kOne};
    } else {
      tap = {static_cast<int>(static_cast<std::uint32_t>(sum) >> 16), 1,
             static_cast<int>(static_cast<std::uint32_t>(sum >> 9) & (kOne - 1))};
    }
  }
  return taps;
}

// One output pixel of the linear stretch: across first, then along; each
// byte mixed in 128ths twice and shifted once, as SDL's vector code does.
std::uint32_t mix(const std::uint32_t* top, const std::uint32_t* bottom, int down, int across) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto byte = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xFF); };
    const int left = (kOne - down) * byte(top[0]) + down * byte(bottom[0]);
    const int right = (kOne - down) * byte(top[1]) + down * byte(bottom[1]);
    const int value = ((kOne - across) * left + across * right) >> 14;
    out |= static_cast<std::uint32_t>(std::min(value, 255)) << shift;
  }
  return out;
}

// mix() for a column that takes one pixel alone (its fraction 0, or all of
// the next one): the same sums, with nothing mixed across. Rows of one colour
// are the common case, and come out as they go in.
std::uint32_t mixDown(std::uint32_t top, std::uint32_t bottom, int down) {
  if (top == bottom || down == 0) return top;
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto byte = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xFF); };
    const int value = ((kOne - down) * byte(top) + down * byte(bottom)) >> 7;
    out |= static_cast<std::uint32_t>(value) << shift;
  }
  return out;
}

}  // namespace

void Scaler::setScaling(Scaling scaling) {
  scaling_ = scaling;
}

void Scaler::layOut(const Picture& picture, int width, int height, const SDL_Rect& target) {
  width_ = width;
  height_ = height;
  target_ = target;
  laidOutFor_ = scaling_;
  frame_.assign(static_cast<std::size_t>(width) * height, 0);
  last_ = Picture{};
  enlarged_ = Picture{};
  rows_.clear();
  columns_.clear();
  if (target.w <= 0 || target.h <= 0 || picture.width <= 0 || picture.height <= 0) return;
  int sourceW = picture.width, sourceH = picture.height;
  if (scaling_ == Scaling::sharp) {
    // The smallest whole multiples that reach the target's size.
    factorX_ = std::max(1, (target.w + picture.width - 1) / picture.width);
    factorY_ = std::max(1, (target.h + picture.height - 1) / picture.height);
    sourceW *= factorX_;
    sourceH *= factorY_;
  }
  if (scaling_ == Scaling::integer) {
    for (int at : nearestTaps(sourceW, target.w)) columns_.push_back({at, 0, 0});
    for (int at : nearestTaps(sourceH, target.h)) rows_.push_back({at, 0, 0});
  } else {
    columns_ = linearTaps<Tap>(sourceW, target.w, false);
    rows_ = linearTaps<Tap>(sourceH, target.h, true);
  }
}

Band Scaler::update(const Picture& picture, int width, int height, const SDL_Rect& target) {
  const bool whole = width != width_ || height != height_ || target.x != target_.x ||
                     target.y != target_.y || target.w != target_.w || target.h != target_.h ||
                     scaling_ != laidOutFor_ || picture.width != last_.width ||
                     picture.height != last_.height;
  if (whole) layOut(picture, width, height, target);
  if (rows_.empty()) return whole ? Band{0, height} : Band{};
  // The picture's rows, and within them the columns, that differ from the
  // picture shown.
  int first = 0, end = picture.height, left = 0, right = picture.width;
  const auto row = [&](const Picture& p, int y) {
    return p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
  };
  if (!whole) {
    const auto same = [&](int y) {
      return std::equal(row(picture, y), row(picture, y) + picture.width, row(last_, y));
    };
    while (first < end && same(first)) ++first;
    while (end > first && same(end - 1)) --end;
    if (first == end) return {};
    left = picture.width;
    right = 0;
    for (int y = first; y < end; ++y) {
      const auto from = row(picture, y), to = from + picture.width, shown = row(last_, y);
      const auto differs = std::mismatch(from, to, shown);
      if (differs.first == to) continue;
      left = std::min(left, static_cast<int>(differs.first - from));
      int last = picture.width;
      while (last > left && from[last - 1] == shown[last - 1]) --last;
      right = std::max(right, last);
    }
    std::copy(row(picture, first), row(picture, end),
              last_.pixels.begin() + static_cast<std::ptrdiff_t>(first) * picture.width);
  } else {
    last_ = picture;
  }
  // Sharp: those rows enlarged again, and the source of the filter is the enlargement.
  if (scaling_ == Scaling::sharp) {
    if (whole) enlarged_ = enlarge(picture, {factorX_, factorY_});
    const int w = enlarged_.width;
    for (int y = first * factorY_; y < end * factorY_; ++y) {
      const std::uint32_t* from =
          &picture.pixels[static_cast<std::size_t>(y / factorY_) * picture.width];
      std::uint32_t* to = &enlarged_.pixels[static_cast<std::size_t>(y) * w];
      for (int x = left * factorX_; x < right * factorX_; ++x) to[x] = from[x / factorX_];
    }
    first *= factorY_;
    end *= factorY_;
    left *= factorX_;
    right *= factorX_;
  }
  // The output rows and columns that take anything from those pixels.
  int top = 0;
  while (top < target.h && rows_[top].at + rows_[top].next < first) ++top;
  int bottom = target.h;
  while (bottom > top && rows_[bottom - 1].at >= end) --bottom;
  int from = 0;
  while (from < target.w && columns_[from].at + 1 < left) ++from;
  int to = target.w;
  while (to > from && columns_[to - 1].at >= right) --to;
  scaleRows(top, bottom, from, to);
  if (whole) return {0, height};
  return {target.y + top, target.y + bottom};
}

void Scaler::scaleRows(int first, int end, int left, int right) {
  const Picture& source = scaling_ == Scaling::sharp ? enlarged_ : last_;
  for (int i = first; i < end; ++i) {
    const Tap& row = rows_[static_cast<std::size_t>(i)];
    std::uint32_t* out = &frame_[static_cast<std::size_t>(target_.y + i) * width_ +
                                 static_cast<std::size_t>(target_.x)];
    const std::uint32_t* top = &source.pixels[static_cast<std::size_t>(row.at) * source.width];
    if (scaling_ == Scaling::integer) {
      for (int j = left; j < right; ++j) out[j] = top[columns_[static_cast<std::size_t>(j)].at];
      continue;
    }
    const std::uint32_t* bottom = top + static_cast<std::ptrdiff_t>(row.next) * source.width;
    for (int j = left; j < right; ++j) {
      const Tap& column = columns_[static_cast<std::size_t>(j)];
      if (column.fraction == 0 || column.fraction == kOne) {
        const int at = column.at + (column.fraction == kOne ? 1 : 0);
        out[j] = mixDown(top[at], bottom[at], row.fraction);
      } else {
        out[j] = mix(top + column.at, bottom + column.at, row.fraction, column.fraction);
      }
    }
  }
}

}  // namespace host::sdl
