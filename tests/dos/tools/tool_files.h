// The little the DOSBox test tools need besides the interrupt calls: the
// command tail's words, whole-file reading and writing, and a message.
#pragma once

#include <cstdint>

namespace tools {

// The command tail's n-th blank-separated word (from 0) as ASCIIZ; false
// when there is none.
bool tailWord(unsigned n, char* word, uint16_t capacity);

// Reads up to capacity bytes of the file; -1 when it cannot be opened.
int32_t readWholeFile(const char* path, uint8_t* bytes, uint16_t capacity);

bool writeWholeFile(const char* path, const uint8_t* bytes, uint16_t count);

// Writes the text to standard output and ends the program with the status.
[[noreturn]] void fail(const char* message, uint8_t status);

}  // namespace tools
