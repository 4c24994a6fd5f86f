// Fuzz target for the frame writer. The bytes script a run of frames: cells written, rows
// scrolled as the table scrolls them, the cursor moved, shown and hidden, the terminal's
// contents lost. After each frame the writer's bytes, replayed by a model terminal, must show
// every cell with its glyph and colours and the cursor where the screen has it, with no byte or
// sequence the model does not expect.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "console/terminal_output.h"
#include "tests/console/terminal/vt_model.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

void CheckShows(const testvt::TerminalModel& m, const console::CellGrid& g,
                const console::Cursor& cursor, console::ColourMode mode) {
  Check(m.Problems().empty());
  for (int r = 1; r <= console::kRows; ++r) {
    for (int c = 1; c <= console::kColumns; ++c) {
      const console::Cell& cell =
          g[static_cast<std::size_t>((r - 1) * console::kColumns + (c - 1))];
      const testvt::ModelCell& got = m.At(r, c);
      std::string glyph;
      console::AppendUtf8(glyph, got.glyph);
      Check(glyph == console::GlyphUtf8(cell.ch));
      const console::Rendition want = console::RenditionOf(cell.attr, mode);
      if (got.glyph == U' ') {
        Check(got.rendition.bg == want.bg);
      } else {
        Check(got.rendition == want);
      }
    }
  }
  Check(m.CursorVisible() == cursor.visible);
  if (cursor.visible) Check(m.CursorRow() == cursor.row && m.CursorCol() == cursor.col);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script script(data, size);
  const console::ColourMode mode =
      script.Next() % 2 ? console::ColourMode::Colours16 : console::ColourMode::Colours8;
  console::OutputOptions options;
  options.colours = mode;
  const std::uint8_t scroll = script.Next();  // how the terminal scrolls a band, if at all
  options.scroll.region = (scroll & 1) != 0;
  options.scroll.counted = (scroll & 2) != 0;
  if ((scroll & 4) != 0) options.scroll.ind = "\n", options.scroll.ri = "\x1bM";
  console::FrameWriter writer(options);
  testvt::TerminalModel model;
  console::CellGrid cells{};
  for (console::Cell& c : cells) c = console::Cell{' ', 7};
  console::Cursor cursor;
  while (script.More()) {
    const std::uint8_t op = script.Next();
    switch (op % 6) {
      case 0: {  // a run of cells
        const int start =
            (script.Next() << 8 | script.Next()) % (console::kRows * console::kColumns);
        const int count = script.Next() % 100;
        const std::uint8_t ch = script.Next(), attr = script.Next();
        for (int i = start; i < std::min(start + count, console::kRows * console::kColumns); ++i) {
          cells[static_cast<std::size_t>(i)] =
              console::Cell{static_cast<std::uint8_t>(ch + i), attr};
        }
        break;
      }
      case 1: {  // rows r1..r2 move up or down by n, as a scrolling table moves them
        const int r1 = 1 + script.Next() % console::kRows;
        const int r2 = std::min(console::kRows, r1 + script.Next() % console::kRows);
        const int n = 1 + script.Next() % 4;
        const bool up = script.Next() % 2;
        auto row = [&](int r) { return cells.begin() + (r - 1) * console::kColumns; };
        if (r2 - r1 + 1 > n) {
          if (up) {
            std::copy(row(r1 + n), row(r2 + 1), row(r1));
          } else {
            std::copy_backward(row(r1), row(r2 + 1 - n), row(r2 + 1));
          }
        }
        break;
      }
      case 2:
        cursor.row = 1 + script.Next() % console::kRows;
        cursor.col = 1 + script.Next() % console::kColumns;
        break;
      case 3:
        cursor.visible = !cursor.visible;
        break;
      case 4:
        writer.Invalidate();
        break;
      default: {
        model.Feed(writer.Update(cells, cursor));
        CheckShows(model, cells, cursor, mode);
        break;
      }
    }
  }
  model.Feed(writer.Update(cells, cursor));
  CheckShows(model, cells, cursor, mode);
  return 0;
}
