#pragma once

#include <cstdint>
#include <string_view>

// What the monitor's events carry beyond the log line, for the sinks that write them (the
// journal, the event log) and the report's readers that read them back.
//
// An instance is one process: computer, boot, pid and the process's own start time. Every
// entry of one run of the monitor carries that run's id, so that a reader can tell which
// monitor saw what and when it was last heard of.
namespace tarnweld::events {

// TARNWELD_EVENT: what happened.
inline constexpr std::string_view kEventField = "TARNWELD_EVENT";
inline constexpr std::string_view kStartEvent = "start";  // an instance appeared
inline constexpr std::string_view kStopEvent = "stop";    // an instance went away
// The monitor began watching: its interval, version and each watched name.
inline constexpr std::string_view kWatchEvent = "watch";
// The monitor is still watching; nothing else.
inline constexpr std::string_view kCheckpointEvent = "checkpoint";
// Watching ended while this instance still ran: its run time so far, not a stop.
inline constexpr std::string_view kUnwatchedEvent = "unwatched";
// The monitor ended; it follows the unwatched entries of every instance it still tracked.
inline constexpr std::string_view kEndEvent = "end";

// Fields of every entry.
inline constexpr std::string_view kComputerField = "TARNWELD_COMPUTER";
// 32 lower-case hex digits, drawn at random when the monitor starts.
inline constexpr std::string_view kMonitorField = "TARNWELD_MONITOR";
// When the event happened: whole seconds since 1970 UTC, the time of the log line's refresh.
inline constexpr std::string_view kTimeField = "TARNWELD_TIME";
// The boot the computer is in: Linux's boot id (32 lower-case hex digits, as _BOOT_ID); on
// Windows one derived from the system's boot time, the same for every monitor of one boot.
inline constexpr std::string_view kBootField = "TARNWELD_BOOT";

// Fields of start, stop and unwatched entries.
inline constexpr std::string_view kProgramField = "TARNWELD_PROGRAM";
inline constexpr std::string_view kPidField = "TARNWELD_PID";
// The process's own start time as the system keeps it, microseconds since 1970 UTC.
inline constexpr std::string_view kProcessStartField = "TARNWELD_PROCESS_START";
inline constexpr std::string_view kIdleSecondsField = "TARNWELD_IDLE_SECONDS";  // start
inline constexpr std::string_view kRunSecondsField = "TARNWELD_RUN_SECONDS";    // stop, unwatched
// The owner, as read when the instance appeared, on start, stop and unwatched entries alike (so
// that the event log's strings 12 and 13 of a stop say it too): Linux's user id and name;
// Windows' DOMAIN\user and session id. Left out where it could not be read.
inline constexpr std::string_view kUidField = "TARNWELD_UID";
inline constexpr std::string_view kUserField = "TARNWELD_USER";
inline constexpr std::string_view kSessionField = "TARNWELD_SESSION";

// Fields of watch entries. The watched names are one field each, given as often as there are
// names; every other field is given once.
inline constexpr std::string_view kWatchedField = "TARNWELD_WATCHED";
inline constexpr std::string_view kIntervalField = "TARNWELD_INTERVAL_MS";
inline constexpr std::string_view kVersionField = "TARNWELD_VERSION";

// How often a checkpoint proves that the monitor still watches: a monitor that vanishes without
// a word was watching at most this long after its last entry.
inline constexpr std::uint32_t kCheckpointSeconds = 15 * 60;

// The event log: ids of the message table and their insertion strings, in order. Ids 1 and 2
// keep their first five strings; the strings after them are for machines.
inline constexpr std::uint32_t kStartEventId = 1;       // %1..%5 as ever, then kInstanceStrings
inline constexpr std::uint32_t kStopEventId = 2;        // %1..%5 as ever, then kInstanceStrings
inline constexpr std::uint32_t kWatchEventId = 3;       // computer, interval, version, names
inline constexpr std::uint32_t kCheckpointEventId = 4;  // computer
inline constexpr std::uint32_t kUnwatchedEventId = 5;   // as a stop
inline constexpr std::uint32_t kEndEventId = 6;         // computer
// A warning where no one else would see it (the service): %1 the program's word about its own
// state, as the window shows it.
inline constexpr std::uint32_t kNoticeEventId = 7;
// Ids 1, 2 and 5: %1 program (escaped), %2 pid, %3 computer (escaped), %4 seconds, %5 the log
// line; then, for machines: %6 program, %7 computer (both byte for byte), %8 monitor, %9 time,
// %10 boot, %11 process start, %12 user ("-" where unknown), %13 session ("-" where unknown).
// Ids 3, 4 and 6: %1 computer (escaped), %2 computer (byte for byte), %3 monitor, %4 time,
// %5 boot; id 3 then %6 interval, %7 version, %8 the watched names escaped and %9 the same
// names byte for byte, one a line in each (no Windows file name holds a line feed).
// Any string for machines whose value could not be read.
inline constexpr std::string_view kUnknownString = "-";

}  // namespace tarnweld::events
