// The little the DOSBox test tools need besides the interrupt calls: the
// command tail's words, whole-file reading and writing, staying resident on
// an interrupt, and a message.
#pragma once

#include <cstdint>

namespace tools {

// The command tail's n-th blank-separated word (from 0) as ASCIIZ; false
// when there is none.
bool tailWord(unsigned n, char* word, uint16_t capacity);

// Reads up to capacity bytes of the file; -1 when it cannot be opened.
int32_t readWholeFile(const char* path, uint8_t* bytes, uint16_t capacity);

bool writeWholeFile(const char* path, const uint8_t* bytes, uint16_t count);

// Puts handler on the interrupt vector, keeping the one found there in
// oldVector (offset, segment), and ends the program staying resident up to
// the end of its data; the stack above is let go.
[[noreturn]] void hookAndStayResident(uint8_t vector, const void* handler, uint16_t* oldVector);

// Writes the text to standard output and ends the program with the status.
[[noreturn]] void fail(const char* message, uint8_t status);

}  // namespace tools
