// Enumerations shared by the whole framework and their display texts.
#pragma once

#include <array>
#include <cstdint>

#include "platform/rtl/SysUtils.h"

namespace translator {

enum TDisplayValues { dvKeyOnly, dvKeyAndText, dvTextOnly, dvDefault };
enum TSortOrder { soAscending, soDescending };
enum TSetResult { srOk, srInvalidValue, srKeyConflict, srKeyOverwrited, srReadOnly };
enum TRefillType { rtNever, rtAlways, rtDependentChange };
enum TPutResult {
  prOk,
  prValuesMissing,
  prKeyConflict,
  prKeyOverwrited,
  prIllegalKeyValue,
  prRowsAdded,
  prCannotAdd
};

// A row storage's change stamp: strictly increasing over the process, one step per change, so
// two changes within one clock tick are still told apart; 0 is never given out. Stamps given
// on several threads at once are still all distinct, each later than every one given before.
using TChangeStamp = uint64_t;

// Display texts for callers that show these values; nothing in the framework reads them.
inline constexpr std::array<const char*, 4> DisplayValuesTexts = {"KeyOnly", "KeyAndText",
                                                                  "TextOnly", "Default"};
inline constexpr std::array<const char*, 7> ResultTexts = {
    "Ok",         "Values missing", "Key conflict", "Key overwrited", "Illegal key value",
    "Rows added", "Cannot add"};
inline constexpr std::array<const char*, 3> ScaleTexts = {"ONE", "KILO", "MEGA"};

// A set of put results, one bit per value.
using TPutResults = platform::rtl::TEnumSet<TPutResult>;

// The results after which a row storage has not taken the row.
inline constexpr TPutResults FailedPutResults = {prValuesMissing, prKeyConflict, prIllegalKeyValue,
                                                 prCannotAdd};

}  // namespace translator
