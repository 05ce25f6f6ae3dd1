// The screen: printing and clearing on the text-screen model, or on a
// redirected standard output, and the model that line editing shares.
//
// Rows 1..R-1 are printed on and scrolled; row R stays blank. After a
// character in column W the cursor stands in column W+1 until the next
// printable character wraps it to the next row.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

inline constexpr uint8_t textAttribute = 0x07;  // light grey on black

struct ScreenModel {
  uint16_t width;
  uint16_t rows;
  uint16_t row;
  uint16_t column;
};

extern ScreenModel screen;

// Notes the screen's size and cursor at start.
void startConsole();

void clearScreen();
void printLine(std::string_view text);
void printLine(const Text& text);
void printText(std::string_view text);
void printText(const Text& text);

// One byte to standard output as DOS function 06h puts it: on the screen at
// the cursor when standard output is the console.
void writeConsoleByte(uint8_t byte);

// The last row that printing uses.
inline uint16_t lastPrintRow() {
  return uint16_t(screen.rows - 1);
}

// Moves to column 1 of the next row, scrolling rows 1..R-1 on the last one.
void screenLineEnd();
// Writes a glyph at the cursor (wrapping first when due) and moves on.
void screenPutGlyph(uint8_t character);
// Shows the model's cursor on the display.
void screenPlaceCursor();

// Text and line ends where printing goes: the screen, or standard output.
void outputBytes(const uint8_t* bytes, uint16_t length);
void outputLineEnd();

void writeRedirectedByte(uint8_t byte);
void writeRedirectedLineEnd();
