/*
 * Reads the environment's locale into a record of separators, date and time pictures and AM/PM
 * strings, and keeps one process-wide copy. Current holds that copy as a function-local static, so
 * the first call to FormatSettings or the first guard reads the locale and later calls share it. A
 * guard saves the record, overwrites it, and writes the saved copy back in its destructor.
 */
#include "platform/rtl/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>

namespace platform::rtl {

namespace {
// Turns a POSIX strftime date or time format ("%d.%m.%Y", "%H:%M:%S") into the platform's
// picture form ("dd.mm.yyyy", "hh:nn:ss"); unknown conversions are dropped.
std::string PictureFromStrftime(const std::string& f, bool& hasAmPm) {
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    // A lone '%' at the end is copied like any plain character.
    if (f[i] != '%' || i + 1 >= f.size()) {
      out += f[i];
      continue;
    }
    char c = f[++i];
    // These are modifiers, and the letter after them picks the conversion, so "%Ey" reads as "%y";
    // a modifier at the very end ends the scan.
    if (c == 'E' || c == 'O' || c == '-' || c == '0') {
      if (i + 1 >= f.size()) break;
      c = f[++i];
    }
    // Example: "%d.%m.%Y" becomes "dd.mm.yyyy"; "%I:%M %p" becomes "hh:nn ampm" and sets hasAmPm.
    switch (c) {
      case 'd':
        out += "dd";
        break;
      case 'e':
        out += "d";
        break;
      case 'm':
        out += "mm";
        break;
      case 'y':
        out += "yy";
        break;
      case 'Y':
        out += "yyyy";
        break;
      case 'b':
      case 'h':
        out += "mmm";
        break;
      case 'H':
        out += "hh";
        break;
      case 'I':
        out += "hh";
        break;
      case 'k':
      case 'l':
        out += "h";
        break;
      case 'M':
        out += "nn";
        break;
      case 'S':
        out += "ss";
        break;
      case 'p':
      case 'P':
        out += "ampm";
        hasAmPm = true;
        break;
      case 'T':
        out += "hh:nn:ss";
        break;
      case 'D':
        out += "mm/dd/yy";
        break;
      case '%':
        out += '%';
        break;
      default:
        break;
    }
  }
  return out;
}

// The separator is the first byte that is neither a letter, a digit nor a blank: "dd.mm.yyyy"
// gives '.', and a picture without one gives fallback.
char FirstNonAlnum(const std::string& s, char fallback) {
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') return c;
  return fallback;
}

TFormatSettings& Current() {
  static TFormatSettings settings = ReadLocaleSettings();
  return settings;
}
}  // namespace

TFormatSettings ReadLocaleSettings() {
  TFormatSettings s;
  locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return s;  // an unknown locale leaves the C fallbacks
  const std::string decimal = nl_langinfo_l(RADIXCHAR, loc);
  const std::string thousands = nl_langinfo_l(THOUSEP, loc);
  if (decimal.size() == 1) s.DecimalSeparator = decimal[0];
  // The C locale has no thousand separator; keep the fallback then, and never let it equal
  // the decimal separator.
  if (thousands.size() == 1 && thousands[0] != s.DecimalSeparator)
    s.ThousandSeparator = thousands[0];
  else if (s.ThousandSeparator == s.DecimalSeparator)
    s.ThousandSeparator = s.DecimalSeparator == ',' ? '.' : ',';
  bool ampm = false;
  const std::string date = PictureFromStrftime(nl_langinfo_l(D_FMT, loc), ampm);
  bool timeAmPm = false;
  // A locale time format with an AM/PM marker is not taken, so LongTimeFormat keeps its default.
  const std::string time = PictureFromStrftime(nl_langinfo_l(T_FMT, loc), timeAmPm);
  // The C locale's "%m/%d/%y" keeps the platform's four-digit year.
  if (!date.empty() && date != "mm/dd/yy") s.ShortDateFormat = date;
  if (!time.empty() && !timeAmPm) s.LongTimeFormat = time;
  // Taken from the chosen pictures, so the separators agree with the formats in the record,
  // defaults included: "m/d/yyyy" gives '/'.
  s.DateSeparator = FirstNonAlnum(s.ShortDateFormat, '/');
  s.TimeSeparator = FirstNonAlnum(s.LongTimeFormat, ':');
  const std::string am = nl_langinfo_l(AM_STR, loc);
  const std::string pm = nl_langinfo_l(PM_STR, loc);
  if (!am.empty()) s.TimeAMString = am;
  if (!pm.empty()) s.TimePMString = pm;
  // Freed only after the last nl_langinfo_l call, because the strings it returns belong to this
  // locale object; each was copied into a std::string first.
  freelocale(loc);
  return s;
}

TFormatSettings& FormatSettings() { return Current(); }

TFormatSettingsGuard::TFormatSettingsGuard(const TFormatSettings& Settings) : FSaved(Current()) {
  Current() = Settings;
}
TFormatSettingsGuard::~TFormatSettingsGuard() { Current() = FSaved; }

}  // namespace platform::rtl
