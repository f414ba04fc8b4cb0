// A text made of copies of a piece, for the tests' large and regular inputs.
#pragma once

#include <string>

namespace sb {

// `count` copies of `piece`, one after the other.
inline std::string Repeated(int count, const std::string& piece) {
  std::string all;
  if (count > 0) all.reserve(piece.size() * static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) all += piece;
  return all;
}

}  // namespace sb
