// Byte channels: numbered handles on open files, each with its own position
// and end flag. Every failure ends the run through raiseError.
#pragma once

#include <cstdint>
#include <span>

#include "process/text.h"

inline constexpr unsigned maxChannelNumber = 255;

// What the open does when the file does not exist.
enum class MissingFile : uint8_t { Create, Refuse };

// Opens the file or device called name on channel number, at position 0
// with the end flag false. A missing file is created empty (unless refused);
// an existing one keeps its length and bytes.
void openChannel(const Text& name, unsigned number, MissingFile missing = MissingFile::Create);

// Fills buffer from the channel's position; past the end the rest of the
// buffer becomes 0 and the end flag is set.
void readBytes(unsigned number, std::span<uint8_t> buffer);

void writeBytes(unsigned number, std::span<const uint8_t> bytes);

bool atEnd(unsigned number);

// Passes over a number that is not open.
void closeChannel(unsigned number);

// Cuts the channel's file to its position; a device channel is left alone.
void cutAtPosition(unsigned number);

// Whether name is the file open on channel number (false when it is not open).
bool channelHoldsFile(unsigned number, const Text& name);

// The channel's position, for tests and diagnostics; -1 when not open.
int32_t channelPosition(unsigned number);

// Forgets every channel without closing it (a new process starts).
void resetChannels();
