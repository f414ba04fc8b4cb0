// What the hand-over's tests start from: the host's exchange file, and the
// result that a run alone delivers for it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "disk/file_names.h"
#include "driver/memory_run.h"

namespace sb {

// The files of a folder, by name.
using Files = std::map<std::string, std::string>;

// The host's exchange file: a comment, an attribute and the range it picks.
inline constexpr char kInput[] = "# drawn by the host\nlc5\nhn 0 0 40 30\n";

// The delivery, as the faulty folder logs it.
inline constexpr char kDelivery[] = "Deliver(VXK_TEMP.$$$, vxk_temp.txt)";

// The result a fault-free run delivers for `input` with `words`.
inline std::string ResultOf(const std::string& input, const std::vector<std::string>& words = {}) {
  return RunInMemory(words, {{kHostExchangeName, input}}).files.at(kHostExchangeName);
}

}  // namespace sb
