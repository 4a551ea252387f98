#pragma once

namespace tarnweld {

// Selects the drive kinds an enumeration accepts; other bits have no effect.
using DriveKindFlags = int;

inline constexpr DriveKindFlags DriveKindFixed = 1;
inline constexpr DriveKindFlags DriveKindNetwork = 2;
// Also starts the scan at A: instead of C:.
inline constexpr DriveKindFlags DriveKindRemovable = 4;
inline constexpr DriveKindFlags DriveKindCdRom = 8;

}  // namespace tarnweld
