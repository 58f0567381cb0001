#pragma once

#include <ctime>
#include <string>

#include "matching/entry_identity.h"

namespace zintara {

// A modification time as local wall-clock text, "%T %m/%d/%Y" with the year padded to four
// digits, e.g. "14:03:07 05/21/2022". A time the system cannot convert gives "invalid date".
std::string format_local_time(std::time_t seconds);

// The date a row shows for a side: its entry's modification time, whole seconds.
std::string date_text(const EntryIdentity& entry);

}  // namespace zintara
