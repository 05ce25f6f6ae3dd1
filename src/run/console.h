// The console: the text screen, the keyboard, and redirected standard
// input and output.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

// Notes the screen's size and cursor at start.
void startConsole();

void clearScreen();
void printLine(std::string_view text);
void printLine(const Text& text);
void printText(std::string_view text);
void printText(const Text& text);

// Prints prompt, lets the user type one line and gives its field.
void askText(std::string_view prompt, Text& field);

void foldToLower(const Text& text, Text& folded);
bool textEquals(const Text& a, const Text& b);

// The next keystroke as 0, 1 or 2 characters; empty when none waits.
void pollKey(Text& key);
void waitForKey();

// One byte to standard output as DOS function 06h puts it: on the screen at
// the cursor when standard output is the console.
void writeConsoleByte(uint8_t byte);
