/*
 * Drives the prompt editor with prepared keys and checks the text, the ending key, the insert mode
 * and the screen it leaves behind. Most tests queue their keys in an Editor and then call run,
 * which returns once an ending key is met or the queue is empty. What shows during editing is gone
 * by then, so the colour and cursor test uses Peek, a key source that records the screen each time
 * it hands out a key.
 */
#include "viewer/screen/line_editor.h"

#include <gtest/gtest.h>

#include "testing/scripted_keys.h"

namespace orvuman {
namespace {

using platform::extended_key;
using platform::ordinary_key;
namespace scan = platform::scan;

const platform::Key ENTER = ordinary_key(13);
const platform::Key ESC = ordinary_key(27);
const platform::Key BACKSPACE = ordinary_key(8);
const platform::Key LEFT = extended_key(scan::LEFT);
const platform::Key RIGHT = extended_key(scan::RIGHT);
const platform::Key HOME = extended_key(scan::HOME);
const platform::Key END = extended_key(scan::END);
const platform::Key INS = extended_key(scan::INS);
const platform::Key DEL = extended_key(scan::DEL);

// A prompt on row 25 as the viewer's prompts are: field of `width` after " Find: ".
struct Editor {
  // Declared before the screen, which is given its address, so that it is built first and
  // destroyed last.
  platform::ScriptedKeySource keys;
  Screen screen{25, DisplayKind::EgaVga, &keys};

  Editor& type(std::string_view chars) {
    keys.text(chars);
    return *this;
  }
  Editor& press(platform::Key k) {
    keys.key(k);
    return *this;
  }
  // The prompt takes columns 1 to 7, so the field begins at column 8.
  InputResult run(std::string_view start, int width = 10) {
    return input_field(screen, 1, 25, width, " Find: ", start);
  }
};

TEST(LineEditor, EditingRules) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<platform::Key> keys;
    const char* want;
  };
  auto k = [](std::string_view s) {
    std::vector<platform::Key> v;
    for (char c : s) v.push_back(ordinary_key(static_cast<std::uint8_t>(c)));
    return v;
  };
  auto cat = [](std::vector<platform::Key> a, const std::vector<platform::Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The cursor starts after the offered text, which explains several results. In "grade" it stands
  // at 6; Left makes it 5, and X goes in before the e. In the "ab" case Home and four Rights end
  // at 3, one past the text, so the c is appended.
  const Case cases[] = {
      {"enter keeps the offered text", "grade", {ENTER}, "grade"},
      {"a typed first character replaces the offered text", "grade", cat(k("mark"), {ENTER}),
       "mark"},
      {"Left first keeps the text and types before its last character", "grade",
       cat({LEFT}, cat(k("X"), {ENTER})), "gradXe"},
      {"Home then type inserts at the front", "abc", cat({HOME}, cat(k("12"), {ENTER})), "12abc"},
      {"Backspace first deletes the last character", "abc", {BACKSPACE, ENTER}, "ab"},
      {"Backspace at the start does nothing", "abc", {HOME, BACKSPACE, ENTER}, "abc"},
      {"Del deletes under the cursor", "abcd", {HOME, RIGHT, DEL, ENTER}, "acd"},
      {"Del after the end does nothing", "abcd", {DEL, ENTER}, "abcd"},
      {"Right stops after the last character",
       "ab",
       {HOME, RIGHT, RIGHT, RIGHT, RIGHT, ordinary_key('c'), ENTER},
       "abc"},
      {"End goes after the text", "abc", cat({HOME, END}, cat(k("d"), {ENTER})), "abcd"},
      {"tilde cannot be typed", "", cat(k("a~b"), {ENTER}), "ab"},
      {"DEL cannot be typed, the code page's letters above it can",
       "",
       {ordinary_key('a'), ordinary_key(0x7F), ordinary_key(0x82), ordinary_key(0x93), ENTER},
       "a\x82\x93"},
      {"a character the code page lacks is not typed",
       "",
       {ordinary_key('C'), extended_key(scan::NOT_IN_CODE_PAGE), ordinary_key('t'), ENTER},
       "Ct"},
      {"control keys are ignored", "ab", {ordinary_key(9), ordinary_key(1), ENTER}, "ab"},
      {"Esc gives back the starting text", "grade", cat(k("xyz"), {ESC}), "grade"},
      {"typing into a full field in insert mode does nothing", "0123456789",
       cat({LEFT}, cat(k("ab"), {ENTER})), "0123456789"},
      {"the last character typed stays under the cursor", "",
       cat(k("012345678"), cat(k("9"), {ENTER})), "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    for (const platform::Key& key : c.keys) e.press(key);
    InputResult r = e.run(c.start);
    EXPECT_EQ(r.text, c.want);
    EXPECT_FALSE(r.input_ended);
    // A new Screen starts in insert mode, and no case in the table presses Ins, so the mode must
    // be unchanged.
    EXPECT_TRUE(e.screen.insert_mode());
  }
}

TEST(LineEditor, EndingKeysAreReported) {
  for (platform::Key end : {ENTER, ESC, extended_key(scan::UP), extended_key(scan::DOWN)}) {
    Editor e;
    e.type("ab").press(end);
    InputResult r = e.run("q");
    EXPECT_EQ(r.end_key, end);
    // The a replaces "q" and the b follows it; Esc alone drops both and brings "q" back.
    EXPECT_EQ(r.text, end == ESC ? "q" : "ab");
  }
  // PgDn, F1 and the like do not end the input.
  Editor e;
  e.press(extended_key(scan::PGDN)).press(extended_key(scan::F1)).type("z").press(ENTER);
  // PgDn was the first key, so z no longer replaces the text but is added after it.
  EXPECT_EQ(e.run("q").text, "qz");
}

TEST(LineEditor, InsertModeTogglesAndLastsBetweenInputs) {
  Editor e;
  // Home comes first so that the text is kept; after Ins, X and Y overwrite a and b. The same
  // Editor serves the later inputs, which is how the mode carries over.
  e.press(HOME).press(INS).type("XY").press(ENTER);
  EXPECT_EQ(e.run("abcd").text, "XYcd");
  EXPECT_FALSE(e.screen.insert_mode());
  // The next input starts in overwrite mode too; past the end it appends.
  e.press(LEFT).type("12").press(ENTER);
  // Left moves the cursor from 4 to 3, the 1 overwrites c, and the 2 finds nothing under the
  // cursor and is appended.
  EXPECT_EQ(e.run("abc").text, "ab12");
  e.press(INS).press(HOME).type("-").press(ENTER);
  EXPECT_EQ(e.run("abc").text, "-abc");
  EXPECT_TRUE(e.screen.insert_mode());
}

TEST(LineEditor, OverwriteInAFullFieldReplacesTheLastCharacter) {
  Editor e;
  // End puts the cursor on cell 10, since the field has no cell after the text. X replaces the 9
  // and the cursor stays, so Y replaces X.
  e.press(INS).press(END).type("XY").press(ENTER);
  EXPECT_EQ(e.run("0123456789").text, "012345678Y");
}

TEST(LineEditor, ScreenBeforeDuringAndAfter) {
  Editor e;
  e.screen.set_text_attr(0x1F);  // the prompt attribute of the viewer
  e.keys.text("ab").key(LEFT);
  // Stop in the middle: the end of keys acts as Esc, so look at the field afterwards.
  InputResult r = e.run("start", 8);
  EXPECT_TRUE(r.input_ended);
  EXPECT_EQ(r.end_key, ESC);
  EXPECT_EQ(r.text, "start");
  // Prompt and result again in the console attribute, the rest of the field blank.
  EXPECT_EQ(e.screen.row_text(25).substr(0, 7 + 8 + 1), " Find: start    ");
  // Columns 1 to 15 are the 7 of the prompt and the 8 of the field.
  for (int x = 1; x <= 15; ++x) EXPECT_EQ(e.screen.read_attr(x, 25), 0x1F) << x;
  EXPECT_EQ(e.screen.read_attr(16, 25), 0x07);  // beyond the field nothing was touched
  EXPECT_EQ(e.screen.text_attr(), 0x1F);
}

// Shows the field while editing: a key source that looks at the screen before each key.
class Peek : public platform::KeySource {
 public:
  // Takes a reference to the caller's pointer because each object needs the other: the Screen is
  // built with this key source, and the pointer is set once the Screen exists. It must be set
  // before the first key is asked for.
  Peek(Screen*& screen, std::vector<platform::Key> keys)
      : screen_(screen), keys_(std::move(keys)) {}
  std::optional<platform::Key> poll() override { return next(); }
  std::optional<platform::Key> wait(double) override { return next(); }
  bool at_end() override { return n_ >= keys_.size(); }
  bool interactive() const override { return true; }
  void discard_type_ahead() override {}
  std::vector<std::string> rows;
  std::vector<std::uint8_t> prompt_attr, field_attr;
  std::vector<int> cursor_x;
  std::vector<CursorShape> shapes;

 private:
  // Records before handing out the key, so entry n shows the effect of the keys before it, and
  // entry 0 the untouched field. Column 2 lies in the prompt and column 9 in the field. Once the
  // keys have run out nothing more is recorded.
  std::optional<platform::Key> next() {
    if (n_ >= keys_.size()) return std::nullopt;
    rows.push_back(screen_->row_text(25).substr(0, 20));
    prompt_attr.push_back(screen_->read_attr(2, 25));
    field_attr.push_back(screen_->read_attr(9, 25));
    cursor_x.push_back(screen_->where_x());
    shapes.push_back(screen_->cursor_shape());
    return keys_[n_++];
  }
  Screen*& screen_;
  std::vector<platform::Key> keys_;
  std::size_t n_ = 0;
};

TEST(LineEditor, FieldColoursAndCursorWhileEditing) {
  struct Case {
    DisplayKind kind;
    std::uint8_t field;
    CursorShape shape;
  };
  for (const Case& c :
       {Case{DisplayKind::EgaVga, 0x1F, {6, 7}}, Case{DisplayKind::Monochrome, 0x70, {12, 13}}}) {
    Screen* screen = nullptr;
    Peek peek(screen, {ordinary_key('x'), ENTER});
    Screen s(25, c.kind, &peek);
    screen = &s;
    // Hidden beforehand, so that the shape recorded later shows the editor switching the cursor
    // on.
    s.cursor_hidden();
    s.set_text_attr(0x40);  // red background
    InputResult r = input_field(s, 1, 25, 10, " Find: ", "abc");
    EXPECT_EQ(r.text, "x");
    ASSERT_EQ(peek.rows.size(), 2u);
    EXPECT_EQ(peek.rows[0], " Find: abc          ");
    EXPECT_EQ(peek.rows[1], " Find: x            ");
    EXPECT_EQ(peek.prompt_attr[0], 0x4F);  // bright white on the console's background
    EXPECT_EQ(peek.field_attr[0], c.field);
    // The field's first column 8 plus cursor place 4, less 1, gives 11.
    EXPECT_EQ(peek.cursor_x[0], 11);  // after "abc"
    EXPECT_EQ(peek.cursor_x[1], 9);   // after "x"
    EXPECT_EQ(peek.shapes[0], c.shape);
    EXPECT_EQ(s.read_attr(9, 25), 0x40);  // afterwards all in the console attribute
  }
}

TEST(LineEditor, ALongStartingTextIsShownCutAndGivenBackWholeOnEsc) {
  Editor e;
  e.press(ESC);
  // Esc returns the starting text, kept whole beside the edited copy, while Enter below returns
  // the copy, which was cut to the 5 cells of the field.
  EXPECT_EQ(e.run("abcdefghijklmn", 5).text, "abcdefghijklmn");
  e.press(ENTER);
  EXPECT_EQ(e.run("abcdefghijklmn", 5).text, "abcde");
}

}  // namespace
}  // namespace orvuman
