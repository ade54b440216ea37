/*
 * Tests the pointer and object value types through the shared value helpers: text rendering,
 * eight-byte buffer storage, conversions, ordering, refused arithmetic, self-description and null
 * detection. PointerType and ObjectType are both used as TPointerType instances, and most checks
 * loop over both so their shared behaviour stays in step. The tested differences are the type
 * name, the alignment, the params reader and the class name shown in the text. Values of other
 * types reach these methods through their own type's pointer reading, so a text reads as nil,
 * while a value with no type raises.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "support/MessageOf.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using testsupport::MessageOf;

// Builds a raw address from an integer so pointers can be compared without allocating anything;
// the result is never dereferenced.
void* Address(uintptr_t A) { return reinterpret_cast<void*>(A); }

TEST(TPointerType, ShowsTheAddressInSixteenHexDigits) {
  // The address is zero-padded to sixteen hex digits after a dollar sign, so nil and 0x12ABCD
  // render with the same width.
  EXPECT_EQ(ValueAsString(PointerValue(nullptr)), "Pointer($0000000000000000)");
  EXPECT_EQ(ValueAsString(PointerValue(Address(0x12ABCD))), "Pointer($000000000012ABCD)");
  auto* Object = reinterpret_cast<platform::rtl::TObject*>(0x12ABCD);
  // An object value uses the class name TObject in place of Pointer but renders the same
  // sixteen-digit address.
  EXPECT_EQ(ValueAsString(ObjectValue(Object)), "TObject($000000000012ABCD)");
  // All 64 bits set fill all sixteen digits, so no digit is dropped at the top.
  EXPECT_EQ(ValueAsString(PointerValue(Address(UINTPTR_MAX))), "Pointer($FFFFFFFFFFFFFFFF)");
}

TEST(TPointerType, KeepsAllEightAddressBytes) {
  // 0x123456789ABCDEF0 uses every one of the eight bytes, so a store that kept only 32 bits would
  // fail the round trip.
  void* const Wide = Address(0x123456789ABCDEF0u);
  TValue Value = PointerValue(Wide);
  EXPECT_EQ(ValueAsPointer(Value), Wide);
  uint8_t Buffer[9];
  // Filling with 0xEE lets Buffer[8] show whether the write ran past the eight-byte field.
  std::memset(Buffer, 0xEE, sizeof Buffer);
  PointerType->WriteToBuffer(Buffer, Value, 0, nullptr);
  EXPECT_EQ(Buffer[8], 0xEE);
  EXPECT_EQ(Buffer[0], 0xF0);  // little-endian
  // ReadFromBuffer builds a new value typed as the reading type from the eight stored bytes.
  TValue Back = PointerType->ReadFromBuffer(Buffer, 0, nullptr);
  EXPECT_EQ(Back.DataType, PointerType);
  EXPECT_EQ(ValueAsPointer(Back), Wide);
  // A foreign value is written as its pointer reading.
  ObjectType->WriteToBuffer(Buffer, StringValue("x"), 0, nullptr);
  // The text "x" reads as a nil pointer, so zero bytes are stored and read back as nullptr.
  EXPECT_EQ(ValueAsPointer(ObjectType->ReadFromBuffer(Buffer, 0, nullptr)), nullptr);
}

// Only the integer and pointer or object reads succeed. Every other read raises
// ETypeConversionError, and the message names Pointer even for an object value. Date and Time
// share the DateTime message, and Currency and Percent share the Double message.
TEST(TPointerType, RefusesEveryConversionButIntegersAndPointers) {
  const TValue P = PointerValue(Address(0x10));
  const TValue O = ObjectValue(nullptr);
  EXPECT_EQ(ValueAsInteger(P), 0x10);
  // 0x1FFFFFFFF keeps its low word 0xFFFFFFFF, which read as a signed 32-bit integer is -1.
  EXPECT_EQ(ValueAsInteger(PointerValue(Address(0x1FFFFFFFFu))), -1);  // the low 32 bits
  EXPECT_EQ(ValueAsObject(O), nullptr);
  struct Case {
    std::function<void()> Read;
    const char* Expected;
  };
  const Case kRefused[] = {
      {[&] { ValueAsBoolean(P); }, "Cannot convert Pointer to Boolean!"},
      {[&] { ValueAsBoolean(O); }, "Cannot convert Pointer to Boolean!"},
      {[&] { ValueAsDateTime(P); }, "Cannot convert Pointer to DateTime!"},
      {[&] { ValueAsDate(O); }, "Cannot convert Pointer to DateTime!"},
      {[&] { ValueAsTime(P); }, "Cannot convert Pointer to DateTime!"},
      {[&] { ValueAsDouble(P); }, "Cannot convert Pointer to Double!"},
      {[&] { ValueAsCurrency(O); }, "Cannot convert Pointer to Double!"},
      {[&] { ValueAsPercent(P); }, "Cannot convert Pointer to Double!"},
  };
  for (const auto& c : kRefused) {
    // The message is checked through the base Exception, then the call is made again to check the
    // more specific class.
    EXPECT_EQ(MessageOf<Exception>(c.Read), c.Expected);
    EXPECT_THROW(c.Read(), platform::rtl::ETypeConversionError);
  }
}

// Convert reads the source value as a pointer and retypes it as the target. A text gives nil, an
// object keeps its address, and the integer 64 becomes address 64.
TEST(TPointerType, ConvertsThroughThePointerReading) {
  TValue FromText = ObjectType->Convert(StringValue("0012ABCD"));
  EXPECT_EQ(FromText.DataType, ObjectType);
  EXPECT_EQ(ValueAsPointer(FromText), nullptr);
  TValue FromObject =
      PointerType->Convert(ObjectValue(reinterpret_cast<platform::rtl::TObject*>(8)));
  EXPECT_EQ(FromObject.DataType, PointerType);
  EXPECT_EQ(ValueAsPointer(FromObject), Address(8));
  TValue FromInteger = PointerType->Convert(IntegerValue(64));
  EXPECT_EQ(ValueAsPointer(FromInteger), Address(64));
}

// Addresses compare as signed 64-bit numbers, with results -1, 0 or 1. 1 << 63 is the most
// negative value, so it sorts below nil.
TEST(TPointerType, ComparesAddressesAsSignedNumbers) {
  const TValue Nil = PointerValue(nullptr);
  const TValue High = PointerValue(Address(uintptr_t{1} << 63));
  const TValue Low = PointerValue(Address(0x1000));
  EXPECT_EQ(PointerType->Compare(High, Nil), -1);
  EXPECT_EQ(PointerType->Compare(Nil, Low), -1);
  EXPECT_EQ(PointerType->Compare(Low, Nil), 1);
  // ObjectType compares plain pointer values as well; equal addresses give 0.
  EXPECT_EQ(ObjectType->Compare(Low, PointerValue(Address(0x1000))), 0);
  // Consistent with the integer form for addresses that fit it.
  EXPECT_EQ(PointerType->Compare(PointerValue(Address(5)), PointerValue(Address(9))),
            ValueAsInteger(PointerValue(Address(5))) < 9 ? -1 : 1);
}

// Sum, Difference, Product and Quota raise, and the message names TPointerType even when
// ObjectType is called, so the object type shares those methods. Negation returns its argument
// unchanged, type and address alike.
TEST(TPointerType, RefusesArithmeticAndNegatesToItself) {
  const TValue P = PointerValue(nullptr), O = ObjectValue(nullptr);
  struct Case {
    std::function<void()> Operation;
    const char* Expected;
  };
  const Case kCases[] = {
      {[&] { PointerType->Sum(P, P); }, "TPointerType.Sum: Operation not supported!"},
      {[&] { PointerType->Difference(P, P); }, "TPointerType.Difference: Operation not supported!"},
      {[&] { ObjectType->Product(O, O); }, "TPointerType.Product: Operation not supported!"},
      {[&] { ObjectType->Quota(O, O); }, "TPointerType.Quota: Operation not supported!"},
  };
  for (const auto& c : kCases) EXPECT_EQ(MessageOf<Exception>(c.Operation), c.Expected);
  auto* Object = reinterpret_cast<platform::rtl::TObject*>(0x40);
  // Negating the object at 0x40 yields the same object at 0x40, still typed ObjectType.
  TValue Negated = ObjectType->Negation(ObjectValue(Object));
  EXPECT_EQ(Negated.DataType, ObjectType);
  EXPECT_EQ(ValueAsObject(Negated), Object);
}

// Both types report SQL type pointer, an eight-byte size, zero display width, not storable, and
// complex for a nil value. Only the name, the alignment and the params reader differ between them.
TEST(TPointerType, DescribesItself) {
  struct Case {
    const TPointerType* Type;
    const char* Name;
    TAlignment Alignment;
    TDataTypeFromParams FromParams;
  };
  const Case kCases[] = {
      {PointerType, "Pointer", taLeftJustify, &TPointerType::FromParams},
      {ObjectType, "Object", taCenter, &TObjectType::FromParams},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Type->GetTypeName(), c.Name);
    EXPECT_EQ(c.Type->GetSQLType(), "pointer");
    EXPECT_EQ(c.Type->GetDataSize(), 8);
    EXPECT_EQ(c.Type->GetDisplayWidth(), 0);
    EXPECT_FALSE(c.Type->IsStorable());
    EXPECT_EQ(c.Type->GetAlignment(), c.Alignment);
    EXPECT_TRUE(c.Type->IsComplex(PointerValue(nullptr)));
    EXPECT_EQ(ValueAsPointer(c.Type->GetDefaultValue()), nullptr);
    EXPECT_EQ(c.Type->GetDefaultValue().DataType, c.Type);
    platform::rtl::TStringList Params;
    c.Type->GetParams(Params);
    // FromParams applied to the type's own params returns the same shared instance, so pointer
    // identity holds.
    EXPECT_EQ(c.FromParams(Params), c.Type);
    // The SQL literal is an empty quoted string, whatever the address.
    EXPECT_EQ(c.Type->GetSQLValue(PointerValue(Address(0x1234))), "''");
    EXPECT_EQ(c.Type->GetInvalidValueText("q"), "The given value 'q' is not valid!");
  }
}

// IsNull reads the value as a pointer and tests for nil. A value whose type refuses that read,
// such as a Boolean, and an untyped value both give false instead of raising.
TEST(TPointerType, IsNullOnlyForNilAndNeverRaises) {
  EXPECT_TRUE(PointerType->IsNull(PointerValue(nullptr)));
  EXPECT_TRUE(ObjectType->IsNull(*NilValue));
  EXPECT_FALSE(PointerType->IsNull(PointerValue(Address(1))));
  EXPECT_TRUE(PointerType->IsNull(StringValue("abc")));  // texts read as nil
  EXPECT_FALSE(PointerType->IsNull(*TrueValue));         // the Boolean type refuses
  EXPECT_FALSE(PointerType->IsNull(TValue{}));
}

TEST(TPointerType, FormatsToItselfAndParsesToNil) {
  TDisplayFormat Format;
  const TValue O = ObjectValue(reinterpret_cast<platform::rtl::TObject*>(0x99));
  // FormatValue ignores the format and returns the value with its type and address unchanged.
  TValue Shown = ObjectType->FormatValue(O, Format);
  EXPECT_EQ(Shown.DataType, ObjectType);
  EXPECT_EQ(ValueAsObject(Shown), ValueAsObject(O));
  for (const TPointerType* Type : {static_cast<const TPointerType*>(PointerType),
                                   static_cast<const TPointerType*>(ObjectType)}) {
    TValue Parsed;
    // ParseText reports success for this hex-looking text, yet it yields nil typed as the parsing
    // type.
    EXPECT_TRUE(Type->ParseText("0012ABCD", Parsed, Format));
    EXPECT_EQ(Parsed.DataType, Type);
    EXPECT_EQ(ValueAsPointer(Parsed), nullptr);
  }
}

// A default TValue has no type, so rendering, converting, comparing and buffer writing raise
// Exception. IsNull, in contrast, only returns false for such a value.
TEST(TPointerType, ValuesWithoutATypeRaise) {
  const TValue None;
  uint8_t Buffer[8];
  EXPECT_THROW(PointerType->GetAsString(None), Exception);
  EXPECT_THROW(ObjectType->GetAsString(None), Exception);
  EXPECT_THROW(PointerType->Convert(None), Exception);
  EXPECT_THROW(PointerType->Compare(None, None), Exception);
  EXPECT_THROW(PointerType->WriteToBuffer(Buffer, None, 0, nullptr), Exception);
}

}  // namespace
}  // namespace translator
