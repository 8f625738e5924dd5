// The local time zone, read as the C library's localtime_r() reads it, but
// here: the C library's time-zone code (and the scanf family it parses TZ
// with) was a tenth of the static ZORV, and a start of ZORV is mostly the
// page faults of the pages it touches.
#ifndef ZORV_SETTINGS_TIME_ZONE_H
#define ZORV_SETTINGS_TIME_ZONE_H

#include <cstddef>
#include <cstdint>

namespace zorv {

/// The offset in seconds east of UTC of local time at now (seconds since
/// the epoch), less the leap seconds counted by then in a zone that counts
/// them: the local time is now plus the offset. The zone is the one TZ
/// names, read anew on every call, as the C library reads it: unset,
/// /etc/localtime; empty, UTC; a leading ':' is passed over; then a file of
/// the time-zone database (a name under TZDIR, /usr/share/zoneinfo unless
/// set, or an absolute path), or, where no such file can be read, a POSIX
/// rule such as "CET-1CEST,M3.5.0,M10.5.0/3"; what is neither is UTC. A
/// file is opened without waiting (a FIFO named by TZ is no zone). False
/// when the year of now does not fit in an int32_t. One thread at a time:
/// the zone read is kept in static storage.
bool local_time_offset(int64_t now, int64_t& offset);

/// The bytes of a zone file read, at most: the largest in the database are
/// under 4 KiB; a larger file is no zone.
constexpr size_t time_zone_room = size_t{1} << 16;

/// local_time_offset() in two steps, for many times in one zone: reads the
/// zone TZ names into buffer (time_zone_room bytes, kept while the zone is
/// used), then gives the offset of a time in it.
void load_time_zone(unsigned char* buffer);
bool loaded_time_zone_offset(int64_t now, int64_t& offset);

}  // namespace zorv

#endif  // ZORV_SETTINGS_TIME_ZONE_H
