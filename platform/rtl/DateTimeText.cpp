/*
 * Formats date-times with pictures and parses typed dates and times, both following the locale
 * record from FormatSettings. Formatting decodes the value once into a TPictureWriter, which walks
 * the picture token by token, appends to Out and recurses into the record's own pictures for c,
 * ddddd, t and tt. Parsing moves one TScanner cursor through the text: ScanDate and ScanTime
 * consume numbers, separators and markers. The Try functions then also require the scanner to
 * reach the end, and the throwing forms wrap them with EConvertError.
 */
#include "platform/rtl/DateTimeText.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

namespace {

// The record carries no day or month names; pictures that ask for them get the English ones.
const char* const kShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
const char* const kShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

// Case-insensitive match of Word at At; the length check runs first, so substr never starts past
// the end and an At beyond the text answers false.
bool StartsWithText(std::string_view S, size_t At, std::string_view Word) {
  return At + Word.size() <= S.size() && SameText(S.substr(At, Word.size()), Word);
}

// Pads with zeros but never truncates: Padded(7, 2) is "07", Padded(2024, 2) stays "2024".
std::string Padded(int Value, size_t Width) {
  std::string digits = std::to_string(Value);
  if (digits.size() < Width) digits.insert(0, Width - digits.size(), '0');
  return digits;
}

// The long time without its seconds: the short time the record does not carry.
std::string ShortTimePicture() {
  const std::string& longTime = FormatSettings().LongTimeFormat;
  // Example: "hh:nn:ss ampm" finds s at 6, cut backs over ':' to 5, after skips "ss" to 8, giving
  // "hh:nn ampm"; text after the seconds is kept.
  const size_t s = longTime.find_first_of("sS");
  if (s == std::string::npos) return longTime;
  size_t cut = s;
  while (cut > 0 && !std::isalpha(static_cast<unsigned char>(longTime[cut - 1]))) --cut;
  std::string result = longTime.substr(0, cut);
  size_t after = s;
  while (after < longTime.size() && UpCase(longTime[after]) == 'S') ++after;
  return result + longTime.substr(after);
}

// WeekDay runs from 1 (Sunday) to 7 and indexes the day-name tables after subtracting one.
struct TParts {
  int Year, Month, Day, Hour, Min, Sec, MSec, WeekDay;
};

class TPictureWriter {
 public:
  // Every token of every nested picture reads these same fields; a NaN or out-of-range value
  // raises EInvalidOp here, before anything is written.
  explicit TPictureWriter(TDateTime DateTime) {
    DecodeDate(DateTime, P.Year, P.Month, P.Day);
    DecodeTime(DateTime, P.Hour, P.Min, P.Sec, P.MSec);
    P.WeekDay = DayOfWeek(DateTime);
  }

  // Top level is Depth 0 and record pictures come in at 1 and 2; a third level writes nothing, so
  // a ShortDateFormat containing "c" cannot recurse forever.
  void Write(std::string_view Pic, int Depth) {
    // Nested pictures (c, ddddd, tt) are the record's own; a record naming itself stops here.
    if (Depth > 2) return;
    const TFormatSettings& fs = FormatSettings();
    size_t i = 0;
    while (i < Pic.size()) {
      const char c = Pic[i];
      const char u = UpCase(c);
      // Computed case-insensitively for every character; each case takes what it needs and the
      // rest starts a new token: "ddddddd" gives the short date (six) then the day number (one).
      const size_t run = RunLength(Pic, i);
      switch (u) {
        case '"':
        case '\'': {
          // A literal ends at the same quote character; the other kind is copied inside it, and an
          // unclosed literal takes the rest of the picture.
          const size_t close = Pic.find(c, i + 1);
          const size_t end = close == std::string_view::npos ? Pic.size() : close;
          Out.append(Pic.substr(i + 1, end - i - 1));
          i = close == std::string_view::npos ? Pic.size() : close + 1;
          continue;
        }
        case 'C':
          Write(fs.ShortDateFormat, Depth + 1);
          // The check uses the decoded fields, so only a value that rounds to exact midnight drops
          // the time.
          if (P.Hour != 0 || P.Min != 0 || P.Sec != 0 || P.MSec != 0) {
            Out += ' ';
            Write(fs.LongTimeFormat, Depth + 1);
          }
          i += 1;
          LastHour = false;
          continue;
        case 'D': {
          const size_t n = std::min<size_t>(run, 6);
          if (n == 1) Out += std::to_string(P.Day);
          if (n == 2) Out += Padded(P.Day, 2);
          if (n == 3) Out += kShortDayNames[P.WeekDay - 1];
          if (n == 4) Out += kLongDayNames[P.WeekDay - 1];
          if (n >= 5) Write(fs.ShortDateFormat, Depth + 1);
          i += n;
          LastHour = false;
          continue;
        }
        case 'M': {
          const size_t n = std::min<size_t>(run, 4);
          // Separators, literals, markers and copied characters leave LastHour set; any other
          // field clears it. So "hh:mm" prints minutes, while "hh:nn mm" prints the month. Only
          // runs of one or two become minutes.
          if (LastHour && n <= 2) {
            Out += n == 1 ? std::to_string(P.Min) : Padded(P.Min, 2);
          } else if (P.Month >= 1 && P.Month <= 12) {
            if (n == 1) Out += std::to_string(P.Month);
            if (n == 2) Out += Padded(P.Month, 2);
            if (n == 3) Out += kShortMonthNames[P.Month - 1];
            if (n == 4) Out += kLongMonthNames[P.Month - 1];
          }
          i += n;
          LastHour = false;
          continue;
        }
        case 'Y':
          // Any run of three or more is consumed whole as four digits: 2024 gives "24" for "yy"
          // and "2024" for "yyy".
          Out += run <= 2 ? Padded(P.Year % 100, 2) : Padded(P.Year, 4);
          i += run;
          LastHour = false;
          continue;
        case 'H': {
          const size_t n = std::min<size_t>(run, 2);
          int hour = P.Hour;
          // Example: 13:05 with "h:nn am/pm" gives 13 % 12 = 1, printed "1:05 pm"; hours 0 and 12
          // both print 12.
          if (TwelveHourClock(Pic, i + n)) {
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          Out += n == 1 ? std::to_string(hour) : Padded(hour, 2);
          i += n;
          LastHour = true;
          continue;
        }
        case 'N':
        case 'S': {
          const size_t n = std::min<size_t>(run, 2);
          const int v = u == 'N' ? P.Min : P.Sec;
          Out += n == 1 ? std::to_string(v) : Padded(v, 2);
          i += n;
          LastHour = false;
          continue;
        }
        case 'Z': {
          const size_t n = std::min<size_t>(run, 3);
          // One or two z print 5 ms as "5", three print "005".
          Out += n < 3 ? std::to_string(P.MSec) : Padded(P.MSec, 3);
          i += n;
          LastHour = false;
          continue;
        }
        case 'T':
          // Exactly two characters go to the long time, so "ttt" writes the long time and then the
          // short time.
          if (run >= 2) {
            Write(fs.LongTimeFormat, Depth + 1);
            i += 2;
          } else {
            Write(ShortTimePicture(), Depth + 1);
            i += 1;
          }
          LastHour = false;
          continue;
        case 'A':
          if (StartsWithText(Pic, i, "am/pm")) {
            // The marker text is taken from the picture itself: "am/pm" at offset 0 or 3, "a/p" at
            // offset 0 or 2. So "AM/pm" prints "AM" before noon and "pm" after.
            Out += MarkerInCase(Pic.substr(i + (P.Hour < 12 ? 0 : 3), 2));
            i += 5;
          } else if (StartsWithText(Pic, i, "a/p")) {
            Out += Pic[i + (P.Hour < 12 ? 0 : 2)];
            i += 3;
          } else if (StartsWithText(Pic, i, "ampm")) {
            Out += P.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 4;
          } else {
            Out += c;
            i += 1;
          }
          continue;
        // These always become the locale separators; a literal '/' or ':' must be quoted.
        case '/':
          Out += fs.DateSeparator;
          i += 1;
          continue;
        case ':':
          Out += fs.TimeSeparator;
          i += 1;
          continue;
        default:
          Out += c;
          i += 1;
          continue;
      }
    }
  }

  std::string Out;

 private:
  static size_t RunLength(std::string_view Pic, size_t At) {
    size_t n = 1;
    while (At + n < Pic.size() && UpCase(Pic[At + n]) == UpCase(Pic[At])) ++n;
    return n;
  }
  // An AM/PM marker after the hour and before the next hour makes the hour 12-hour.
  static bool TwelveHourClock(std::string_view Pic, size_t From) {
    // An 'h' seen first ends the search, so in "hh am/pm hh" only the first hour is 12-hour.
    for (size_t i = From; i < Pic.size(); ++i) {
      if (UpCase(Pic[i]) == 'H') return false;
      if (StartsWithText(Pic, i, "am/pm") || StartsWithText(Pic, i, "a/p") ||
          StartsWithText(Pic, i, "ampm"))
        return true;
    }
    return false;
  }
  // "am" or "pm" in the letter case the picture wrote the marker.
  std::string MarkerInCase(std::string_view Written) const {
    std::string m = P.Hour < 12 ? "am" : "pm";
    for (size_t k = 0; k < m.size() && k < Written.size(); ++k)
      if (Written[k] >= 'A' && Written[k] <= 'Z') m[k] = UpCase(m[k]);
    return m;
  }

  TParts P{};
  bool LastHour = false;
};

// ---- Parsing ----------------------------------------------------------------------------

enum class TDateOrder { MDY, DMY, YMD };

// The first Y, M or D decides: "dd/mm/yyyy" is DMY, "yyyy-mm-dd" YMD; none of them falls back to
// MDY.
TDateOrder DateOrder(std::string_view ShortDateFormat) {
  for (char c : ShortDateFormat) {
    switch (UpCase(c)) {
      case 'Y':
        return TDateOrder::YMD;
      case 'M':
        return TDateOrder::MDY;
      case 'D':
        return TDateOrder::DMY;
      default:
        break;
    }
  }
  return TDateOrder::MDY;
}

// Every reader except Fraction first skips spaces (only the ' ' character); a failed read still
// leaves those spaces consumed.
class TScanner {
 public:
  explicit TScanner(std::string_view Text) : S(Text) {}

  bool AtEnd() {
    SkipBlanks();
    return Pos >= S.size();
  }
  size_t Position() const { return Pos; }
  void Reset(size_t At) { Pos = At; }

  // Up to four digits, as the platform reads date and time numbers.
  bool Number(int& Value, size_t& Digits) {
    SkipBlanks();
    const size_t start = Pos;
    int n = 0;
    // Reading stops once the value reaches 1000, so "12345" reads 1234 and leaves "5", which makes
    // the text fail. Leading zeros keep reading and count as digits: "0005" is 5 with 4 digits.
    while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9' && n < 1000)
      n = n * 10 + (S[Pos++] - '0');
    if (Pos == start) return false;
    Value = n;
    Digits = Pos - start;
    return true;
  }
  bool Char(char Ch) {
    SkipBlanks();
    if (Pos < S.size() && S[Pos] == Ch) {
      ++Pos;
      return true;
    }
    return false;
  }
  bool Word(std::string_view W) {
    SkipBlanks();
    // An empty word, such as an empty locale AM string, never matches.
    if (W.empty() || !StartsWithText(S, Pos, W)) return false;
    Pos += W.size();
    return true;
  }
  // Milliseconds as the fraction of a second: up to three digits.
  bool Fraction(int& MSec) {
    const size_t start = Pos;
    int n = 0;
    while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
      // No blanks are skipped and a fourth digit fails the read. Fewer digits are scaled up: "5"
      // is 500 ms, "05" is 50, "123" is 123.
      if (Pos - start == 3) return false;
      n = n * 10 + (S[Pos++] - '0');
    }
    const size_t digits = Pos - start;
    if (digits == 0) return false;
    for (size_t k = digits; k < 3; ++k) n *= 10;
    MSec = n;
    return true;
  }

 private:
  void SkipBlanks() {
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
  }
  std::string_view S;
  size_t Pos = 0;
};

bool ScanDate(TScanner& Sc, TDateTime& Date) {
  const TFormatSettings& fs = FormatSettings();
  int n1, n2, n3;
  size_t l1, l2, l3;
  if (!(Sc.Number(n1, l1) && Sc.Char(fs.DateSeparator) && Sc.Number(n2, l2))) return false;
  const TDateOrder order = DateOrder(fs.ShortDateFormat);
  int y, m, d;
  // Only with three numbers does the order settle where the year stands.
  if (Sc.Char(fs.DateSeparator) && Sc.Number(n3, l3)) {
    size_t yearDigits;
    switch (order) {
      case TDateOrder::MDY:
        y = n3, yearDigits = l3, m = n1, d = n2;
        break;
      case TDateOrder::DMY:
        y = n3, yearDigits = l3, m = n2, d = n1;
        break;
      case TDateOrder::YMD:
      default:
        y = n1, yearDigits = l1, m = n2, d = n3;
        break;
    }
    // A year counts as two-digit only if it is at most 99 and was typed with at most two digits,
    // so "0099" stays year 99. With a current year of 2060 the base is 2010: "45" becomes 2045 and
    // "05" becomes 2105.
    if (y <= 99 && yearDigits <= 2) {
      int currentYear, cm, cd;
      DecodeDate(Now(), currentYear, cm, cd);
      const int centuryBase = currentYear - 50;
      y += centuryBase / 100 * 100;
      if (y < centuryBase) y += 100;
    }
  } else {
    int cm, cd;
    DecodeDate(Now(), y, cm, cd);
    // YMD order reads two numbers month first, as MDY does.
    if (order == TDateOrder::DMY)
      d = n1, m = n2;
    else
      m = n1, d = n2;
  }
  Sc.Char(fs.DateSeparator);  // a closing separator is allowed
  // Month and day ranges, as in "31/02", are checked only here.
  return TryEncodeDate(y, m, d, Date);
}

bool ScanTime(TScanner& Sc, TDateTime& Time) {
  const TFormatSettings& fs = FormatSettings();
  int baseHour = -1;
  auto scanMarker = [&] {
    // The locale strings are tried before the English ones, all case-insensitively.
    if (Sc.Word(fs.TimeAMString) || Sc.Word("AM"))
      baseHour = 0;
    else if (Sc.Word(fs.TimePMString) || Sc.Word("PM"))
      baseHour = 12;
  };
  scanMarker();
  int hour, min = 0, sec = 0, msec = 0;
  size_t digits;
  if (!Sc.Number(hour, digits)) return false;
  if (Sc.Char(fs.TimeSeparator)) {
    if (!Sc.Number(min, digits)) return false;
    if (Sc.Char(fs.TimeSeparator)) {
      if (!Sc.Number(sec, digits)) return false;
      const size_t before = Sc.Position();
      if (Sc.Char('.') || Sc.Char(fs.DecimalSeparator)) {
        // Without valid digits the scanner backs up before the separator; that unread character
        // then makes AtEnd, and the text, fail.
        if (!Sc.Fraction(msec)) Sc.Reset(before);
      }
    }
  }
  if (baseHour < 0) scanMarker();
  if (baseHour >= 0) {
    // With a marker the hour must be 1..12: 12 AM becomes 0, 12 PM 12, 3 PM 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  return TryEncodeTime(hour, min, sec, msec, Time);
}

[[noreturn]] void Refuse(const char* Message, std::string_view Text) {
  // The copy gives Format the terminating NUL that a string_view lacks.
  throw EConvertError(Format(Message, std::string(Text).c_str()));
}

}  // namespace

std::string FormatDateTime(std::string_view Picture, TDateTime DateTime) {
  // A fresh writer per call, so LastHour never carries over between calls.
  TPictureWriter writer(DateTime);
  writer.Write(Picture, 0);
  return writer.Out;
}

std::string DateTimeToStr(TDateTime DateTime) { return FormatDateTime("c", DateTime); }
std::string DateToStr(TDateTime DateTime) { return FormatDateTime("ddddd", DateTime); }
std::string TimeToStr(TDateTime DateTime) { return FormatDateTime("tt", DateTime); }

bool TryStrToDate(std::string_view Text, TDateTime& Value) {
  TScanner sc(Text);
  TDateTime d;
  // Text left after the date, other than spaces, refuses it and leaves Value untouched.
  if (!ScanDate(sc, d) || !sc.AtEnd()) return false;
  Value = d;
  return true;
}

bool TryStrToTime(std::string_view Text, TDateTime& Value) {
  TScanner sc(Text);
  TDateTime t;
  if (!ScanTime(sc, t) || !sc.AtEnd()) return false;
  Value = t;
  return true;
}

bool TryStrToDateTime(std::string_view Text, TDateTime& Value) {
  TScanner sc(Text);
  // t starts at 0, so a date without a time composes to midnight.
  TDateTime d, t = 0;
  if (ScanDate(sc, d) && (sc.AtEnd() || (ScanTime(sc, t) && sc.AtEnd()))) {
    Value = ComposeDateTime(d, t);
    return true;
  }
  // The retry uses a fresh scanner from the start, and a time alone yields only the fraction, on
  // day 0.
  return TryStrToTime(Text, Value);
}

TDateTime StrToDate(std::string_view Text) {
  TDateTime v;
  if (!TryStrToDate(Text, v)) Refuse(SInvalidDate, Text);
  return v;
}

TDateTime StrToTime(std::string_view Text) {
  TDateTime v;
  if (!TryStrToTime(Text, v)) Refuse(SInvalidTime, Text);
  return v;
}

TDateTime StrToDateTime(std::string_view Text) {
  TDateTime v;
  if (!TryStrToDateTime(Text, v)) Refuse(SInvalidDateTime, Text);
  return v;
}

}  // namespace platform::rtl
