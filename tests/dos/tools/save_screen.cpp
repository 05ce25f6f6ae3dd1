// SCREEN.COM FILE [PAGE]: writes the text screen to FILE for the DOSBox
// tests. Without PAGE it is the screen on display with the cursor as the
// BIOS has it; with PAGE (1 to 7) the key feeder's snapshot kept there.
//
// The file, all numbers little-endian:
//   "WXSC", columns, rows, cursor row, cursor column (from 1; 0 and 0 for a
//   page that holds no snapshot), cursor shape (2 bytes),
//   keys waiting in the BIOS buffer (1 byte) and each keystroke (2 bytes),
//   the key feeder's delivered and total counts (2 + 2 bytes, 0 without it),
//   whether DOS has a standard-input character waiting (1 byte, function 0Bh:
//   FFh yes, 0 no), then the cells, row by row: character, attribute.
#include "platform/dos/interrupts.h"
#include "screen_layout.h"
#include "tool_files.h"

namespace {

constexpr uint16_t maxCells = 80 * 50;
uint8_t output[32 + 2 * 16 + 2 * maxCells];

}  // namespace

extern "C" [[noreturn]] void programEntry() {
  using namespace tools;
  char path[80];
  if (!tailWord(0, path, sizeof path)) fail("usage: SCREEN FILE [PAGE]\r\n", 2);
  char pageWord[4] = {'0', 0, 0, 0};
  tailWord(1, pageWord, sizeof pageWord);
  uint8_t page = uint8_t(pageWord[0] - '0');
  if (page > 7) fail("SCREEN: the page is 0 to 7\r\n", 2);

  uint16_t columns = platform::dos::peekWord(biosData, biosColumns);
  uint16_t rows = uint16_t(platform::dos::peekByte(biosData, biosLastRow) + 1);
  if (rows == 1) rows = 25;
  if (uint32_t(columns) * rows > maxCells) fail("SCREEN: the screen is too large\r\n", 3);

  uint16_t cells;
  uint16_t position;
  uint16_t shape;
  if (page == 0) {
    uint8_t active = platform::dos::peekByte(biosData, biosActivePage);
    cells = platform::dos::peekWord(biosData, biosPageStart);
    position = platform::dos::peekWord(biosData, uint16_t(biosCursorPositions + 2 * active));
    position = uint16_t(position + 0x0101);
    shape = platform::dos::peekWord(biosData, biosCursorShape);
  } else {
    cells = uint16_t(page * pageBytes);
    uint16_t info = uint16_t(cells + snapshotInfo);
    bool taken = platform::dos::peekWord(textMemory, info) == snapshotMagic;
    position =
        taken ? uint16_t(platform::dos::peekWord(textMemory, uint16_t(info + 2)) + 0x0101) : 0;
    shape = taken ? platform::dos::peekWord(textMemory, uint16_t(info + 4)) : 0;
  }

  uint16_t n = 0;
  auto put = [&](uint8_t byte) { output[n++] = byte; };
  auto putWord = [&](uint16_t word) {
    put(uint8_t(word));
    put(uint8_t(word >> 8));
  };
  put('W');
  put('X');
  put('S');
  put('C');
  put(uint8_t(columns));
  put(uint8_t(rows));
  put(uint8_t(position >> 8));
  put(uint8_t(position));
  putWord(shape);

  uint16_t head = platform::dos::peekWord(biosData, biosKeyboardHead);
  uint16_t tail = platform::dos::peekWord(biosData, biosKeyboardTail);
  uint16_t start = platform::dos::peekWord(biosData, biosKeyboardStart);
  uint16_t end = platform::dos::peekWord(biosData, biosKeyboardEnd);
  uint16_t countAt = n;
  put(0);
  while (head != tail && output[countAt] < 16) {
    putWord(platform::dos::peekWord(biosData, head));
    ++output[countAt];
    head = uint16_t(head + 2);
    if (head >= end) head = start;
  }

  bool feeder = platform::dos::peekWord(textMemory, feederStatus) == feederMagic;
  putWord(feeder ? platform::dos::peekWord(textMemory, uint16_t(feederStatus + 2)) : 0);
  putWord(feeder ? platform::dos::peekWord(textMemory, uint16_t(feederStatus + 4)) : 0);
  put(uint8_t(platform::dos::dosCall(0x0B00).ax));

  for (uint16_t i = 0; i < columns * rows; ++i)
    putWord(platform::dos::peekWord(textMemory, uint16_t(cells + 2 * i)));
  if (!writeWholeFile(path, output, n)) fail("SCREEN: cannot write the file\r\n", 1);
  platform::dos::dosCall(0x4C00);
  for (;;) {
  }
}
