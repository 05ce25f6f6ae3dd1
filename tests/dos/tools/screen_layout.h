// Where the DOSBox test tools keep what they share in the colour text memory
// (B800h), which holds eight 4 KiB pages of an 80 x 25 screen.
//
// The key feeder copies the page on display into page 1, 2, ... when asked
// for a snapshot, with the cursor at that moment behind the cells; its own
// count of delivered keys stands at the end of page 7. The screen saver
// writes any of them to a file.
#pragma once

#include <cstdint>

namespace tools {

inline constexpr uint16_t textMemory = 0xB800;
inline constexpr uint16_t pageBytes = 0x1000;
inline constexpr uint16_t snapshotInfo = 4000;     // within a page: after 80 x 25 cells
inline constexpr uint16_t snapshotMagic = 0x4E53;  // "SN"
inline constexpr uint16_t feederStatus = 0x7FF0;   // the end of page 7
inline constexpr uint16_t feederMagic = 0x454B;    // "KE"

// BIOS data area (segment 40h).
inline constexpr uint16_t biosData = 0x0040;
inline constexpr uint16_t biosColumns = 0x004A;
inline constexpr uint16_t biosPageStart = 0x004E;
inline constexpr uint16_t biosCursorPositions = 0x0050;
inline constexpr uint16_t biosCursorShape = 0x0060;
inline constexpr uint16_t biosActivePage = 0x0062;
inline constexpr uint16_t biosLastRow = 0x0084;
inline constexpr uint16_t biosKeyboardHead = 0x001A;
inline constexpr uint16_t biosKeyboardTail = 0x001C;
inline constexpr uint16_t biosKeyboardStart = 0x0080;
inline constexpr uint16_t biosKeyboardEnd = 0x0082;

}  // namespace tools
