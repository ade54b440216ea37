// The display-format record that FormatValue and ParseText of every data type take, and the
// number mask engine behind the number types' display texts.
#pragma once

#include <string>

#include "translator/values/DataType.h"

namespace translator {

struct TDisplayFormat {
  // Zero or more: ParseText rounds the fraction of a parsed number with RoundFactor;
  // negative: no rounding when parsing.
  int32_t ParseRounding = -1;
  // Below 1 leaves numbers unchanged; else rounds half away to a multiple of 1 / RoundFactor.
  int32_t RoundFactor = 0;
  // Unit of display: the shown number is the value divided by Scale; parsed numbers are
  // multiplied by it.
  long double Scale = 1;
  // Number mask: "0" and "#" digits, one ".", "," thousands, "E+00" exponents, quoted
  // literals, up to three ";" sections (positive, negative, zero).
  std::string Mask;
  // Editing text: no scaling for any number type, and the mask loses its thousand
  // separators. ParseText reads such a text back unscaled as well, so an edited value that is
  // not changed reads back as itself.
  bool EditMode = false;
};

// X formatted with a number mask. The mask's "." and "," stand for the given decimal and
// thousand separators. An empty mask gives the general float text.
std::string FormatFloatMask(const std::string& Mask, long double X, char DecimalSeparator,
                            char ThousandSeparator);
// The same with the locale's separators.
std::string FormatFloatMask(const std::string& Mask, long double X);
// A currency count formatted exactly with a number mask; an empty mask gives the amount text.
std::string FormatCurrencyMask(const std::string& Mask, Currency C, char DecimalSeparator,
                               char ThousandSeparator);
std::string FormatCurrencyMask(const std::string& Mask, Currency C);
// The mask without its thousand separators (the mask's own ","; quoted literals keep theirs).
std::string StripMaskThousands(const std::string& Mask);

}  // namespace translator
