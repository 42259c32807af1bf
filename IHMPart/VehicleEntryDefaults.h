// What the vehicle identification entry window offers in place of a value it
// was not given, and takes as "not entered" when the technician leaves it so.
#pragma once

namespace vehicle_entry {
inline constexpr char kDefaultVIN[] = "VF000000000000000";
inline constexpr char kDefaultKM[] = "000000";
inline constexpr char kDefaultDAM[] = "0000000";
} // namespace vehicle_entry
