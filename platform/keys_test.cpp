#include "platform/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "testing/scripted_keys.h"
#include "testing/virtual_clock.h"

namespace platform {
namespace {

// Everything the bytes make, as a terminal would deliver them with a pause at the end.
std::vector<Key> decode_all(std::string_view bytes) {
  // With idle true each step takes at least one byte and swallowed sequences are skipped inside
  // next, so the loop ends only when the buffer is empty.
  KeyDecoder d;
  d.feed(bytes);
  std::vector<Key> keys;
  while (auto k = d.next(true)) keys.push_back(*k);
  EXPECT_FALSE(d.has_pending_bytes());
  return keys;
}

Key ext(std::uint8_t s) {
  return extended_key(s);
}
Key ord(std::uint8_t c) {
  return ordinary_key(c);
}

// Each entry must make exactly one key. For Ctrl+F5, "15;5" gives number 15, which is F5, and
// modifier 5, whose bits 5 - 1 = 4 mean Ctrl; the scan code is then 0x5E + 4 = 0x62.
TEST(KeyDecoder, TerminalSequencesBecomeThePcsKeys) {
  // Some literals below are split after the Esc because a hex escape takes in every hex digit that
  // follows: \x1b and c written together would be read as one number.
  struct Case {
    const char* what;
    std::string bytes;
    Key key;
  } cases[] = {
      // xterm
      {"up", "\x1b[A", ext(scan::UP)},
      {"down", "\x1b[B", ext(scan::DOWN)},
      {"right", "\x1b[C", ext(scan::RIGHT)},
      {"left", "\x1b[D", ext(scan::LEFT)},
      {"home", "\x1b[H", ext(scan::HOME)},
      {"end", "\x1b[F", ext(scan::END)},
      {"app up", "\x1bOA", ext(scan::UP)},
      {"app home", "\x1bOH", ext(scan::HOME)},
      {"F1", "\x1bOP", ext(scan::F1)},
      {"F4", "\x1bOS", ext(0x3E)},
      {"F5", "\x1b[15~", ext(0x3F)},
      {"F6", "\x1b[17~", ext(0x40)},
      {"F10", "\x1b[21~", ext(scan::F10)},
      {"F11", "\x1b[23~", ext(0x85)},
      {"shift tab", "\x1b[Z", ext(scan::SHIFT_TAB)},
      {"ctrl left", "\x1b[1;5D", ext(scan::CTRL_LEFT)},
      {"ctrl right", "\x1b[1;5C", ext(scan::CTRL_RIGHT)},
      {"ctrl pgup", "\x1b[5;5~", ext(scan::CTRL_PGUP)},
      {"ctrl pgdn", "\x1b[6;5~", ext(scan::CTRL_PGDN)},
      {"shift F1", "\x1b[1;2P", ext(0x54)},
      {"ctrl F5", "\x1b[15;5~", ext(0x62)},
      {"shift up is up", "\x1b[1;2A", ext(scan::UP)},
      // VT220 and the Linux console
      {"home ~", "\x1b[1~", ext(scan::HOME)},
      {"ins", "\x1b[2~", ext(scan::INS)},
      {"del", "\x1b[3~", ext(scan::DEL)},
      {"end ~", "\x1b[4~", ext(scan::END)},
      {"pgup", "\x1b[5~", ext(scan::PGUP)},
      {"pgdn", "\x1b[6~", ext(scan::PGDN)},
      {"linux F1", "\x1b[[A", ext(scan::F1)},
      {"linux F5", "\x1b[[E", ext(0x3F)},
      // rxvt
      {"rxvt home", "\x1b[7~", ext(scan::HOME)},
      {"rxvt end", "\x1b[8~", ext(scan::END)},
      {"rxvt F1", "\x1b[11~", ext(scan::F1)},
      {"rxvt ctrl left", "\x1bOd", ext(scan::CTRL_LEFT)},
      {"rxvt ctrl right", "\x1bOc", ext(scan::CTRL_RIGHT)},
      {"rxvt ctrl pgup", "\x1b[5^", ext(scan::CTRL_PGUP)},
      {"rxvt ctrl pgdn", "\x1b[6^", ext(scan::CTRL_PGDN)},
      {"rxvt shift del", "\x1b[3$", ext(scan::DEL)},
      // Alt with letters and digits
      {"alt c",
       "\x1b"
       "c",
       ext(0x2E)},
      {"alt C",
       "\x1b"
       "C",
       ext(0x2E)},
      {"alt x", "\x1bx", ext(0x2D)},
      {"alt 1",
       "\x1b"
       "1",
       ext(0x78)},
      // controls
      {"enter", "\r", ord(13)},
      {"line feed", "\n", ord(13)},
      {"backspace 7f", "\x7f", ord(8)},
      {"backspace 08", "\x08", ord(8)},
      {"tab", "\t", ord(9)},
      {"ctrl a", "\x01", ord(1)},
      {"lone esc", "\x1b", ord(27)},
      // typed characters beyond ASCII, from UTF-8
      {"e acute", "\xC3\xA9", ord(0x82)},
      {"box line", "\xE2\x94\x80", ord(0xC4)},
      {"code page byte", "\x81", ord(0x81)},
      {"keypad enter", "\x1bOM", ord(13)},
      {"keypad 7", "\x1bOw", ord('7')},
  };
  for (const auto& c : cases) {
    auto keys = decode_all(c.bytes);
    // The size is asserted first, as keys[0] must not be read from an empty vector.
    ASSERT_EQ(keys.size(), 1u) << c.what;
    EXPECT_EQ(keys[0], c.key) << c.what << ": code " << int(keys[0].code) << " scan "
                              << int(keys[0].scan);
  }
}

TEST(KeyDecoder, AltLetterScanCodes) {
  EXPECT_EQ(alt_letter_scan('c'), 0x2E);
  EXPECT_EQ(alt_letter_scan('Q'), 0x10);
  EXPECT_EQ(alt_letter_scan('a'), 0x1E);
  EXPECT_EQ(alt_letter_scan('M'), 0x32);
  EXPECT_EQ(alt_letter_scan('z'), 0x2C);
  // Digits give 0 here; the decoder looks up Alt with a digit in a table of its own.
  EXPECT_EQ(alt_letter_scan('1'), 0);
  EXPECT_EQ(alt_letter_scan('['), 0);
}

TEST(KeyDecoder, LineEndsMakeOneEnterEach) {
  // The four keys are y, Enter, n and Enter.
  EXPECT_EQ(decode_all("y\r\nn\r\n").size(), 4u);
  EXPECT_EQ(decode_all("\r\r").size(), 2u);
  EXPECT_EQ(decode_all("\n\n").size(), 2u);
  // Only an LF right after a CR is dropped, so the reverse order makes two Enters.
  EXPECT_EQ(decode_all("\n\r").size(), 2u);
  // CR and LF that arrive apart are still one Enter.
  KeyDecoder d;
  d.feed("\r");
  EXPECT_EQ(d.next(true), ord(13));
  // The decoder remembers the CR even after its buffer has run empty, so this LF is swallowed and
  // A is the next key.
  d.feed("\nA");
  EXPECT_EQ(d.next(true), ord('A'));
}

TEST(KeyDecoder, EscIsHeldBackUntilTheWaitIsOver) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_FALSE(d.next(false).has_value());
  EXPECT_TRUE(d.has_pending_bytes());
  d.feed("[");
  EXPECT_FALSE(d.next(false).has_value());
  d.feed("1;5");
  EXPECT_FALSE(d.next(false).has_value());
  d.feed("D");
  // The final D completes the sequence, so the key comes without idle. The second parameter, 5,
  // stands for Ctrl.
  EXPECT_EQ(d.next(false), ext(scan::CTRL_LEFT));
  EXPECT_FALSE(d.has_pending_bytes());

  d.feed("\x1b");
  EXPECT_EQ(d.next(true), ord(27));
  // A sequence cut short by the wait is an Esc and then what was typed.
  d.feed("\x1b[");
  // Only the Esc byte is taken; the bracket stays in the buffer and is decoded as a plain key by
  // the next call.
  EXPECT_EQ(d.next(true), ord(27));
  EXPECT_EQ(d.next(true), ord('['));
  // ESC O may begin a keypad or function key sequence, but when nothing follows it is Alt+O,
  // unlike ESC [ above.
  d.feed("\x1bO");
  EXPECT_EQ(d.next(true), ext(alt_letter_scan('O')));
}

TEST(KeyDecoder, EscFollowedByOtherBytes) {
  std::vector<Key> two_escs{ord(27), ord(27)};
  EXPECT_EQ(decode_all("\x1b\x1b"), two_escs);
  std::vector<Key> esc_then_up{ord(27), ext(scan::UP)};
  // The first Esc is settled by the second, which is left in the buffer and can still begin the
  // sequence for Up.
  EXPECT_EQ(decode_all("\x1b\x1b[A"), esc_then_up);
  std::vector<Key> esc_then_blank{ord(27), ord(' ')};
  EXPECT_EQ(decode_all("\x1b "), esc_then_blank);
  std::vector<Key> esc_then_enter{ord(27), ord(13)};
  EXPECT_EQ(decode_all("\x1b\r"), esc_then_enter);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  std::vector<Key> just_a{ord('a')};
  EXPECT_EQ(decode_all("\x1b[99~a"), just_a);
  EXPECT_EQ(decode_all("\x1b[I\x1b[Oa"), just_a);   // focus in and out
  // The < lies in the range of parameter bytes, so the scan runs on to the final M and the whole
  // report is taken.
  EXPECT_EQ(decode_all("\x1b[<0;12;5Ma"), just_a);  // a mouse report
  EXPECT_EQ(decode_all("\x1b[E"
                       "a"),
            just_a);                                     // keypad 5
  // Only the two markers are swallowed; the text between them is decoded as typed keys.
  EXPECT_EQ(decode_all("\x1b[200~a\x1b[201~"), just_a);  // pasted text
  // A hundred digits stay below the length limit of 256, and the parsed number is capped at 9999,
  // so it can't overflow and matches no key.
  EXPECT_EQ(decode_all(std::string("\x1b[") + std::string(100, '1') + "~a"), just_a);
  // A control byte inside a sequence ends it and counts as a key of its own.
  std::vector<Key> enter{ord(13)};
  // The CR is below 0x20 and can't end a sequence properly: ESC [ 1 is dropped and the CR is
  // decoded afresh.
  EXPECT_EQ(decode_all("\x1b[1\r"), enter);
}

TEST(KeyDecoder, Utf8InPieces) {
  KeyDecoder d;
  d.feed("\xE2\x94");
  EXPECT_FALSE(d.next(false).has_value());
  d.feed("\x82");
  EXPECT_EQ(d.next(false), ord(0xB3));
  // Characters without a PC equivalent, or whose glyph stands for a control code, are
  // one key that no program takes; a cut-off character is taken byte by byte once the
  // wait is over.
  const std::vector<Key> lacking{ext(scan::NOT_IN_CODE_PAGE)};
  EXPECT_EQ(decode_all("\xE2\x82\xAC"), lacking);      // euro sign
  EXPECT_EQ(decode_all("\xE2\x86\x90"), lacking);      // the arrow glyph of Esc
  EXPECT_EQ(decode_all("\xD0\x96"), lacking);          // Cyrillic zhe
  EXPECT_EQ(decode_all("\xF0\x9F\x98\x80"), lacking);  // an emoji
  std::vector<Key> raw{ord(0xE2), ord(0x94)};
  EXPECT_EQ(decode_all("\xE2\x94"), raw);
}

// A teacher's name as typed: every letter the code page has is one key of its byte.
TEST(KeyDecoder, AccentedLettersAreTheirCodePageBytes) {
  const std::vector<Key> name{ord('M'), ord('m'),  ord('e'),  ord(' '),  ord('C'), ord(0x93),
                              ord('t'), ord(0x82), ord(0x9A), ord(0xA5), ord(0xE1)};
  EXPECT_EQ(decode_all("Mme C\xC3\xB4t\xC3\xA9\xC3\x9C\xC3\x91\xC3\x9F"), name);  // ...ÜÑß
}

// Keys that come through a pipe or from a file are a script's answers: no escape
// sequences, every byte one key (a character of several UTF-8 bytes is one key).
TEST(KeyDecoder, PipedBytesAreOneKeyEach) {
  KeyDecoder piped(/*from_terminal=*/false);
  piped.feed("ab\x1bxy\r\x1b[A\xC3\xB4\x1b");
  std::vector<Key> keys;
  while (auto k = piped.next(false)) keys.push_back(*k);
  const std::vector<Key> expected{ord('a'), ord('b'), ord(27),  ord('x'),  ord('y'), ord(13),
                                  ord(27),  ord('['), ord('A'), ord(0x93), ord(27)};
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(piped.has_pending_bytes());
}

TEST(KeyDecoder, ClearDropsPendingBytes) {
  KeyDecoder d;
  d.feed("abc\x1b");
  // Without this the letters would still come out as keys, and so would the Esc, since next is
  // called with idle true.
  d.clear();
  EXPECT_FALSE(d.has_pending_bytes());
  EXPECT_FALSE(d.next(true).has_value());
}

// ---------------------------------------------------------------------------------------

TEST(ScriptedKeySource, KeysThenEnd) {
  ScriptedKeySource keys;
  // The last Esc has nothing after it in the script, so it has to come out as a lone Esc key.
  keys.text("Y").key(ext(scan::F1)).bytes("\x1b[B\x1b");
  EXPECT_FALSE(keys.at_end());
  EXPECT_FALSE(keys.interactive());
  EXPECT_EQ(keys.poll(), ord('Y'));
  EXPECT_EQ(keys.wait(5), ext(scan::F1));
  EXPECT_EQ(keys.poll(), ext(scan::DOWN));
  EXPECT_EQ(keys.poll(), ord(27));
  EXPECT_TRUE(keys.at_end());
  EXPECT_FALSE(keys.poll().has_value());
  EXPECT_FALSE(keys.wait(-1).has_value());  // ended input never blocks
}

TEST(ScriptedKeySource, PausesRunOnTheVirtualClock) {
  VirtualClock clock(100);
  ScriptedKeySource keys(&clock);
  keys.pause(2).text("n");
  // A caller that polls and waits ticks sees the key once the pause has run.
  int ticks = 0;
  std::optional<Key> k;
  while (!(k = keys.poll())) {
    clock.wait_tick();
    ++ticks;
    // Ends the test if the key never comes, instead of looping for ever.
    ASSERT_LT(ticks, 100);
  }
  EXPECT_EQ(*k, ord('n'));
  EXPECT_NEAR(clock.seconds_since_midnight(), 102, VirtualClock::TICK);
  // 2 × 18.2 = 36.4, and the key is first seen on a whole tick. That is why the clock is compared
  // with a tolerance of one tick above.
  EXPECT_EQ(ticks, 37);  // 2 s at 18.2 ticks a second, rounded up
}

TEST(ScriptedKeySource, WaitAdvancesTheClock) {
  VirtualClock clock(100);
  ScriptedKeySource keys(&clock);
  keys.pause(3).text("a");
  EXPECT_FALSE(keys.wait(1).has_value());
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 101);
  // One second of the pause is already over, so the key comes after two more, at 103, and the rest
  // of the 5 seconds is not used.
  EXPECT_EQ(keys.wait(5), ord('a'));
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 103);
  // Used up and not kept open: no time passes.
  EXPECT_FALSE(keys.wait(10).has_value());
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 103);
}

TEST(ScriptedKeySource, PauseAcrossMidnight) {
  VirtualClock clock(86399);
  ScriptedKeySource keys(&clock);
  keys.pause(2).text("a");
  EXPECT_FALSE(keys.poll().has_value());
  // The clock passes 86400 here and its seconds start again near 0. The pause has to be measured
  // across that jump: 1.5 s have run, not a negative time.
  clock.advance(1.5);
  EXPECT_FALSE(keys.poll().has_value());
  clock.advance(0.5);
  EXPECT_EQ(keys.poll(), ord('a'));
}

TEST(ScriptedKeySource, KeptOpenActsAsAnIdleKeyboard) {
  VirtualClock clock(0);
  ScriptedKeySource keys(&clock, true);
  keys.keep_open();
  EXPECT_FALSE(keys.at_end());
  // With the source kept open, a wait without a key uses up its whole timeout on the clock, where
  // an ended source returns at once.
  EXPECT_FALSE(keys.wait(4).has_value());
  EXPECT_DOUBLE_EQ(clock.seconds_since_midnight(), 4);
  EXPECT_FALSE(keys.at_end());
}

TEST(ScriptedKeySource, TypeAheadIsDroppedOnlyAtATerminal) {
  VirtualClock clock(0);
  ScriptedKeySource person(&clock, true);
  person.text("xx").pause(1).text("y");
  // Drops just the keys already typed. The y lies behind the pause, so it hasn't been typed yet
  // and must survive.
  person.discard_type_ahead();
  EXPECT_FALSE(person.poll().has_value());
  clock.advance(1);
  EXPECT_EQ(person.poll(), ord('y'));

  ScriptedKeySource script(&clock, false);
  script.text("xy");
  script.discard_type_ahead();
  EXPECT_EQ(script.poll(), ord('x'));
}

TEST(ScriptedKeySource, WithoutAClock) {
  ScriptedKeySource keys;
  keys.text("a").pause(1).text("b").pause(10).text("c");
  EXPECT_EQ(keys.poll(), ord('a'));
  EXPECT_FALSE(keys.poll().has_value());  // the pause takes one look
  EXPECT_EQ(keys.poll(), ord('b'));
  // With no clock, waits count against the pause themselves: 4 of the 10 seconds go here, and the
  // 7 of the next wait cover the 6 that are left.
  EXPECT_FALSE(keys.wait(4).has_value());
  EXPECT_EQ(keys.wait(7), ord('c'));
}

}  // namespace
}  // namespace platform
