// The console: printing on the screen model, redirected output, the line
// editor with its field rules, and the keys.
#include <gtest/gtest.h>

#include "run/field_rules.h"
#include "run/keyboard.h"
#include "run/line_editor.h"
#include "run/screen.h"
#include "support/test_platform.h"

using namespace testworld;

namespace {

// PC keystrokes of the extended keys.
constexpr uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00, home = 0x4700,
                   end = 0x4F00, pageUp = 0x4900, pageDown = 0x5100, ins = 0x5200, del = 0x5300,
                   ctrlLeft = 0x7300, ctrlRight = 0x7400, ctrlEnd = 0x7500, f1 = 0x3B00,
                   f10 = 0x4400, f11 = 0x8500, shiftF1 = 0x5400, ctrlF1 = 0x5E00, altF1 = 0x6800,
                   altA = 0x1E00, alt1 = 0x7800, shiftTab = 0x0F00, ctrlHome = 0x7700, esc = 0x011B,
                   backspace = 0x0E08, tab = 0x0F09, enter = 0x1C0D;

// Sets up a fresh world with a blank screen and both standard streams on the console. Since it
// resets the world, keys, redirection and cell contents have to be set after it.
void screenOf(uint16_t width, uint16_t rows, uint16_t row = 1, uint16_t column = 1) {
  resetWorld();
  world().columns = width;
  world().rows = rows;
  world().startRow = row;
  world().startColumn = column;
  // The cells lie row after row, so the first cell of row 5 on a 10-column screen is number 40.
  world().cells.assign(size_t(width) * rows, Cell{});
  world().stdinIsConsole = true;
  world().stdoutIsConsole = true;
}

// Reads the whole display, the blank bottom row included, so a comparison also catches stray
// output there.
std::vector<std::string> rowsOf() {
  std::vector<std::string> rows;
  for (uint16_t row = 1; row <= world().rows; ++row)
    rows.push_back(screenText(row));
  return rows;
}

using Steps = std::function<void()>;

// The cursor is the one the display shows: a row that is exactly full gives column 10, not the
// model's 11.
struct PrintCase {
  const char* what;
  Steps steps;
  std::vector<std::string> rows;  // a 10 x 5 screen
  uint16_t cursorRow, cursorColumn;
};

// Each case runs on its own 10 x 5 screen, where rows 1 to 4 are printed on and row 5 stays blank.
TEST(Printing, FollowsTheScreenModel) {
  const PrintCase cases[] = {
      {"a line and the next",
       [] {
         printLine("abc");
         printText("de");
       },
       {"abc", "de", "", "", ""},
       2,
       3},
      {"a row filled exactly and ended gives no empty row",
       [] {
         // The full row leaves the model at column 11. The line end goes to column 1 of row 2, so
         // "x" lands there and not on row 3.
         printLine("0123456789");
         printText("x");
       },
       {"0123456789", "x", "", "", ""},
       2,
       2},
      {"deferred wrap: the next character goes to the next row",
       [] {
         // The wrap is due but not done: the cursor still shows on row 1, and the empty text does
         // not trigger it.
         printText("0123456789");
         printText("");
       },
       {"0123456789", "", "", "", ""},
       1,
       10},
      {"a text that fits in what is left of the row stays",
       [] {
         // "abc" leaves 7 columns, just enough for these 7 characters.
         printText("abc");
         printText("defghij");
       },
       {"abcdefghij", "", "", "", ""},
       1,
       10},
      {"one character more starts a new row",
       [] {
         // Eight characters do not fit in the 7 columns left, so the whole text moves to row 2.
         printText("abc");
         printText("defghijk");
       },
       {"abc", "defghijk", "", "", ""},
       2,
       9},
      {"at column 1 a long text is not moved",
       [] { printText("0123456789ab"); },
       {"0123456789", "ab", "", "", ""},
       2,
       3},
      {"the empty text never starts a row",
       [] {
         // The empty line ends row 1 once, which gives row 2 and not row 3.
         printText("0123456789");
         printText("");
         printLine("");
       },
       {"0123456789", "", "", "", ""},
       2,
       1},
      {"printing on the last row scrolls rows 1 to R-1 only",
       [] {
         // Ending "d" on row 4 scrolls once and ending "e" scrolls again, so "a" and "b" are gone
         // and row 4 is empty.
         for (char c : std::string("abcde"))
           printLine(std::string(1, c));
       },
       {"c", "d", "e", "", ""},
       4,
       1},
      {"tab: blanks to the next column 8n+1, at least one",
       [] {
         // The first tab fills columns 1 to 8 and the second gives one blank at column 8. The
         // third starts at column 9, fills 9 and 10, wraps and fills 1 to 8 of the next row, which
         // puts "z" at column 9.
         printText("\tx");
         printLine("");
         printText("1234567\ty");
         printLine("");
         printText("12345678\tz");
       },
       {"        x", "1234567 y", "12345678", "        z", ""},
       4,
       10},
      {"10 and 13 end the line", [] { printText("a\nb\rc"); }, {"a", "b", "c", "", ""}, 3, 2},
      {"11 goes home",
       [] {
         printText(
             "abc\x0b"
             "X");
       },
       {"Xbc", "", "", "", ""},
       1,
       2},
      {"12 clears the screen",
       [] {
         printLine("abc");
         printText(
             "\x0c"
             "Y");
       },
       {"Y", "", "", "", ""},
       1,
       2},
      {"28 to 31 move within rows 1 to R-1",
       [] {
         // After "ab" two moves left lead to column 1, where X replaces "a". One move right passes
         // over "b" to Y at column 3. Five moves down stop at row 4, where Z takes column 4, and
         // one move up puts W at row 3, column 5.
         printText(
             "ab\x1d\x1d"
             "X\x1c"
             "Y\x1f\x1f\x1f\x1f\x1f"
             "Z\x1e"
             "W");
       },
       {"XbY", "", "    W", "   Z", ""},
       3,
       6},
      {"other codes below 32 show as glyphs",
       [] { printText("\x01\x1b\x7f"); },
       {"\x01\x1b\x7f", "", "", "", ""},
       1,
       4},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(c.what);
    screenOf(10, 5);
    EXPECT_FALSE(runCore(c.steps));
    EXPECT_EQ(rowsOf(), c.rows);
    EXPECT_EQ(world().cursorRow, c.cursorRow);
    EXPECT_EQ(world().cursorColumn, c.cursorColumn);
  }
}

// The screen starts full of '#' in another colour, so a cell that clearScreen leaves out would
// show.
TEST(Printing, EveryCellIsLightGreyOnBlackAndTheBottomRowStaysAsItWas) {
  screenOf(10, 5);
  for (Cell& cell : world().cells)
    cell = {'#', 0x1F};
  EXPECT_FALSE(runCore([] {
    clearScreen();
    for (int i = 0; i < 8; ++i)
      printLine("line");
  }));
  for (const Cell& cell : world().cells)
    EXPECT_EQ(cell.attribute, 0x07);
  EXPECT_EQ(screenText(5), "");
  // The eighth line was printed on row 4, and its line end scrolled it to row 3.
  EXPECT_EQ(screenText(4), "");
  EXPECT_EQ(screenText(3), "line");
}

// Printing goes on from the cursor's place at start. A cursor on the bottom row, which is not
// printed on, is taken up to row 4 with its column kept.
TEST(Printing, TheCursorStartsWhereItStoodOrOnRowRMinus1) {
  screenOf(10, 5, 3, 4);
  EXPECT_FALSE(runCore([] { printText("ab"); }));
  EXPECT_EQ(screenText(3), "   ab");
  screenOf(10, 5, 5, 1);
  world().cells[40] = {'$', 0x07};  // the bottom row's first cell
  EXPECT_FALSE(runCore([] { printLine("ab"); }));
  EXPECT_EQ(screenText(4), "");  // scrolled up from row 4
  EXPECT_EQ(screenText(3), "ab");
  // The '$' was there before the start and stays, as scrolling leaves row 5 alone.
  EXPECT_EQ(screenText(5), "$");
  EXPECT_FALSE(world().cursorVisible);
}

// The bell takes no cell, so "a" and "b" stand side by side.
TEST(Printing, BeepIsTheBellThroughStandardOutput) {
  screenOf(10, 5);
  EXPECT_FALSE(runCore([] {
    // The literal is split because "b" would otherwise be read as one more hex digit of the
    // escape.
    printText(
        "a\x07"
        "b");
  }));
  EXPECT_EQ(world().beeps, 1);
  EXPECT_EQ(screenText(1), "ab");
}

// The screen's width of 10 also governs the fit rule for redirected output, but a long text is not
// broken up.
TEST(RedirectedOutput, GoesOneByteAtATimeWithCrLfAndTheFitRule) {
  struct Case {
    const char* what;
    Steps steps;
    std::string bytes;
  };
  const Case cases[] = {
      {"line ends as CR LF",
       [] {
         printLine("ab");
         printLine("");
       },
       "ab\r\n\r\n"},
      {"13 and 10 inside a text", [] { printText("a\nb\rc"); }, "a\r\nb\r\nc"},
      {"the fit rule counts what was written since the line end",
       [] {
         // 6 and 4 bytes make exactly 10, so the second text stays. For "k" no room is left, and a
         // line end goes out first.
         printText("abcdef");
         printText("ghij");
         printText("k");
       },
       "abcdefghij\r\nk"},
      {"a long text at the line's start stays", [] { printText("0123456789abc"); },
       "0123456789abc"},
      {"other control codes go as they are", [] { printText("\x07\t\x0c"); }, "\x07\t\x0c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screenOf(10, 5);
    // Set after screenOf, which puts standard output back on the console.
    world().stdoutIsConsole = false;
    EXPECT_FALSE(runCore(c.steps));
    EXPECT_EQ(world().stdoutBytes, c.bytes);
    EXPECT_EQ(screenText(1), "");
  }
  // The screen is cleared even so.
  screenOf(10, 5);
  // clearScreen works on the display directly, so it empties the cell and sends nothing to the
  // redirected output.
  world().stdoutIsConsole = false;
  world().cells[0].character = '$';
  EXPECT_FALSE(runCore([] { clearScreen(); }));
  EXPECT_EQ(screenText(1), "");
  EXPECT_EQ(world().stdoutBytes, "");
}

// `stopped` is empty when the run came to its normal end, otherwise it holds the code of the stop.
struct Typed {
  std::optional<int> stopped;
  std::string field;
};

// Types keys at the prompt "? " on a 20 x 6 screen.
Typed typeLine(std::deque<uint16_t> keys, uint16_t width = 20, uint16_t rows = 6) {
  screenOf(width, rows);
  world().keys = std::move(keys);
  Text field;
  // Emptied first, so that a run that stops early still leaves a defined field to read.
  clearText(field);
  Typed typed;
  // Running out of keys throws. Catching it here marks the case as failed but lets the remaining
  // cases of a table run.
  try {
    typed.stopped = runCore([&] { askText("? ", field); });
  } catch (const KeyboardExhausted&) {
    ADD_FAILURE() << "the keys ran out before the line ended";
  }
  typed.field = std::string(textView(field));
  return typed;
}

// Control characters work as well, so "\r" at the end of a text is the Enter that ends the line.
std::deque<uint16_t> keysOf(const std::string& text) {
  std::deque<uint16_t> keys;
  for (char c : text)
    keys.push_back(key(c));
  return keys;
}

// Lets a case join typed text and extended keys in one expression. The left side is taken by
// value, so neither operand changes.
std::deque<uint16_t> operator+(std::deque<uint16_t> a, const std::deque<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A line starts in overtype mode, so cases that insert press Ins first.
TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* what;
    std::deque<uint16_t> keys;
    std::string field;
    int beeps;
  };
  // Tab counts from the start of the typed line, not from the screen's column 1: after "ab" it
  // enters 6 blanks, although the prompt has moved the text 2 columns right. Keys without a use
  // beep once each, which makes 11 for the 11 listed, while lone function keys and unknown
  // keystrokes are silent.
  const Case cases[] = {
      {"typing", keysOf("abc\r"), "abc", 0},
      {"overtype at the start of the line",
       keysOf("abc") + std::deque<uint16_t>{home} + keysOf("X\r"), "Xbc", 0},
      {"Ins switches to insert", keysOf("abc") + std::deque<uint16_t>{home, ins} + keysOf("X\r"),
       "Xabc", 0},
      {"Ins again switches back",
       keysOf("abc") + std::deque<uint16_t>{home, ins, ins} + keysOf("X\r"), "Xbc", 0},
      {"Backspace deletes left of the cursor",
       keysOf("abc") + std::deque<uint16_t>{left, backspace, enter}, "ac", 0},
      {"Backspace at the start does nothing", std::deque<uint16_t>{backspace} + keysOf("a\r"), "a",
       0},
      {"Backspace as code 8", keysOf("ab\b\r"), "a", 0},
      {"Del deletes under the cursor", keysOf("abc") + std::deque<uint16_t>{home, del, enter}, "bc",
       0},
      {"Esc erases the line", keysOf("abc") + std::deque<uint16_t>{esc} + keysOf("d\r"), "d", 0},
      {"Ctrl-End erases to the end",
       keysOf("abcdef") + std::deque<uint16_t>{home, right, right, ctrlEnd, enter}, "ab", 0},
      {"Left and insert", keysOf("ac") + std::deque<uint16_t>{left, ins} + keysOf("b\r"), "abc", 0},
      {"Right at the end enters a blank", keysOf("a") + std::deque<uint16_t>{right} + keysOf("b\r"),
       "a b", 0},
      {"Home and End",
       keysOf("bc") + std::deque<uint16_t>{home, ins} + keysOf("a") + std::deque<uint16_t>{end} +
           keysOf("d\r"),
       "abcd", 0},
      {"Ctrl-Left to the word before",
       keysOf("one; two") + std::deque<uint16_t>{ctrlLeft, ins} + keysOf("X\r"), "one; Xtwo", 0},
      {"Ctrl-Left twice",
       keysOf("one; two") + std::deque<uint16_t>{ctrlLeft, ctrlLeft, ins} + keysOf("X\r"),
       "Xone; two", 0},
      {"Ctrl-Right to the next word",
       keysOf("one; two") + std::deque<uint16_t>{home, ctrlRight, ins} + keysOf("X\r"), "one; Xtwo",
       0},
      {"Ctrl-Right at the last word goes to the end",
       keysOf("one two") + std::deque<uint16_t>{home, ctrlRight, ctrlRight} + keysOf("!\r"),
       "one two!", 0},
      {"Tab to the next multiple of 8", keysOf("ab\tc\r"), "ab      c", 0},
      {"Tab at a multiple of 8 enters 8 blanks", keysOf("12345678\tc\r"), "12345678        c", 0},
      {"Enter anywhere ends the line", keysOf("abc") + std::deque<uint16_t>{home, enter}, "abc", 0},
      {"control codes are characters",
       keysOf("a\x01\x1a"
              "b\r"),
       "a\x01\x1a"
       "b",
       0},
      {"extended keys without a use beep",
       keysOf("a") +
           std::deque<uint16_t>{up, down, pageUp, pageDown, shiftF1, ctrlF1, altF1, altA, alt1,
                                shiftTab, ctrlHome} +
           keysOf("b\r"),
       "ab", 11},
      {"function keys alone do nothing",
       keysOf("a") + std::deque<uint16_t>{f1, f10, f11} + keysOf("b\r"), "ab", 0},
      {"keystrokes of no known key do nothing",
       keysOf("a") + std::deque<uint16_t>{0x0300, 0x8D00} + keysOf("b\r"), "ab", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Typed typed = typeLine(c.keys);
    EXPECT_FALSE(typed.stopped);
    EXPECT_EQ(typed.field, c.field);
    // The count comes from this case alone, since typeLine starts from a fresh world.
    EXPECT_EQ(world().beeps, c.beeps);
  }
}

// The 256th character is refused with one beep. The wide screen is needed because prompt and line
// take 257 cells, more than the 100 that the default 20 x 6 screen prints on.
TEST(LineEditor, HoldsAt255Characters) {
  Typed typed = typeLine(keysOf(std::string(256, 'x') + "\r"), 80, 25);
  EXPECT_EQ(typed.field, std::string(255, 'x'));
  EXPECT_EQ(world().beeps, 1);
  // Inserting into a full line is refused too; overtyping is not.
  typed = typeLine(keysOf(std::string(255, 'x')) + std::deque<uint16_t>{home, ins} + keysOf("y") +
                       std::deque<uint16_t>{ins} + keysOf("z\r"),
                   80, 25);
  EXPECT_EQ(typed.field, "z" + std::string(254, 'x'));
  EXPECT_EQ(world().beeps, 1);
}

// Del at the start leaves "bcdef", Right passes "b", and the insert puts X before "c". The display
// has to follow each change, with no old character left at the end.
TEST(LineEditor, ShowsTheLineAsItIsEdited) {
  typeLine(keysOf("abcdef") + std::deque<uint16_t>{home, del, right, ins} + keysOf("X") +
           std::deque<uint16_t>{enter});
  EXPECT_EQ(screenText(1), "? bXcdef");
  // A line longer than the row runs on to the next ones.
  typeLine(keysOf(std::string(30, 'a') + "\r"));
  // The prompt takes 2 of the 20 columns, so 18 characters fit on row 1 and the other 12 go to row
  // 2.
  EXPECT_EQ(screenText(1), "? " + std::string(18, 'a'));
  EXPECT_EQ(screenText(2), std::string(12, 'a'));
}

TEST(LineEditor, TheCursorIsShownOnlyWhileTyping) {
  screenOf(20, 6);
  // There is no Enter, so the keys run out in the middle of the line and the exception leaves the
  // screen as it is during typing.
  world().keys = keysOf("ab");
  Text field;
  EXPECT_THROW(runCore([&] { askText("? ", field); }), KeyboardExhausted);
  EXPECT_TRUE(world().cursorVisible);
  EXPECT_EQ(world().cursorRow, 1);
  // Two columns of prompt and two characters put the cursor at column 5.
  EXPECT_EQ(world().cursorColumn, 5);
  typeLine(keysOf("ab\r"));
  EXPECT_FALSE(world().cursorVisible);
  EXPECT_EQ(world().cursorRow, 2);
  EXPECT_EQ(world().cursorColumn, 1);
}

// Typing starts on row 3, the last one printed on. The wrap after ten characters scrolls once and
// Enter scrolls again, so the line ends up on rows 1 and 2.
TEST(LineEditor, ScrollsWhenTheLineReachesTheLastRow) {
  screenOf(10, 4, 3, 1);
  world().keys = keysOf("0123456789abc\r");
  Text field;
  EXPECT_FALSE(runCore([&] { askText("", field); }));
  EXPECT_EQ(rowsOf(), std::vector<std::string>({"0123456789", "abc", "", ""}));
}

TEST(FieldRules, OneFieldFromTheLine) {
  struct Case {
    std::string typed;
    std::optional<std::string> field;  // nullopt: "Redo from start"
  };
  // Blanks around an unquoted field are dropped, and a comma refuses it. Quotes keep commas and
  // blanks, the closing one may be missing, and after it nothing but blanks may follow. A quote
  // that does not open the field is an ordinary character.
  const Case cases[] = {
      {"SPOT.PET", "SPOT.PET"},
      {"  Exit  ", "Exit"},
      {"C:\\MY PETS\\SPOT.PET", "C:\\MY PETS\\SPOT.PET"},
      {"A,B.PET", std::nullopt},
      {"\"A,B.PET\"", "A,B.PET"},
      {"\"abc", "abc"},
      {"\"abc\"x", std::nullopt},
      {"\"abc\"   ", "abc"},
      {"  \"  abc  \"", "  abc  "},
      {"ab\"c", "ab\"c"},
      {"", ""},
      {"    ", ""},
      {"abc,", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A second line waits in the keys. If the first is refused, the question is asked again and
    // "next" becomes the field; if it is accepted, "next" stays unread.
    Typed typed = typeLine(keysOf(c.typed + "\r") + keysOf("next\r"));
    EXPECT_FALSE(typed.stopped);
    EXPECT_EQ(typed.field, c.field ? *c.field : "next");
  }
}

// The refused line is followed by an empty row, the message and the prompt again, so the new
// answer stands on row 4.
TEST(FieldRules, RedoFromStartShowsOnTheScreen) {
  typeLine(keysOf("A,B.PET\rSPOT.PET\r"), 40, 10);
  EXPECT_EQ(rowsOf(), std::vector<std::string>({"? A,B.PET", "", "Redo from start", "? SPOT.PET",
                                                "", "", "", "", "", ""}));
}

// The check takes three steps: the field rules strip the outer blanks, foldToLower removes the
// case, and sameBytes compares exactly.
TEST(FieldRules, TheExitWordInAnyCase) {
  for (const char* typed : {"exit", "EXIT", "Exit", "  eXIt  ", "ex it", "\" exit\""}) {
    SCOPED_TRACE(typed);
    Text field, folded, word;
    screenOf(80, 25);
    world().keys = keysOf(std::string(typed) + "\r");
    setText(word, "exit");
    bool isExit = false;
    EXPECT_FALSE(runCore([&] {
      askText("? ", field);
      foldToLower(field, folded);
      isExit = sameBytes(folded, word);
    }));
    // Two of the inputs must not match: "ex it" has a blank inside, and the quotes in the last one
    // keep its leading blank.
    EXPECT_EQ(isExit, std::string(typed).find("ex it") == std::string::npos &&
                          std::string(typed).find('"') == std::string::npos);
  }
}

// '@' and '[' stand directly before 'A' and after 'Z' in ASCII, so they catch a range that is off
// by one. Bytes above 127 stay as they are.
TEST(Folding, OnlyAToZ) {
  Text in, out;
  setText(in, "ABC xyz \xc4\xe9 [@]");
  foldToLower(in, out);
  EXPECT_EQ(std::string(textView(out)), "abc xyz \xc4\xe9 [@]");
  Text a, b;
  setText(a, "Exit");
  setText(b, "exit");
  EXPECT_FALSE(sameBytes(a, b));  // the comparison counts case
}

// A keystroke with a character gives that one character. An extended key gives 0 and then its scan
// code: Left, 0x4B00, gives 0 and 0x4B.
TEST(Keys, PollKeyGivesZeroOneOrTwoCharacters) {
  struct Case {
    std::deque<uint16_t> keys;
    std::string text;
  };
  // The strings with a 0 need their length of 2, or they would end at once. Ctrl-C arrives here as
  // plain character 3 and does not stop the run; the break key and an unknown keystroke give an
  // empty text.
  const Case cases[] = {
      {{}, ""},
      {{key('a')}, "a"},
      {{enter}, "\r"},
      {{esc}, "\x1b"},
      {{0x2E03}, "\x03"},  // Ctrl-C
      {{f1}, std::string("\0\x3b", 2)},
      {{left}, std::string("\0\x4b", 2)},
      {{altA}, std::string("\0\x1e", 2)},
      {{ctrlEnd}, std::string("\0\x75", 2)},
      {{shiftTab}, std::string("\0\x0f", 2)},
      {{ctrlBreakKey}, ""},
      {{0x0300}, ""},
  };
  for (const Case& c : cases) {
    screenOf(80, 25);
    world().keys = c.keys;
    Text got;
    EXPECT_FALSE(runCore([&] { pollKey(got); }));
    EXPECT_EQ(std::string(textView(got)), c.text);
    // A key that gives no text is taken from the queue all the same.
    EXPECT_TRUE(world().keys.empty());
  }
}

// Line editing works on redirected bytes too, so "\b" takes the "X" back out of "SPX". Input that
// ends before the line does stops with 62, even after a complete name, and code 3 stops with 130.
TEST(RedirectedInput, BytesAreKeys) {
  struct Case {
    std::string input;
    std::optional<std::string> field;
    std::optional<int> stopped;
  };
  const Case cases[] = {
      {"SPOT.PET\r\n", "SPOT.PET", std::nullopt},
      {"SPOT.PET\n", "SPOT.PET", std::nullopt},
      {"SPX\bOT.PET\r", "SPOT.PET", std::nullopt},
      {"SPOT.PET", std::nullopt, 62},  // ends while the line is typed
      {"", std::nullopt, 62},
      {"SP\x03OT\r", std::nullopt, 130},  // code 3 is a break key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    screenOf(80, 25);
    world().stdinIsConsole = false;
    world().stdinBytes = c.input;
    Text field;
    clearText(field);
    std::optional<int> stopped = runCore([&] { askText("? ", field); });
    EXPECT_EQ(stopped, c.stopped);
    // The field is checked just where the line was completed.
    if (c.field) {
      EXPECT_EQ(std::string(textView(field)), *c.field);
    }
  }
}

// With both streams redirected, the prompt, the typed text and the line end go to the output, and
// the screen stays blank.
TEST(RedirectedInput, WithBothRedirectedTheScreenShowsNothingTyped) {
  screenOf(80, 25);
  world().stdinIsConsole = world().stdoutIsConsole = false;
  world().stdinBytes = "abc\r";
  Text field;
  EXPECT_FALSE(runCore([&] { askText("? ", field); }));
  EXPECT_EQ(world().stdoutBytes, "? abc\r\n");
  EXPECT_EQ(screenText(1), "");

  // With the screen on standard output, what is read shows there.
  screenOf(80, 25);
  world().stdinIsConsole = false;
  world().stdinBytes = "abc\r";
  EXPECT_FALSE(runCore([&] { askText("? ", field); }));
  EXPECT_EQ(screenText(1), "? abc");
}

// Keys come from the console here while the output is redirected, so the typed text goes to both
// places. The prompt goes to the output alone, which is why the screen's row starts with "ab" at
// column 1. Code 1 is echoed unchanged.
TEST(RedirectedInput, TheTypedLineIsEchoedToRedirectedOutput) {
  screenOf(80, 25);
  world().stdoutIsConsole = false;
  world().keys = keysOf("ab\x01\r");
  Text field;
  EXPECT_FALSE(runCore([&] { askText("? ", field); }));
  EXPECT_EQ(world().stdoutBytes, "? ab\x01\r\n");
  EXPECT_EQ(screenText(1), "ab\x01");  // typed where the screen's cursor stood
}

}  // namespace
