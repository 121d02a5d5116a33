#pragma once
// Where the HTML of one file goes while it is made. The maker appends to a buffer and marks
// each place where the file may be cut (after a row); there the buffer is handed on once it
// has passed its bound. A page of any length then takes no more memory than the bound and
// one row, however long its node.

#include <cstddef>
#include <string>
#include <string_view>

namespace drusel {

class HtmlSink {
 public:
  // 64 KiB: few enough writes that their cost vanishes beside the making of the rows.
  static constexpr size_t kDefaultBound = size_t{64} << 10;

  explicit HtmlSink(size_t bound = kDefaultBound) : bound_(bound) {}
  virtual ~HtmlSink() = default;
  HtmlSink(const HtmlSink&) = delete;
  HtmlSink& operator=(const HtmlSink&) = delete;

  // The HTML made so far and not yet handed on; the maker appends to it.
  std::string text;

  // A place where the file may be cut: hands the buffer on when it has passed the bound.
  void Boundary() {
    if (text.size() >= bound_) Spill();
  }
  // The file is complete: hands on what is left.
  void Finish() { Spill(); }

 protected:
  // Takes the next bytes of the file. May throw to stop the maker (a write that failed).
  virtual void Take(std::string_view bytes) = 0;

 private:
  void Spill() {
    if (text.empty()) return;
    Take(text);
    text.clear();
  }

  size_t bound_;
};

// A sink that keeps the whole file, for tests: whole is everything handed on.
class StringSink final : public HtmlSink {
 public:
  explicit StringSink(size_t bound = kDefaultBound) : HtmlSink(bound) {}
  std::string whole;
  size_t largestSpill = 0;  // the most the buffer held when it was handed on

 protected:
  void Take(std::string_view bytes) override {
    whole += bytes;
    if (bytes.size() > largestSpill) largestSpill = bytes.size();
  }
};

}  // namespace drusel
