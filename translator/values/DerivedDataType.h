// Data types that specialise the standard ones for particular columns: whole numbers kept as
// right-aligned texts, pictures carried as objects, and date-times whose text is one fixed
// 19-character layout. Also the names of the paste modes.
#pragma once

#include <array>
#include <string>

#include "platform/rtl/Graphics.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::TPicture;

// A case-insensitive text as long as the widest 32-bit integer (10), shown right-aligned.
class TIntegerStringType : public TStringType {
 public:
  TIntegerStringType();
  TAlignment GetAlignment() const override { return taRightJustify; }
};

// Object values whose objects are pictures (or nil); the type never owns them.
class TPictureType : public TObjectType {
 public:
  TPictureType();
  // The value's picture; nil stays nil, another object raises.
  virtual TPicture* GetAsPicture(const TValue& Value) const;
  TValue MakeValue(TPicture* Pic) const;
  void MakeValue(TPicture* Pic, TValue& Value) const { Value = MakeValue(Pic); }
};

// Date-times whose text is "yyyy-mm-dd hh/nn/ss", the slashes being the locale's date
// separator; reading looks only at the digit places.
class TStringDateTimeType : public TDateTimeType {
 public:
  TStringDateTimeType();
  // The empty text is 0; any other text must have the fixed layout.
  TDateTime TextToDateTime(const std::string& S) const override;
  std::string GetSQLType() const override;

 protected:
  std::string ReadString(const TValue& Value) const override;
};

// The shared instances, made by the unit's start-up.
extern TIntegerStringType* IntegerStringType;
extern TPictureType* PictureType;
extern TStringDateTimeType* StringDateTimeType;

void InitDerivedDataTypes();
void FinalizeDerivedDataTypes();

// An object value of PictureType.
TValue PictureValue(TPicture* Pic);

// The date (whole days) and the time of day of a text in the fixed layout.
TDateTime ExtractDate(const std::string& S);
TDateTime ExtractTime(const std::string& S);

// The names of the paste modes, in order.
inline constexpr std::array<const char*, 5> PasteModeTexts = {
    "Add values", "Replace values", "Skip if row exists", "Enter as new row",
    "Delete before paste"};

}  // namespace translator
