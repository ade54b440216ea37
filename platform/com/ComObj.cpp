/*
 * Reads and writes GUID texts, finds the message for a result code, and converts between UTF-8 and
 * UTF-16. TryStringToGUID checks the fixed braced layout first and then reads each field with
 * ReadHex, so no read passes the text's end. StringToGUID and OleCheck turn a failure into
 * EOleSysError, whose text comes from the kMessages table through SysErrorMessage, or else from a
 * hex fallback. StringToWide decodes through DecodeUtf8 and splits code points above U+FFFF into
 * surrogate pairs; WideToString joins those pairs again and encodes them through AppendUtf8.
 */
#include "platform/com/ComObj.h"

namespace platform::com {

namespace {

// The -1 for a non-hex character is what ReadHex tests to refuse the whole field.
int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Reads Digits hex digits at Text[At]; false on any other character.
bool ReadHex(std::string_view Text, size_t At, int Digits, uint64_t& Value) {
  // Digits are accumulated most significant first, so "C0" gives 12*16+0 = 192. The caller must
  // make sure At+Digits lies within Text.
  Value = 0;
  for (int i = 0; i < Digits; ++i) {
    const int V = HexValue(Text[At + i]);
    if (V < 0) return false;
    Value = Value * 16 + static_cast<uint64_t>(V);
  }
  return true;
}

struct TMessage {
  uint32_t Code;
  const char* Text;
};

// The texts of the codes this platform layer and its servers return.
constexpr TMessage kMessages[] = {
    {0x00000000, "The operation completed successfully."},
    {0x00000001, "Incorrect function."},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004005, "Unspecified error"},
    {0x80070005, "Access is denied."},
    {0x8007000E, "Not enough storage is available to complete this operation."},
    {0x80070057, "The parameter is incorrect."},
    {0x8007007E, "The specified module could not be found."},
    {0x80040110, "Class does not support aggregation (or class object is remote)"},
    {0x80040111, "ClassFactory cannot supply requested class"},
    {0x80040154, "Class not registered"},
    {0x800401F0, "CoInitialize has not been called."},
    {0x800401F3, "Invalid class string"},
    {0x800401F8, "DLL for class not found"},
    {0x800401F9, "Error in the DLL"},
    {0x8007052E, "The user name or password is incorrect."},
    {0x8007203A, "The server is not operational."},
    {0x80072030, "There is no such object on the server."},
    {0x80072035, "The server is unwilling to process the request."},
    {0x80072027, "A more secure authentication method is required for this server."},
    {0x80005000, "An invalid directory pathname was passed"},
    {0x80090322, "The target principal name is incorrect."},
    {0x80090325, "The certificate chain was issued by an authority that is not trusted."},
};

// Picks the shortest form for Cp. For example, U+00E9 takes the two-byte branch: 0xC0|(0xE9>>6) =
// 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& Out, uint32_t Cp) {
  if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at Text[I]; 0 when none starts there (overlong forms,
// surrogates and values past U+10FFFF included).
size_t DecodeUtf8(std::string_view Text, size_t I, uint32_t& Cp) {
  const auto B = [&](size_t K) { return static_cast<unsigned char>(Text[I + K]); };
  const unsigned char C = B(0);
  size_t Len;
  uint32_t Min;
  if (C < 0x80) {
    Cp = C;
    return 1;
  } else if ((C & 0xE0) == 0xC0) {
    Len = 2, Cp = C & 0x1F, Min = 0x80;
  } else if ((C & 0xF0) == 0xE0) {
    Len = 3, Cp = C & 0x0F, Min = 0x800;
  } else if ((C & 0xF8) == 0xF0) {
    Len = 4, Cp = C & 0x07, Min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as no sequence, so StringToWide falls back to
  // the lead byte.
  if (I + Len > Text.size()) return 0;
  for (size_t K = 1; K < Len; ++K) {
    if ((B(K) & 0xC0) != 0x80) return 0;
    Cp = (Cp << 6) | (B(K) & 0x3F);
  }
  // Min refuses overlong forms. For example, C0 80 decodes to 0, which is below 0x80, so it is
  // refused.
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) return 0;
  return Len;
}

}  // namespace

// The only accepted shape is 38 characters, with braces at 0 and 37 and dashes at 9, 14, 19 and
// 24. Anything else is refused before any hex is read.
bool TryStringToGUID(std::string_view Text, GUID& Guid) {
  if (Text.size() != 38 || Text[0] != '{' || Text[37] != '}' || Text[9] != '-' || Text[14] != '-' ||
      Text[19] != '-' || Text[24] != '-')
    return false;
  uint64_t V;
  GUID G{};
  if (!ReadHex(Text, 1, 8, V)) return false;
  G.D1 = static_cast<uint32_t>(V);
  if (!ReadHex(Text, 10, 4, V)) return false;
  G.D2 = static_cast<uint16_t>(V);
  if (!ReadHex(Text, 15, 4, V)) return false;
  G.D3 = static_cast<uint16_t>(V);
  // These are the starts of the eight two-digit bytes: two come before the dash at 24 and six come
  // after it.
  static constexpr size_t kBytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(Text, kBytes[i], 2, V)) return false;
    G.D4[i] = static_cast<uint8_t>(V);
  }
  // Guid is written only after every field has read, so a refusal leaves the caller's value
  // unchanged.
  Guid = G;
  return true;
}

GUID StringToGUID(std::string_view Text) {
  GUID G;
  if (!TryStringToGUID(Text, G)) throw EOleSysError(CO_E_CLASSSTRING);
  return G;
}

std::string SysErrorMessage(HRESULT Code) {
  for (const auto& M : kMessages)
    if (M.Code == static_cast<uint32_t>(Code)) return M.Text;
  return "";
}

static std::string OleSysErrorText(HRESULT Code) {
  std::string Text = SysErrorMessage(Code);
  // For example, the unlisted code 0x80041234 becomes "OLE error 80041234".
  if (Text.empty()) Text = rtl::Format("OLE error %.8X", static_cast<unsigned>(Code));
  return Text;
}

EOleSysError::EOleSysError(HRESULT Code, const std::string& Detail)
    : EOleError(Detail.empty() ? OleSysErrorText(Code)
                               : OleSysErrorText(Code) + " (" + Detail + ")"),
      FErrorCode(Code) {}

HRESULT OleCheck(HRESULT Result) {
  if (Failed(Result)) throw EOleSysError(Result);
  return Result;
}

WideString StringToWide(std::string_view Text) {
  WideString Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    uint32_t Cp;
    size_t Len = DecodeUtf8(Text, I, Cp);
    // A byte that starts no valid sequence stands for its Latin-1 character and is consumed alone.
    // For example, a lone 0xE9 gives U+00E9.
    if (Len == 0) {
      Cp = static_cast<unsigned char>(Text[I]);
      Len = 1;
    }
    // For example, U+1F600 minus 0x10000 gives 0xF600. The high half is 0xD800|0x3D = 0xD83D and
    // the low half is 0xDC00|0x200 = 0xDE00.
    if (Cp >= 0x10000) {
      Cp -= 0x10000;
      Out += static_cast<char16_t>(0xD800 | (Cp >> 10));
      Out += static_cast<char16_t>(0xDC00 | (Cp & 0x3FF));
    } else {
      Out += static_cast<char16_t>(Cp);
    }
    I += Len;
  }
  return Out;
}

std::string WideToString(std::u16string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    uint32_t Cp = Text[I];
    // Two units are joined only when a high surrogate is directly followed by a low one. This
    // reverses the split done in StringToWide.
    if (Cp >= 0xD800 && Cp <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] <= 0xDFFF) {
      Cp = 0x10000 + ((Cp - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      ++I;
    } else if (Cp >= 0xD800 && Cp <= 0xDFFF) {
      Cp = 0xFFFD;
    }
    AppendUtf8(Out, Cp);
  }
  return Out;
}

std::string WideToString(const char16_t* Text) {
  return Text ? WideToString(std::u16string_view(Text)) : std::string();
}

}  // namespace platform::com
