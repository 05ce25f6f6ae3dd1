// Byte channels: numbered handles on open files, each with its own position
// and end flag. Every failure ends the run through raiseError.
#pragma once

#include <cstdint>
#include <span>

#include "base/text.h"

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

// The bytes that one-byte reads of the channel from its position on would
// give, as far as the buffer layer already has them: a scan may look at
// them and take them without a read for each. None on a device, and none on
// the plain path, where nothing is kept at hand. Valid until the next
// channel call other than takeBytesAtHand.
struct ChannelBytes {
  const uint8_t* bytes;
  uint32_t count;
};
ChannelBytes channelBytesAtHand(unsigned number);

// Takes the first count bytes at hand as read: the position grows by count
// and the end flag is cleared, as count one-byte reads that each got their
// byte leave them. The caller keeps the last byte in its byte buffer.
void takeBytesAtHand(unsigned number, uint32_t count);

// Sees that every byte written to the channel is in the operating system's
// hands (the buffer layer holds written bytes back). Bytes that do not all fit
// end the run as a short write does: the channel is released first.
void writeOutChannel(unsigned number);

// Passes over a number that is not open.
void closeChannel(unsigned number);

// Cuts the channel's file to its position; a device channel is left alone.
void cutAtPosition(unsigned number);

// Whether name is the file open on channel number (false when it is not open).
bool channelHoldsFile(unsigned number, const Text& name);

// Whether standard output or standard error goes to the file open on the
// channel (false when it is not open); isInput as for the platform's call.
// DOS cannot tell: never, and the program is the smaller for it.
#if defined(WEXAIMGR_DOS)
inline bool channelReachesStandardOutput(unsigned, bool) {
  return false;
}
#else
bool channelReachesStandardOutput(unsigned number, bool isInput);
#endif

// Whether the two channels are open on the same file, however it was named
// (false when either is not open or is a device, as for channelHoldsFile).
bool channelsShareFile(unsigned number, unsigned other);

// Makes the channel's file hold exactly what was written through it at every
// end: once bytes were written, every release of the channel (its close, the
// end sequence's, the one after a short write, a fatal signal's end) cuts the
// file to the channel's position first. A file that received nothing, and a
// device, are left as they are.
void cutAtEveryEnd(unsigned number);

// The channel's position, for tests and diagnostics; -1 when not open.
int32_t channelPosition(unsigned number);

// Forgets every channel without closing it (a new process starts).
void resetChannels();
