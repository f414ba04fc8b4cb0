// Reading the fields of a record the way the C library's sscanf reads its
// formats "%d", "%x", "%lf" and "%s", with a bounded "%s" and a defined result
// where sscanf's would be undefined. A field that does not convert stops the
// record: it and every later field keep their previous values.
#pragma once

#include <cstddef>

namespace sb {

struct FieldReader {
  const char* p;   // the rest of the record, zero-terminated
  bool ok = true;  // false once a field failed to convert
};

// Each reader skips white space first (as every numeric or "%s" conversion
// does), stores the value only when it converts, and returns `r.ok`.
//
// Integers beyond the 32-bit range, which sscanf leaves undefined, are clamped
// to INT_MIN or INT_MAX ("%d") and to 0xFFFFFFFF before a sign is applied ("%x").
bool ReadInt(FieldReader& r, int& value);
bool ReadHex(FieldReader& r, int& value);
bool ReadReal(FieldReader& r, double& value);
// As ReadReal, but a number that is not finite (nan, inf, or one beyond the
// range of a double, such as 1e999) does not convert: a coordinate of the
// drawing has to be a place on it.
bool ReadFiniteReal(FieldReader& r, double& value);
// Reads a word up to the next white space into `word` (capacity `size`,
// terminating zero included); the characters beyond the capacity are dropped.
bool ReadWord(FieldReader& r, char* word, size_t size);
// Skips white space, then matches one literal character.
bool MatchChar(FieldReader& r, char c);

// The decimal number at the start of `text` as atoi reads it (white space,
// sign, digits; 0 without digits), clamped to the 32-bit range.
int DecimalValue(const char* text);

}  // namespace sb
