/*
 * Drives a Screen through its drawing calls, feeds the bytes that present() writes into a small
 * terminal model, and compares the model's cells with the screen's. Byte searches and size limits
 * also check how little is sent. Presented ties the parts together: a test changes the screen,
 * presents, and the model takes in the frame on top of the earlier ones. The later tests fail a
 * write, resize or release the terminal, after which the next frame has to clear and draw
 * everything.
 */
#include "viewer/screen/presenter.h"

#include <gtest/gtest.h>

#include <random>

#include "testing/memory_output.h"
#include "testing/scripted_keys.h"
#include "viewer/screen/terminal_screen.h"

namespace orvuman {
namespace {

// A small terminal that understands the sequences the presenter sends, so tests can see
// what a user would see after any series of frames.
class FakeTerminal {
 public:
  // The scroll region starts as the whole screen, rows 1 to `rows`, until an `r` sequence narrows
  // it.
  explicit FakeTerminal(int rows)
      : rows_(rows), grid_(static_cast<std::size_t>(rows) * 80), bottom_(rows) {}

  // One cell as the user sees it. A fresh or cleared cell has attribute -1, which equals no
  // attribute of the screen (0 to 255), so a colour comparison fails for a cell that was never
  // drawn, even a blank one.
  struct Shown {
    std::string glyph = " ";
    int attr = -1;  // -1: the terminal's plain colours, never set by the presenter
  };

  // Takes one escape sequence, bell or UTF-8 character per step. The terminal's state lasts
  // between calls, so frames must be fed in the order they were written.
  void feed(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        i = escape(bytes, i + 1);
      } else if (c == 0x07) {
        ++bells;
        ++i;
      } else {
        ASSERT_GE(c, 0x20) << "control byte " << int(c) << " sent to the terminal";
        // The lead byte gives the character's length: below 0xE0 two bytes, below 0xF0 three. The
        // line U+2500 starts with 0xE2, so its three bytes fill one cell.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        put(std::string(bytes.substr(i, n)));
        i += n;
      }
    }
  }

  const Shown& at(int x, int y) const {
    return grid_[static_cast<std::size_t>(y - 1) * 80 + (x - 1)];
  }
  bool cursor_shown = true;
  int cursor_style = 0, bells = 0;
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }

  // What differs between this terminal and the screen, as text for the failure message.
  std::string differences(const Screen& s, bool monochrome = false) const {
    // An empty result means that the two agree. Otherwise it lists the differing positions, such
    // as "(5,3) ", and stops growing at about 400 characters so that a wholly wrong screen still
    // gives a readable message.
    std::string out;
    for (int y = 1; y <= rows_; ++y) {
      for (int x = 1; x <= 80; ++x) {
        const Cell c = s.cell(x, y);
        const Shown& t = at(x, y);
        // In monochrome an attribute whose foreground and background bits are all zero (0x00,
        // 0x08, 0x80, 0x88) shows nothing, so a blank is expected whatever the character.
        const bool invisible = monochrome && (c.attr & 0x77) == 0;
        const std::string want(invisible ? std::string_view(" ") : cp437_glyph_utf8(c.ch));
        // -2 turns the attribute comparison off: reverse and underline have no place in the
        // colours that sgr() keeps, so only glyphs are compared in monochrome.
        const int want_attr = monochrome ? -2 : c.attr;
        if (t.glyph != want || (want_attr != -2 && t.attr != want_attr)) {
          if (out.size() < 400) {
            out += '(';
            out += std::to_string(x);
            out += ',';
            out += std::to_string(y);
            out += ") ";
          }
        }
      }
    }
    return out;
  }

 private:
  // The glyph takes the attribute selected at this moment, so a missing SGR sequence shows up as a
  // cell in the previous colours.
  void put(const std::string& glyph) {
    grid_[static_cast<std::size_t>(y_ - 1) * 80 + (x_ - 1)] = Shown{glyph, attr_};
    if (x_ < 80) ++x_;  // no wrapping: the last column is overwritten
  }

  // Parses one sequence from its `[` on and returns the position after its final byte. Digits
  // build up in cur, a semicolon stores it, and a space goes to inter: `[2;24r` gives p = {2, 24},
  // and `[3 q` gives p = {3} with inter = " ".
  std::size_t escape(std::string_view b, std::size_t i) {
    EXPECT_LT(i, b.size());
    EXPECT_EQ(b[i], '[');
    ++i;
    bool private_mode = false;
    if (i < b.size() && b[i] == '?') {
      private_mode = true;
      ++i;
    }
    std::vector<int> p;
    int cur = -1;
    std::string inter;
    for (; i < b.size(); ++i) {
      char c = b[i];
      if (c >= '0' && c <= '9') {
        cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
      } else if (c == ';') {
        p.push_back(cur < 0 ? 0 : cur);
        cur = -1;
      } else if (c == ' ') {
        inter += c;
      } else {
        // A parameter left empty beside a semicolon counts as 0, while a sequence with no
        // parameters leaves p empty; param() supplies the default in both cases.
        if (cur >= 0 || !p.empty()) p.push_back(cur < 0 ? 0 : cur);
        command(c, p, private_mode, inter);
        return i + 1;
      }
    }
    ADD_FAILURE() << "unfinished escape sequence";
    return i;
  }

  // Zero counts as absent, so `[H` and `[0;0H` both lead to row 1, column 1.
  int param(const std::vector<int>& p, std::size_t k, int dflt) const {
    return k < p.size() && p[k] > 0 ? p[k] : dflt;
  }

  void command(char c, const std::vector<int>& p, bool private_mode, const std::string& inter) {
    if (private_mode) {
      // Of the private modes only 25, the cursor's visibility, changes the model; others are
      // accepted without effect.
      if (p.size() == 1 && p[0] == 25) cursor_shown = c == 'h';
      return;
    }
    if (inter == " " && c == 'q') {
      cursor_style = param(p, 0, 0);
      return;
    }
    switch (c) {
      case 'H':
        y_ = std::clamp(param(p, 0, 1), 1, rows_);
        x_ = std::clamp(param(p, 1, 1), 1, 80);
        break;
      case 'C':
        x_ = std::min(80, x_ + param(p, 0, 1));
        break;
      case 'J':
        ASSERT_EQ(param(p, 0, 0), 2);
        // Clearing leaves every cell at attribute -1, so the frame that clears must also draw the
        // blanks in their colours to match the screen.
        std::fill(grid_.begin(), grid_.end(), Shown{" ", -1});
        break;
      case 'r':
        top_ = param(p, 0, 1);
        bottom_ = param(p, 1, rows_);
        // Setting the region takes the cursor home, so a presenter that went on from its old
        // position would draw in the wrong place.
        x_ = y_ = 1;
        break;
      case 'L':
      case 'M':
        lines(c == 'L', param(p, 0, 1));
        break;
      case 'm':
        sgr(p);
        break;
      default:
        ADD_FAILURE() << "unexpected sequence ending in " << c;
    }
  }

  // Inserts or deletes n rows at the cursor's row, moving only the rows from there to the region's
  // bottom. With the cursor on row 2 and the region 2 to 24, one delete copies rows 3..24 to 2..23
  // and blanks row 24. The cursor must stand inside the region, since a terminal ignores the
  // command elsewhere.
  void lines(bool insert, int n) {
    ASSERT_GE(y_, top_);
    ASSERT_LE(y_, bottom_);
    auto row = [&](int y) { return grid_.begin() + static_cast<long>(y - 1) * 80; };
    for (int k = 0; k < n; ++k) {
      if (insert) {
        // The ranges overlap and the rows move down, so the copy has to run from the end; the
        // forward copy below suits rows moving up.
        std::copy_backward(row(y_), row(bottom_), row(bottom_ + 1));
        // The freed row takes the colours selected now, so the presenter has to choose the
        // attribute before it inserts or deletes lines.
        std::fill(row(y_), row(y_ + 1), Shown{" ", attr_ < 0 ? -1 : attr_});
      } else {
        std::copy(row(y_ + 1), row(bottom_ + 1), row(y_));
        std::fill(row(bottom_), row(bottom_ + 1), Shown{" ", attr_ < 0 ? -1 : attr_});
      }
    }
  }

  // Colours as a terminal keeps them: foreground, background and blinking apart. The
  // cell's attribute has bit 7 for a bright background or for blinking.
  void sgr(const std::vector<int>& p) {
    static const int PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour to the PC's
    // `[m` without parameters is a reset, the same as `[0m`.
    for (int v : p.empty() ? std::vector<int>{0} : p) {
      if (v == 0) {
        fg_ = bg_ = -1;
        blink_ = false;
      } else if (v >= 30 && v <= 37) {
        fg_ = PC[v - 30];
      } else if (v >= 90 && v <= 97) {
        fg_ = 8 + PC[v - 90];
      } else if (v >= 40 && v <= 47) {
        bg_ = PC[v - 40];
      } else if (v >= 100 && v <= 107) {
        // A bright background sets bit 3 of bg_: `93;104` gives foreground 8 + 6 = 14 and
        // background 8 | 1 = 9, hence 9 * 16 + 14 = 0x9E.
        bg_ = 8 | PC[v - 100];
      } else if (v == 5) {
        blink_ = true;
      } else if (v == 25) {
        blink_ = false;
      }
    }
    // Blinking sets the same bit as a bright background, so `93;44;5` also gives 0x9E and the
    // result compares with the cell's byte in either mode. While one of the colours is still the
    // terminal's own, the result is -1.
    attr_ = fg_ < 0 || bg_ < 0 ? -1 : (bg_ | (blink_ ? 8 : 0)) * 16 + fg_;
  }
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;

  int rows_;
  std::vector<Shown> grid_;
  int x_ = 1, y_ = 1, top_ = 1, bottom_ = 0;
  int attr_ = -1;
};

// The setup of one test: a screen without keys, the output it writes to, and a terminal of the
// same height. The screen refers to out, so out is declared first and thereby destroyed last.
struct Presented {
  MemoryOutput out;
  Screen screen;
  FakeTerminal term;
  explicit Presented(int rows = 25, DisplayKind kind = DisplayKind::EgaVga, bool mono = false)
      : out(true, mono), screen(rows, kind, nullptr), term(rows) {
    screen.attach_output(out);
  }
  // Returns the bytes of this frame alone, after the model has taken them in. It expects the write
  // to succeed, so the test of a failing write calls the screen's own present().
  std::string present() {
    EXPECT_TRUE(screen.present());
    std::string b = out.take();
    term.feed(b);
    return b;
  }
};

// Fills the page with letters that shift by one column per row, under attributes cycling through
// 0x07, 0x17 and 0x27. Neighbouring rows thus differ in every cell, and a scroll sent as plain
// redrawing would show in the byte counts.
void fill_page(Screen& s, char base) {
  for (int y = 1; y <= s.rows(); ++y) {
    std::string row;
    for (int x = 0; x < 80; ++x) row.push_back(static_cast<char>(base + (x + y) % 26));
    s.put_text(1, y, static_cast<std::uint8_t>(0x07 + (y % 3) * 0x10), row);
  }
}

TEST(Presenter, GlyphsAreUtf8AndNeverControls) {
  EXPECT_EQ(cp437_glyph_utf8(0xDA), "\u250C");
  EXPECT_EQ(cp437_glyph_utf8(0xC4), "\u2500");
  EXPECT_EQ(cp437_glyph_utf8(0xB3), "\u2502");
  EXPECT_EQ(cp437_glyph_utf8(0xD9), "\u2518");
  EXPECT_EQ(cp437_glyph_utf8(0xC9), "\u2554");
  EXPECT_EQ(cp437_glyph_utf8(0xCD), "\u2550");
  EXPECT_EQ(cp437_glyph_utf8(0xBA), "\u2551");
  EXPECT_EQ(cp437_glyph_utf8(0xD6), "\u2553");
  EXPECT_EQ(cp437_glyph_utf8(0xB8), "\u2555");
  EXPECT_EQ(cp437_glyph_utf8(0xDB), "\u2588");
  EXPECT_EQ(cp437_glyph_utf8(0xB0), "\u2591");
  EXPECT_EQ(cp437_glyph_utf8(0xDF), "\u2580");
  EXPECT_EQ(cp437_glyph_utf8(0x18), "\u2191");
  EXPECT_EQ(cp437_glyph_utf8(0x15), "\u00A7");
  EXPECT_EQ(cp437_glyph_utf8(0xAF), "\u00BB");
  EXPECT_EQ(cp437_glyph_utf8('A'), "A");
  // No byte may reach the terminal as a C0 or C1 control.
  for (int c = 0; c < 256; ++c) {
    std::string_view g = cp437_glyph_utf8(static_cast<std::uint8_t>(c));
    ASSERT_FALSE(g.empty());
    char32_t u = static_cast<unsigned char>(g[0]);
    // The glyph is decoded by hand to its code point: C2 A7 gives (2 << 6) | 0x27 = 0xA7, and E2
    // 94 8C gives 0x2000 | 0x500 | 0x0C = 0x250C.
    if (g.size() == 2) u = ((u & 0x1F) << 6) | (static_cast<unsigned char>(g[1]) & 0x3F);
    if (g.size() == 3) {
      u = ((u & 0x0F) << 12) | ((static_cast<unsigned char>(g[1]) & 0x3F) << 6) |
          (static_cast<unsigned char>(g[2]) & 0x3F);
    }
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << c;
  }
}

TEST(Presenter, AttributesAsSgr) {
  struct Case {
    std::uint8_t attr;
    bool mono, blink;
    const char* want;
  };
  // In colour with blinking on, a clear bit 7 still sends 25, because these sequences do not begin
  // with a reset and an earlier blink would otherwise stay. Monochrome sequences begin with 0 and
  // need no such switch. There 0x1F gives only bright, as its blue background has no monochrome
  // form.
  const Case cases[] = {
      {0x07, false, false, "\x1b[37;40m"},
      {0x1F, false, false, "\x1b[97;44m"},   // bright white on blue
      {0x70, false, false, "\x1b[30;47m"},   // black on light grey
      {0x0C, false, false, "\x1b[91;40m"},   // light red
      {0x06, false, false, "\x1b[33;40m"},   // brown
      {0x3E, false, false, "\x1b[93;46m"},   // yellow on cyan
      {0x9E, false, false, "\x1b[93;104m"},  // bit 7: bright blue background
      {0x80, false, false, "\x1b[30;100m"},
      {0x9E, false, true, "\x1b[93;44;5m"},  // bit 7 blinks while blinking is on
      {0x1E, false, true, "\x1b[93;44;25m"},
      {0x07, true, false, "\x1b[0m"},
      {0x0F, true, false, "\x1b[0;1m"},
      {0x70, true, false, "\x1b[0;7m"},
      {0x01, true, false, "\x1b[0;4m"},
      {0x09, true, false, "\x1b[0;4;1m"},
      {0x1F, true, false, "\x1b[0;1m"},
      {0xF0, true, true, "\x1b[0;7;5m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attr_sgr(c.attr, c.mono, c.blink), c.want)
        << std::hex << int(c.attr) << " mono " << c.mono;
  }
}

TEST(Presenter, FirstFrameDrawsEverythingAndAnUnchangedScreenSendsNothing) {
  Presented p;
  fill_page(p.screen, 'a');
  p.screen.draw_box(1, 1, 80, 25, 15, 1, 2);
  const std::string first = p.present();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");
  EXPECT_EQ(p.out.writes, 1u);

  EXPECT_EQ(p.present(), "");
  EXPECT_EQ(p.out.writes, 1u);  // nothing to write, no write at all
  EXPECT_EQ(p.screen.last_present_bytes(), 0u);

  // The same characters written again change nothing either.
  p.screen.put_text(5, 5, p.screen.read_attr(5, 5),
                    std::string(1, static_cast<char>(p.screen.read_char(5, 5))));
  EXPECT_EQ(p.present(), "");
}

TEST(Presenter, SmallChangesSendLittle) {
  Presented p;
  fill_page(p.screen, 'a');
  p.screen.cursor_hidden();
  p.present();

  p.screen.put_text(40, 12, 0x1F, "Z");
  const std::string one = p.present();
  // Blinking is on, so the move `[12;40H` takes 8 bytes with its ESC, the attribute `[97;44;25m`
  // 11 and the letter 1: exactly the limit.
  EXPECT_LE(one.size(), 20u) << one;
  EXPECT_NE(one.find("\x1b[12;40H"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");

  // Two changes a little apart in one row: one run, no second cursor move.
  p.screen.put_text(10, 3, 0x07, "X");
  p.screen.put_text(13, 3, 0x07, "Y");
  const std::string run = p.present();
  // The page holds only lower-case letters, so an H can come only from a cursor move, and first
  // and last position agree when there is no second one. Row 3 is already in 0x07, so the run
  // needs no change of attribute.
  EXPECT_EQ(run.find('H'), run.rfind('H'));
  EXPECT_EQ(p.term.differences(p.screen), "");

  // A status line redrawn with one new number: the bytes of that number.
  p.screen.put_text(1, 25, 0x70, " L:  1234  56%");
  p.present();
  // The whole line is written again, but only the 4 that becomes a 5 differs from what the
  // terminal shows.
  p.screen.put_text(1, 25, 0x70, " L:  1235  56%");
  EXPECT_LE(p.present().size(), 20u);
  EXPECT_EQ(p.screen.bytes_presented(), p.out.total_bytes);
}

TEST(Presenter, OneLineScrollUsesTheScrollRegion) {
  Presented p;
  fill_page(p.screen, 'a');
  p.screen.cursor_hidden();
  const std::size_t full = p.present().size();

  // The viewer's Down: rows 2..24 move up, the new last text row is drawn.
  p.screen.scroll_up(2, 24, 0x07);
  p.screen.put_text(1, 24, 0x07, std::string(80, 'n'));
  const std::string down = p.present();
  EXPECT_NE(down.find("\x1b[2;24r"), std::string::npos);
  // The line delete works at the cursor's row, so the move to row 2, the region's top, comes
  // directly before it.
  EXPECT_NE(down.find("\x1b[2H\x1b[M"), std::string::npos);
  // A full frame has 25 rows, so the limit allows the bytes of about two: the one new row and the
  // sequences around it.
  EXPECT_LE(down.size(), 2u * full / 25) << "full frame " << full;
  EXPECT_EQ(p.term.differences(p.screen), "");

  // The viewer's Up: rows move down, the new first text row is drawn.
  p.screen.scroll_down(2, 24, 0x07);
  p.screen.put_text(1, 2, 0x07, std::string(80, 'u'));
  const std::string up = p.present();
  EXPECT_NE(up.find("\x1b[2H\x1b[L"), std::string::npos);
  EXPECT_LE(up.size(), 2u * full / 25);
  EXPECT_EQ(p.term.differences(p.screen), "");

  // Three Downs between presents: one line delete of three.
  for (int k = 0; k < 3; ++k) {
    // Each new row lands on row 24 and is pushed up by the next scroll, so p, q and r end on rows
    // 22, 23 and 24.
    p.screen.scroll_up(2, 24, 0x07);
    p.screen.put_text(1, 24, 0x07, std::string(80, static_cast<char>('p' + k)));
  }
  const std::string three = p.present();
  EXPECT_NE(three.find("\x1b[3M"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");
}

TEST(Presenter, FreedRowTakesItsAttributeEvenWhenNothingIsDrawnIntoIt) {
  Presented p;
  fill_page(p.screen, 'A');
  p.present();
  p.screen.scroll_down(2, 24, 0x1E);  // the row stays blank in yellow on blue
  p.present();
  EXPECT_EQ(p.term.differences(p.screen), "");
  EXPECT_EQ(p.term.at(1, 2).attr, 0x1E);
}

// Mixes random changes with random presents and demands that the model ends up equal to the
// screen. The fixed seed lets a failure be repeated with the same build.
TEST(Presenter, AnySeriesOfChangesEndsAsTheScreen) {
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Presented p(30);
  for (int step = 0; step < 400; ++step) {
    switch (pick(0, 7)) {
      case 0: {
        // Up to 120 characters from any position run on into the next rows and past the buffer's
        // end, and any character code or attribute can occur.
        std::string t(static_cast<std::size_t>(pick(1, 120)), ' ');
        for (char& c : t) c = static_cast<char>(pick(0, 255));
        p.screen.put_text(pick(1, 80), pick(1, 30), static_cast<std::uint8_t>(pick(0, 255)), t);
        break;
      }
      case 1:
        // The corners are picked independently, so x2 can lie left of x1 or y2 above y1; such a
        // rectangle fills nothing.
        p.screen.fill_rect(pick(1, 80), pick(1, 30), pick(1, 80), pick(1, 30), pick(0, 15),
                           pick(0, 15), static_cast<std::uint8_t>(pick(0, 255)));
        break;
      case 2:
        p.screen.scroll_up(pick(1, 15), pick(15, 30), static_cast<std::uint8_t>(pick(0, 255)));
        break;
      case 3:
        p.screen.scroll_down(pick(1, 15), pick(15, 30), static_cast<std::uint8_t>(pick(0, 255)));
        break;
      case 4:
        // These corners make a valid rectangle on 30 rows whatever is picked, so a refusal means
        // that the limit of saved windows is reached, and closing one makes room.
        if (!p.screen.open_window(pick(1, 40), pick(1, 15), pick(41, 80), pick(16, 30), pick(0, 15),
                                  pick(0, 15), pick(0, 5)))
          p.screen.close_window();
        break;
      case 5:
        p.screen.close_window();
        break;
      case 6:
        p.screen.set_blink(DisplayKind::EgaVga, pick(0, 3) == 0);
        break;
      case 7:
        p.screen.put_attrs(pick(1, 80), pick(1, 30), static_cast<std::uint8_t>(pick(0, 255)),
                           pick(1, 200));
        break;
    }
    p.screen.goto_xy(pick(1, 80), pick(1, 30));
    // About one step in three presents, so a frame often has to carry several scrolls mixed with
    // edits.
    if (pick(0, 2) == 0) p.present();
    if (step % 10 == 9) {
      p.present();
      ASSERT_EQ(p.term.differences(p.screen), "") << "after step " << step;
      // No step changes the cursor's shape, so it stays visible and its place on the terminal must
      // match too.
      ASSERT_EQ(p.term.cursor_x(), p.screen.where_x());
      ASSERT_EQ(p.term.cursor_y(), p.screen.where_y());
    }
  }
}

TEST(Presenter, CursorShapeVisibilityAndPosition) {
  Presented p;
  p.screen.goto_xy(20, 25);
  const std::string first = p.present();  // normal cursor: an underline
  EXPECT_NE(first.find("\x1b[3 q"), std::string::npos);
  EXPECT_TRUE(p.term.cursor_shown);
  EXPECT_EQ(p.term.cursor_x(), 20);
  EXPECT_EQ(p.term.cursor_y(), 25);

  p.screen.goto_xy(21, 25);
  // With the ESC, `[C` takes 3 bytes and `[1C` 4, while the full move `[25;21H` takes 8, so the
  // limit demands a relative move.
  EXPECT_LE(p.present().size(), 4u);  // just the move
  EXPECT_EQ(p.term.cursor_x(), 21);

  p.screen.cursor_hidden();
  EXPECT_EQ(p.present(), "\x1b[?25l");
  EXPECT_FALSE(p.term.cursor_shown);
  p.screen.goto_xy(5, 5);
  EXPECT_EQ(p.present(), "");  // a hidden cursor is not moved about

  p.screen.set_cursor_shape(0, 7);  // a block
  p.present();
  EXPECT_TRUE(p.term.cursor_shown);
  EXPECT_EQ(p.term.cursor_style, 1);
  EXPECT_EQ(cursor_style_number(CURSOR_NORMAL_MONO, 14), 3);
  EXPECT_EQ(cursor_style_number(CursorShape{4, 7}, 8), 1);

  // Drawing while the cursor shows hides it for the frame and shows it again at the end.
  p.screen.put_text(1, 1, 0x07, "x");
  const std::string f = p.present();
  EXPECT_EQ(f.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(f.substr(f.size() - 6), "\x1b[?25h");
}

TEST(Presenter, BlinkingOffRedrawsBrightBackgrounds) {
  Presented p;
  p.screen.put_text(1, 1, 0x9E, "bright");
  p.screen.cursor_hidden();
  EXPECT_NE(p.present().find("\x1b[93;44;5m"), std::string::npos);  // blinks, as the PC starts
  // No cell changes here, only the meaning of bit 7, so comparing characters and attributes alone
  // would find nothing to send.
  p.screen.set_blink(DisplayKind::EgaVga, false);
  const std::string f = p.present();
  EXPECT_NE(f.find("\x1b[93;104m"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");
}

TEST(Presenter, MonochromeShowsInvisibleCellsAsBlanks) {
  Presented p(25, DisplayKind::Monochrome, true);
  p.screen.put_text(1, 1, 0x00, "secret");
  p.screen.put_text(1, 2, 0x70, "reverse");
  const std::string f = p.present();
  EXPECT_EQ(f.find("secret"), std::string::npos);
  EXPECT_NE(f.find("\x1b[0;7mreverse"), std::string::npos);
  // No colours at all: every attribute starts from the plain one.
  for (std::size_t i = f.find("\x1b["); i != std::string::npos; i = f.find("\x1b[", i + 1)) {
    // The list holds the final letters a frame may use. A final byte missing from it would make
    // the search run on and take a later letter for the end.
    const std::size_t end = f.find_first_of("mHJCLMrqhl", i + 2);
    if (f[end] == 'm') {
      EXPECT_EQ(f[i + 2], '0') << f.substr(i + 1, end - i);
    }
  }
  EXPECT_EQ(p.term.differences(p.screen, true), "");
}

TEST(Presenter, FailedWriteDrawsEverythingNextTime) {
  Presented p;
  fill_page(p.screen, 'a');
  p.present();
  p.screen.put_text(1, 1, 0x07, "x");
  p.out.fail_writes = true;
  // The model gets nothing of this frame. How much of a failed write arrived is unknown, so the
  // next frame cannot build on it.
  EXPECT_FALSE(p.screen.present());
  p.out.fail_writes = false;
  p.out.take();
  const std::string again = p.present();
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");
}

TEST(Presenter, ResizeDrawsEverythingAgain) {
  Presented p;
  fill_page(p.screen, 'a');
  p.present();
  p.out.resized = true;
  const std::string f = p.present();
  EXPECT_NE(f.find("\x1b[2J"), std::string::npos);
  // 25 rows of 80 cells at one byte or more each make 2000, before any sequence is counted.
  EXPECT_GT(f.size(), 2000u);
}

TEST(Presenter, ResizingKeepsTheRowsThatStayAndRefusesWhileAWindowIsOpen) {
  Presented p;
  fill_page(p.screen, 'a');
  const std::string row_3 = p.screen.row_text(3);
  p.present();
  // The window saves this cursor position and closing puts it back, so the cursor is on row 25
  // when the screen shrinks to 24.
  p.screen.goto_xy(5, 25);
  ASSERT_TRUE(p.screen.open_window(10, 5, 30, 10, 15, 1, 1));
  EXPECT_FALSE(p.screen.resize(24));
  EXPECT_EQ(p.screen.rows(), 25);
  p.screen.close_window();

  ASSERT_TRUE(p.screen.resize(24));
  EXPECT_EQ(p.screen.rows(), 24);
  EXPECT_EQ(p.screen.row_text(3), row_3);
  EXPECT_EQ(p.screen.where_y(), 24);  // the cursor stays on the screen
  const std::string f = p.present();
  EXPECT_NE(f.find("\x1b[2J"), std::string::npos);  // everything drawn at the new size
  // A move to row 25 would start this way. The sequences that hide and show the cursor have a `?`
  // after the bracket and do not match.
  EXPECT_EQ(f.find("\x1b[25"), std::string::npos);

  ASSERT_TRUE(p.screen.resize(40));
  EXPECT_EQ(p.screen.row_text(3), row_3);
  EXPECT_EQ(p.screen.row_text(40), std::string(80, ' '));
  EXPECT_EQ(p.screen.read_attr(1, 40), 0x07);
  EXPECT_NE(p.out.take().size() + p.present().size(), 0u);
}

// The screen follows the terminal's height at a key wait, through the program's handler,
// which may put it off while a prompt is up; a terminal too small for the layout is asked
// to grow instead of being drawn on.
TEST(Presenter, TerminalHeightChangesReachTheResizeHandler) {
  platform::ScriptedKeySource keys;
  keys.pause(1).text("a").pause(1).text("b").pause(1).text("c").pause(1).text("d");
  MemoryOutput out;
  out.rows_now = 25;
  Screen screen(25, DisplayKind::EgaVga, &keys);
  screen.attach_output(out);
  screen.set_minimum_rows(22);
  std::vector<int> asked;
  bool accept = false;
  screen.set_resize_handler([&](int rows) {
    asked.push_back(rows);
    if (accept) screen.resize(rows);
    return accept;
  });
  screen.present();
  out.take();

  out.resized = true;
  out.rows_now = 24;
  ASSERT_TRUE(screen.get_key());  // "a": the handler declined; the size waits
  EXPECT_EQ(screen.rows(), 25);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), 24);
  // No new size is reported before the next key: the 24 rows refused earlier are still pending and
  // are offered again.
  accept = true;
  ASSERT_TRUE(screen.get_key());  // "b"
  EXPECT_EQ(screen.rows(), 24);

  out.take();
  out.resized = true;
  out.rows_now = 20;              // below what the layout needs
  ASSERT_TRUE(screen.get_key());  // "c"
  // With a minimum of 22, a height of 20 is not offered to the handler at all, so the screen keeps
  // its rows and contents.
  EXPECT_EQ(screen.rows(), 24);
  EXPECT_TRUE(screen.terminal_too_small());
  const std::string request = out.take();
  EXPECT_NE(request.find("Please enlarge the window"), std::string::npos) << request;
  EXPECT_NE(request.find("80 x 22 or more"), std::string::npos);
  screen.put_text(1, 1, 0x07, "changed");
  EXPECT_TRUE(screen.present());
  EXPECT_EQ(out.take(), "");  // nothing is drawn on a terminal that cannot show it

  out.resized = true;
  out.columns_now = 60;
  out.rows_now = 30;
  screen.present();
  EXPECT_TRUE(screen.terminal_too_small());  // too narrow now
  out.take();
  out.resized = true;
  out.columns_now = 100;
  // 100 columns and 30 rows suffice again, so the handler is offered 30, and the text written
  // meanwhile is drawn from the buffer.
  ASSERT_TRUE(screen.get_key());  // "d"
  EXPECT_FALSE(screen.terminal_too_small());
  EXPECT_EQ(screen.rows(), 30);
  EXPECT_NE(out.take().find("changed"), std::string::npos);
}

TEST(Presenter, ReleasedTerminalGetsNothingAndIsDrawnAnewWhenTaken) {
  Presented p;
  fill_page(p.screen, 'a');
  p.present();
  p.screen.put_text(1, 1, 0x07, "before");
  EXPECT_TRUE(p.screen.release_terminal());
  EXPECT_TRUE(p.out.left);
  const std::string pending = p.out.take();  // what was waiting went out before leaving
  EXPECT_NE(pending.find("before"), std::string::npos);
  p.screen.put_text(1, 2, 0x07, "while away");
  // Presenting while released is no error: it returns true and drops the pending scrolls, as
  // taking the terminal back redraws every cell.
  EXPECT_TRUE(p.screen.present());
  EXPECT_EQ(p.out.take(), "");
  EXPECT_TRUE(p.screen.reclaim_terminal());
  EXPECT_FALSE(p.out.left);
  const std::string f = p.present();
  EXPECT_NE(f.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen), "");
}

// Stopped and continued as a job of the shell: the terminal is taken again and drawn whole
// when the viewer had it, the keyboard alone with the question again while it waits for an
// answer on the user's screen, and nothing while another program has the terminal.
TEST(Presenter, AContinueTakesTheTerminalAgainAsItWasHeld) {
  Presented p;
  fill_page(p.screen, 'a');
  p.screen.goto_xy(7, 25);
  p.present();
  p.out.was_continued = true;
  const std::string again = p.present();
  // Attaching an output does not enter the terminal, so this first entry comes from the continue.
  EXPECT_EQ(p.out.entries, 1);
  EXPECT_NE(again.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.term.differences(p.screen, true), "");
  EXPECT_EQ(p.present(), "");  // once

  ASSERT_TRUE(p.screen.release_terminal());
  p.out.was_continued = true;  // a program of the viewer's has the terminal
  EXPECT_TRUE(p.screen.present());
  EXPECT_EQ(p.out.entries, 1);
  EXPECT_EQ(p.out.keyboard_takings, 0);
  ASSERT_TRUE(p.screen.take_keyboard());
  ASSERT_TRUE(p.screen.show_console_prompt(20, "Press any key", 0x0E));
  p.out.take();
  p.out.was_continued = true;
  EXPECT_TRUE(p.screen.present());
  // The explicit call above was the first taking; the second answers the continue.
  EXPECT_EQ(p.out.keyboard_takings, 2);
  EXPECT_NE(p.out.take().find("Press any key"), std::string::npos);
  ASSERT_TRUE(p.screen.clear_console_prompt());
  p.out.take();
  p.out.was_continued = true;
  EXPECT_TRUE(p.screen.present());
  EXPECT_EQ(p.out.keyboard_takings, 3);
  EXPECT_EQ(p.out.take(), "");  // no question waits any more
  EXPECT_EQ(p.out.entries, 1);
  // Taking the terminal back answers a continue that came meanwhile: it is entered once.
  p.out.was_continued = true;
  ASSERT_TRUE(p.screen.reclaim_terminal());
  EXPECT_TRUE(p.screen.present());
  EXPECT_EQ(p.out.entries, 2);
}

TEST(Presenter, BellGoesWithTheNextFrame) {
  Presented p;
  p.present();
  p.screen.beep();
  // Nothing else changed, so the frame is the bell byte alone, and the following one does not
  // repeat it.
  EXPECT_EQ(p.present(), "\a");
  EXPECT_EQ(p.term.bells, 1);
  EXPECT_EQ(p.present(), "");
}

TEST(Presenter, CountingOnlyOutputForBenchmarks) {
  MemoryOutput counter(false);
  Screen s(25, DisplayKind::EgaVga, nullptr);
  s.attach_output(counter);
  fill_page(s, 'a');
  s.present();
  EXPECT_TRUE(counter.bytes.empty());
  EXPECT_EQ(counter.total_bytes, s.bytes_presented());
  EXPECT_GT(counter.total_bytes, 2000u);
}

TEST(TerminalScreen, MessagesAndTheSequencesThatRestore) {
  EXPECT_EQ(terminal_status_message(TerminalStatus::TooNarrow, 72, 30, 22),
            "ORVUMAN needs a terminal at least 80 columns wide; this one has 72. Please widen the "
            "window and start ORVUMAN again.");
  EXPECT_EQ(terminal_status_message(TerminalStatus::TooFewRows, 80, 20, 22),
            "ORVUMAN needs a terminal at least 22 rows high; this one has 20. Please enlarge the "
            "window and start ORVUMAN again.");
  EXPECT_EQ(terminal_status_message(TerminalStatus::Ready, 80, 25, 22), "");
  EXPECT_FALSE(terminal_status_message(TerminalStatus::NotATerminal, 0, 0, 22).empty());
  EXPECT_NE(TERMINAL_ENTER_SEQUENCE.find("\x1b[?1049h"), std::string::npos);
  // Each part undoes something that a frame or the enter sequence may have set: the attribute, the
  // hidden cursor, the wrap mode, the cursor shape and the alternate screen.
  for (std::string_view part : {"\x1b[0m", "\x1b[?25h", "\x1b[?7h", "\x1b[0 q", "\x1b[?1049l"}) {
    EXPECT_NE(TERMINAL_LEAVE_SEQUENCE.find(part), std::string::npos) << part;
  }
  EXPECT_LT(TERMINAL_LEAVE_SEQUENCE.size(), 255u);
}

}  // namespace
}  // namespace orvuman
