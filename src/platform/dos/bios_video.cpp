// The screen through INT 10h, with printed characters written straight into
// the text-mode memory of the page on display.
#include "platform/dos/interrupts.h"
#include "platform/seam/services.h"

namespace {

constexpr uint16_t biosPageOffset = 0x004E;  // where the page on display starts
constexpr uint16_t biosLastRow = 0x0084;     // rows less one; 0 before the EGA
constexpr uint16_t colourTextMemory = 0xB800;
constexpr uint16_t monochromeTextMemory = 0xB000;
constexpr uint8_t monochromeMode = 7;
constexpr uint16_t hiddenCursor = 0x2000;

struct Screen {
  uint8_t mode;
  uint8_t page;
  uint16_t columns;
  uint16_t rows;
  uint16_t memorySegment;
  uint16_t pageOffset;
  bool textMode;
  uint16_t cursorShape;  // as found at start
};

Screen screen = {3, 0, 80, 25, colourTextMemory, 0, true, 0x0607};

platform::dos::Registers videoCall(uint16_t ax) {
  platform::dos::Registers registers = platform::dos::registersFor(ax);
  registers.bx = uint16_t(screen.page << 8);
  return registers;
}

void setCursorShape(uint16_t shape) {
  platform::dos::Registers registers = videoCall(0x0100);
  registers.cx = shape;
  platform::dos::callInterrupt10(&registers);
}

bool cursorVisible(uint16_t shape) {
  return (shape & hiddenCursor) == 0;
}

void scrollRows(uint8_t lines, uint16_t top, uint16_t bottom, uint8_t attribute) {
  if (top < 1 || top > bottom || bottom > screen.rows) return;
  platform::dos::Registers registers = platform::dos::registersFor(uint16_t(0x0600 | lines));
  registers.bx = uint16_t(attribute << 8);
  registers.cx = uint16_t((top - 1) << 8);
  registers.dx = uint16_t(((bottom - 1) << 8) | (screen.columns - 1));
  platform::dos::callInterrupt10(&registers);
}

}  // namespace

namespace platform {

VideoState videoState() {
  platform::dos::Registers mode = platform::dos::registersFor(0x0F00);
  platform::dos::callInterrupt10(&mode);
  screen.mode = uint8_t(mode.ax & 0x7F);
  screen.columns = uint16_t(mode.ax >> 8);
  screen.page = uint8_t(mode.bx >> 8);
  uint8_t lastRow = platform::dos::peekByte(platform::dos::biosDataSegment, biosLastRow);
  screen.rows = lastRow == 0 ? 25 : uint16_t(lastRow + 1);
  screen.textMode = screen.mode <= 3 || screen.mode == monochromeMode;
  screen.memorySegment = screen.mode == monochromeMode ? monochromeTextMemory : colourTextMemory;
  screen.pageOffset = platform::dos::peekWord(platform::dos::biosDataSegment, biosPageOffset);

  platform::dos::Registers cursor = videoCall(0x0300);
  platform::dos::callInterrupt10(&cursor);
  screen.cursorShape = cursor.cx;
  return {screen.columns, screen.rows, uint16_t((cursor.dx >> 8) + 1),
          uint16_t((cursor.dx & 0xFF) + 1)};
}

void writeCell(uint16_t row, uint16_t column, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > screen.rows || column < 1 || column > screen.columns) return;
  if (screen.textMode) {
    uint16_t cell = uint16_t((row - 1) * screen.columns + (column - 1));
    platform::dos::pokeWord(screen.memorySegment, uint16_t(screen.pageOffset + cell * 2),
                            uint16_t((attribute << 8) | character));
    return;
  }
  // A graphics mode has no text memory: the BIOS draws the character.
  setCursor(row, column);
  platform::dos::Registers registers = videoCall(uint16_t(0x0900 | character));
  registers.bx |= attribute;
  registers.cx = 1;
  platform::dos::callInterrupt10(&registers);
}

void scrollUp(uint16_t top, uint16_t bottom, uint8_t attribute) {
  scrollRows(1, top, bottom, attribute);
}

void clearRows(uint16_t top, uint16_t bottom, uint8_t attribute) {
  scrollRows(0, top, bottom, attribute);
}

void setCursor(uint16_t row, uint16_t column) {
  platform::dos::Registers registers = videoCall(0x0200);
  registers.dx = uint16_t(((row - 1) << 8) | (column - 1));
  platform::dos::callInterrupt10(&registers);
}

void showCursor(bool visible) {
  if (!visible) {
    setCursorShape(hiddenCursor);
    return;
  }
  // A cursor that was hidden at start is shown in the mode's usual shape.
  if (cursorVisible(screen.cursorShape)) {
    setCursorShape(screen.cursorShape);
  } else {
    setCursorShape(screen.mode == monochromeMode ? 0x0B0C : 0x0607);
  }
}

void beep() {
  // The bell through the BIOS teletype: it sounds at the console and never
  // lands in a redirected standard output (a printed code 7 goes there
  // through the core's own output).
  platform::dos::Registers registers = platform::dos::registersFor(0x0E07);
  platform::dos::callInterrupt10(&registers);
}

void restoreCursorShape() {
  setCursorShape(screen.cursorShape);
}

}  // namespace platform
