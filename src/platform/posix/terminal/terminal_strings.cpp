/*
 * Chooses the strings for drawing by TERM: plain output without a TERM, built-in xterm strings
 * when no terminfo entry loads, otherwise the entry's own capabilities. The entry must load first,
 * since both the string lookups and the key registration read it. Afterwards the result is reduced
 * for a terminal without cursor addressing, or adjusted for colour and scrolling.
 */
#include "platform/posix/terminal/terminal_strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/keys/key_decoder.h"
#include "platform/posix/terminal/terminfo.h"

namespace platform::posix {

namespace {

Strings xtermStrings() {
  return {.cursorAddress = "\x1b[%i%p1%d;%p2%dH",
          .scrollRegion = "\x1b[%i%p1%d;%p2%dr",
          .index = "\n",
          .eraseLine = "\x1b[K",
          .eraseBelow = "\x1b[J",
          .hideCursor = "\x1b[?25l",
          .showCursor = "\x1b[?25h",
          .resetColours = "\x1b[m",
          .runColours = "\x1b[37m\x1b[40m",
          .keypadOn = "\x1b[?1h\x1b=",
          .keypadOff = "\x1b[?1l\x1b>",
          .bell = "\a",
          .backgroundErase = true};
}

// NO_COLOR counts only when it has a value; set but empty, it leaves the colours on.
bool noColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && noColour[0] != 0;
}

// The key capabilities, the keys alone first: where a terminal sends the
// same bytes for two keys, the first one named wins.
void addTerminfoKeys(const char* term) {
  std::string f13 = terminfoString("kf13");
  // In xterm's style F13 is a shifted F1, ESC [ 1 ; 2 P, with the modifier after a semicolon. A
  // kf13 without one selects the other numbering; a missing kf13 does not.
  bool vt220Numbering = !f13.empty() && f13.find(';') == std::string::npos;
  auto add = [vt220Numbering](const char* name) {
    std::string bytes = terminfoString(name);
    if (!bytes.empty()) addKeySequence(bytes.c_str(), keyOfCapability(name, vt220Numbering));
  };
  static const char* const plainKeys[] = {"kcuu1", "kcud1", "kcuf1", "kcub1", "khome", "kend",
                                          "kich1", "kdch1", "kpp",   "knp",   "kcbt",  "kent"};
  for (const char* name : plainKeys)
    add(name);
  char name[8];
  for (int f = 1; f <= 12; ++f) {
    snprintf(name, sizeof name, "kf%d", f);
    add(name);
  }
  static const char* const shiftedKeys[] = {"kHOM", "kEND", "kIC", "kDC",  "kPRV", "kNXT",
                                            "kLFT", "kRIT", "kri", "kind", "kel"};
  for (const char* shifted : shiftedKeys)
    add(shifted);
  for (int f = 13; f <= 63; ++f) {
    snprintf(name, sizeof name, "kf%d", f);
    add(name);
  }
  static const char* const bases[] = {"kUP",  "kDN",  "kRIT", "kLFT", "kHOM",
                                      "kEND", "kPRV", "kNXT", "kIC",  "kDC"};
  // The digit is xterm's modifier parameter, 1 plus Shift 1, Alt 2, Ctrl 4: kUP5 is Ctrl-Up (5 - 1
  // = 4), and 8 is all three.
  for (int modifier = 2; modifier <= 8; ++modifier) {
    for (const char* base : bases) {
      snprintf(name, sizeof name, "%s%d", base, modifier);
      add(name);
    }
  }
  // PuTTY sends the arrows with Ctrl in the other cursor mode: in keypad
  // mode, where the arrows are ESC O A to D, ESC [ A to D.
  if (std::strncmp(term, "putty", 5) == 0 && terminfoString("kcub1") == "\x1bOD") {
    // The scan code stands in the high byte with character 0: 8Dh, 91h, 74h and 73h are Ctrl with
    // Up, Down, Right and Left.
    addKeySequence("\x1b[A", 0x8D00);
    addKeySequence("\x1b[B", 0x9100);
    addKeySequence("\x1b[C", 0x7400);
    addKeySequence("\x1b[D", 0x7300);
  }
}

}  // namespace

Strings terminalStrings(int fd) {
  const char* term = std::getenv("TERM");
  Strings s;
  if (term == nullptr || term[0] == 0) {
    s.plain = true;  // nothing is known of this terminal
    s.bell = "\a";
    return s;
  }
  if (!loadTerminfo(term, fd)) {
    s = xtermStrings();
  } else {
    s.cursorAddress = terminfoString("cup");
    s.scrollRegion = terminfoString("csr");
    s.index = terminfoString("ind");
    s.eraseLine = terminfoString("el");
    s.eraseBelow = terminfoString("ed");
    s.hideCursor = terminfoString("civis");
    s.showCursor = terminfoString("cnorm");
    s.resetColours = terminfoString("sgr0");
    std::string foreground = terminfoString("setaf");
    std::string background = terminfoString("setab");
    // Colours are set only as a pair, so light grey never lands on an unknown background.
    if (!foreground.empty() && !background.empty()) {
      s.runColours = terminfoFormat(foreground, 7) + terminfoFormat(background, 0);
    }
    s.keypadOn = terminfoString("smkx");
    s.keypadOff = terminfoString("rmkx");
    s.bell = terminfoString("bel");
    s.backgroundErase = terminfoFlag("bce");
    s.autoMargins = terminfoFlag("am");
    s.lastCellScrolls = s.autoMargins && !terminfoFlag("xenl");
    s.plain = s.cursorAddress.empty();
    addTerminfoKeys(term);
  }
  // Only the margin flag and the bell survive; every drawing string stays empty.
  if (s.plain) {
    Strings plain;
    plain.plain = true;
    plain.autoMargins = s.autoMargins;
    plain.bell = s.bell.empty() ? "\a" : s.bell;
    return plain;
  }
  // NO_COLOR must clear the colours before the next test, which then treats the terminal as one
  // without colours.
  if (noColourWanted()) s.runColours.clear();
  if (s.runColours.empty()) s.backgroundErase = true;  // erasing gives the default colours
  // A line feed at the bottom of the region scrolls it just as ind would.
  if (s.index.empty()) s.index.push_back('\n');
  return s;
}

}  // namespace platform::posix
