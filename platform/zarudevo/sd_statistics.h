// A port's statistics record as its words (SDGetStatistics), for the faces
// that answer from the same counters.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/zarudevo/fleet_model.h"

namespace zarudevo {

// Word index of the record's first and last link counter: link failures,
// loss of sync, loss of signal, primitive sequence errors, invalid
// transmission words, invalid CRCs.
constexpr size_t kFirstLinkWord = 6, kLastLinkWord = 11;

// The port's `statistics` words (all the record's words, 0 where not given),
// with `io_count` and `mb_count` over words 2 and 3 when given.
std::vector<uint32_t> portStatisticsWords(const PortView &v);

}  // namespace zarudevo
