/*
 * Turns a byte stream into checked results in three stages: bytes are decoded into normalised
 * characters that remember their line and column, a scanner reads tokens from those characters,
 * and tokens are joined into results. Feed decodes a piece and then scans, staying kLookahead
 * characters behind the end; Finish scans the rest. A p, N or df joins the newest open result when
 * it is near enough, while an N or df that comes first is held for the next statistic. Open
 * results are finished in the order of their start, checked, and wait in done until Reader::Take
 * hands them out.
 */
#include "reported/reader.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "reported/check.h"

namespace reported {
namespace {

// A character of the text after normalisation, with where it stands in the text.
struct Char {
  char32_t c;
  std::uint32_t column;  // 1-based, in characters of the line
  std::uint64_t line;    // 1-based
};

constexpr char32_t kChi = U'\u03C7';
constexpr char32_t kSquared = U'\u00B2';
constexpr char32_t kInfinity = U'\u221E';
constexpr char32_t kLessEqual = U'\u2264';
constexpr char32_t kGreaterEqual = U'\u2265';

// Measured from the start of one token to the start of the other; exactly 300 still counts.
constexpr std::size_t kSentenceReach = 300;  // a p, N or df belongs within this many characters
constexpr std::size_t kLookahead = 256;      // the longest token the scanner reads
constexpr int kMaxGap = 6;                   // blanks between the parts of a token
// Limits the passes of ReadNumber's loop, so decimal points, thousands commas and line-end hyphens
// use it up too.
constexpr int kMaxDigits = 40;

bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
// Letters from U+00C0 up count as part of a word, so the t in "ét" does not begin a statistic.
bool IsWordChar(char32_t c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == '_' || (c >= 0xC0 && c != kSquared);
}
// A line break is a blank, which lets a result run over a line end. Tabs and the wider Unicode
// spaces are already ' ' after Normalise.
bool IsBlank(char32_t c) {
  return c == ' ' || c == '\n';
}

enum class TokenKind : std::uint8_t { kStatistic, kP, kN, kDf, kSentenceEnd };

// Serves both as a token just read and, in State::open, as a result being put together, whose end
// then grows as a p, N or df joins it. A default Token is a sentence end, which Scan relies on.
struct Token {
  TokenKind kind = TokenKind::kSentenceEnd;
  std::size_t start = 0, end = 0;  // absolute character indices
  ReportedResult result;           // for kStatistic (and the p of kP)
  ReportedP p;                     // kP
  double number = 0;               // kN, kDf
  std::string malformed;           // why the token's numbers cannot be read
};

// Appends the normalised characters of one code point.
void Normalise(char32_t cp, std::uint64_t line, std::uint32_t column, std::vector<Char>& out) {
  // All characters made from one code point share its column, so a ligature can give three
  // characters at one column. Indices into chars therefore cannot stand in for columns.
  auto put = [&](char32_t c) { out.push_back(Char{c, column, line}); };
  switch (cp) {
    case U'\u00AD':
      return;  // soft hyphen
    case U'\t':
    case U'\u00A0':
    case U'\u2000':
    case U'\u2001':
    case U'\u2002':
    case U'\u2003':
    case U'\u2004':
    case U'\u2005':
    case U'\u2006':
    case U'\u2007':
    case U'\u2008':
    case U'\u2009':
    case U'\u200A':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      put(' ');
      return;
    case U'\u200B':
    case U'\uFEFF':
      return;        // zero-width space, byte-order mark
    // With one character for every dash, ReadNumber has a single minus sign to know.
    case U'\u2212':  // minus sign
    case U'\u2013':  // en dash
    case U'\u2010':
    case U'\u2011':
      put('-');
      return;
    case U'\uFB00':
      put('f'), put('f');
      return;
    case U'\uFB01':
      put('f'), put('i');
      return;
    case U'\uFB02':
      put('f'), put('l');
      return;
    case U'\uFB03':
      put('f'), put('f'), put('i');
      return;
    case U'\uFB04':
      put('f'), put('f'), put('l');
      return;
    default:
      break;
  }
  // Line breaks never get here, since AddCodePoint handles them first. Turning U+0000 into a blank
  // keeps it distinct from the U'\0' that At returns outside the buffer.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) cp = ' ';
  put(cp);
}

}  // namespace

// What the reader carries from one Feed to the next. Positions are absolute character indices, so
// they stay valid when Trim drops the front of chars and raises base.
struct Reader::State {
  // Decoding.
  std::string pending_bytes;  // an unfinished UTF-8 sequence
  // Kept across calls, so a CR LF pair split between two Feeds still counts as one line end.
  bool after_cr = false;
  std::uint64_t line = 1;
  std::uint32_t column = 1;

  // The normalised text still needed: chars[i] is character base + i of the text.
  std::vector<Char> chars;
  std::size_t base = 0;
  std::size_t pos = 0;  // the next character to scan (absolute)

  // Results being put together, in the order of their start.
  std::deque<Token> open;
  std::optional<Token> held_n, held_df;  // an N or df seen before its statistic
  std::vector<ReportedResult> done;

  // Outside the buffer this gives U'\0', which is no digit, blank or word character, so the token
  // readers can look ahead without checking bounds.
  char32_t At(std::size_t i) const {
    return i >= base && i - base < chars.size() ? chars[i - base].c : U'\0';
  }
  std::size_t End() const { return base + chars.size(); }

  void Decode(std::string_view bytes);
  void AddCodePoint(char32_t cp);
  void Scan(bool final);
  void Trim();

  // Token readers: each returns the end of the token at i, or 0.
  std::size_t SkipBlanks(std::size_t i) const;
  std::size_t ReadNumber(std::size_t i, PrintedNumber& n, std::string& malformed,
                         bool thousands) const;
  std::size_t ReadRelation(std::size_t i, Relation& r) const;
  std::size_t ReadName(std::size_t i, Statistic& s, TokenKind& kind) const;
  std::optional<Token> ReadToken(std::size_t i) const;
  std::size_t ReadArguments(std::size_t i, Statistic s, Token& t) const;

  void Take(Token token);
  void FinishFront();
  void FinishAll();
  std::string TextOf(std::size_t start, std::size_t end) const;
};

void Reader::State::AddCodePoint(char32_t cp) {
  if (cp == '\r' || cp == '\n') {
    if (cp == '\n' && after_cr) {
      after_cr = false;
      return;
    }
    after_cr = cp == '\r';
    chars.push_back(Char{U'\n', column, line});
    ++line;
    column = 1;
    return;
  }
  after_cr = false;
  Normalise(cp, line, column, chars);
  ++column;
}

// Decodes UTF-8 and keeps an unfinished sequence at the end of bytes for the next call. Invalid
// input is skipped and decoding resumes at the next byte that can start a character.
void Reader::State::Decode(std::string_view bytes) {
  std::size_t i = 0;
  // Finish a sequence split by the previous call.
  while (!pending_bytes.empty() && i < bytes.size()) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      pending_bytes.clear();  // cut short: skipped, and the byte is read again below
      break;
    }
    pending_bytes += bytes[i++];
    const auto lead = static_cast<unsigned char>(pending_bytes[0]);
    // Only lead bytes from 0xC2 to 0xF4 are ever stored as pending, so these two thresholds are
    // enough to give the length.
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (pending_bytes.size() < need) continue;
    std::string seq;
    // The swap empties pending_bytes before the recursive call, which must start without a pending
    // sequence.
    seq.swap(pending_bytes);
    Decode(seq);  // complete now (or invalid, then skipped)
  }
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      AddCodePoint(b);
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are no lead bytes here; the
    // overlong test below then needs only lengths 3 and 4.
    const int length = b >= 0xC2 && b <= 0xDF   ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 0;
    if (length == 0) {  // not a lead byte: skipped
      ++i;
      continue;
    }
    if (i + length > bytes.size()) {
      bool valid_so_far = true;
      for (std::size_t k = i + 1; k < bytes.size(); ++k) {
        valid_so_far &= (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80;
      }
      if (valid_so_far) {
        pending_bytes.assign(bytes.substr(i));
        return;
      }
      ++i;  // an invalid lead byte is skipped; what follows is read again
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For "²", bytes C2 B2, this gives 2, and then (2 << 6) | 0x32 = 0xB2.
    char32_t cp = b & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid) {  // the lead byte is skipped; its followers are read again
      ++i;
      continue;
    }
    // Advancing before the test skips a refused code point (overlong, surrogate or out of range)
    // as a whole.
    i += length;
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) continue;
    AddCodePoint(cp);
  }
}

// Passes at most kMaxGap blanks; a seventh stays in place, and the reader that expects the next
// part of the token fails on it.
std::size_t Reader::State::SkipBlanks(std::size_t i) const {
  for (int k = 0; k < kMaxGap && IsBlank(At(i)); ++k) ++i;
  return i;
}

// Reads a number at i: an optional sign, digits with a decimal point (or a leading point), an
// optional exponent, "∞". A hyphen at a line end between digits joins them ("2-\n8" is 28).
// With thousands, "1,234" is 1234. Returns the end, or 0 when there is no number.
std::size_t Reader::State::ReadNumber(std::size_t i, PrintedNumber& n, std::string& malformed,
                                      bool thousands) const {
  // Collects the number in a form strtod can read, without thousands commas or the hyphen of a
  // line end.
  std::string text;
  if (At(i) == '-' || At(i) == '+') text += static_cast<char>(At(i++));
  if (At(i) == kInfinity) {
    n.value = text == "-" ? -HUGE_VAL : HUGE_VAL;
    n.decimals = 0;
    return i + 1;
  }
  // decimals stays -1 until a decimal point is seen, which also limits the number to one point.
  int digits = 0, decimals = -1;
  for (int guard = 0; guard < kMaxDigits; ++guard) {
    const char32_t c = At(i);
    if (IsDigit(c)) {
      text += static_cast<char>(c);
      ++digits;
      if (decimals >= 0) ++decimals;
      ++i;
    } else if (c == '.' && decimals < 0 && IsDigit(At(i + 1))) {
      // The point was taken only because a digit follows it. In "p = .045. The" the last full stop
      // stays outside the number, and Scan can see the sentence end.
      text += '.';
      decimals = 0;
      ++i;
    } else if (c == ',' && thousands && decimals < 0 && digits > 0 && IsDigit(At(i + 1)) &&
               IsDigit(At(i + 2)) && IsDigit(At(i + 3)) && !IsDigit(At(i + 4))) {
      // A comma needs exactly three digits after it: "1,234" gives 1234, but "1,2345" stops at 1.
      ++i;
    } else if (c == '-' && digits > 0 && !text.empty() && IsDigit(text.back())) {
      // Only a hyphen with a line break after it joins digits; "28-30" on one line reads as 28.
      std::size_t j = i + 1;
      while (At(j) == ' ') ++j;
      if (At(j) != '\n') break;
      j = SkipBlanks(j);
      if (!IsDigit(At(j))) break;
      i = j;
    } else {
      break;
    }
  }
  if (digits == 0) return 0;
  int exponent = 0;
  if ((At(i) == 'e' || At(i) == 'E') &&
      (IsDigit(At(i + 1)) || ((At(i + 1) == '-' || At(i + 1) == '+') && IsDigit(At(i + 2))))) {
    std::string e;
    std::size_t j = i + 1;
    if (At(j) == '-' || At(j) == '+') e += static_cast<char>(At(j++));
    for (int k = 0; k < 4 && IsDigit(At(j)); ++k) e += static_cast<char>(At(j++));
    // A fifth exponent digit makes the whole number unreadable.
    if (IsDigit(At(j))) return 0;
    text += 'e';
    text += e;
    exponent = std::atoi(e.c_str());
    i = j;
  }
  // "2.1.3": a second decimal point makes the whole run no number.
  if (At(i) == '.' && IsDigit(At(i + 1))) {
    while (IsDigit(At(i)) || (At(i) == '.' && IsDigit(At(i + 1)))) ++i;
    // The end is still returned, so a statistic or p with such a number is not lost: FinishFront
    // reports it as refused.
    malformed = "not a number";
  }
  n.value = std::strtod(text.c_str(), nullptr);
  // The exponent moves the last printed digit: "1.2e-3" has 1 + 3 = 4 decimals, and "3e5" has -5.
  n.decimals = std::max(decimals, 0) - exponent;
  return i;
}

// Returns the index after the relation, or 0 for none. No relation can end at index 0, so 0 is
// free to mean failure, as in the other token readers.
std::size_t Reader::State::ReadRelation(std::size_t i, Relation& r) const {
  const char32_t c = At(i);
  if (c == '=') return r = Relation::kEqual, i + 1;
  if (c == kLessEqual) return r = Relation::kLessEqual, i + 1;
  if (c == kGreaterEqual) return r = Relation::kGreaterEqual, i + 1;
  if (c == '<' || c == '>') {
    const bool less = c == '<';
    if (At(i + 1) == '=') {
      r = less ? Relation::kLessEqual : Relation::kGreaterEqual;
      return i + 2;
    }
    r = less ? Relation::kLess : Relation::kGreater;
    return i + 1;
  }
  return 0;
}

// Reads the name of a token at i (which starts a word): its kind and, for a statistic, which.
std::size_t Reader::State::ReadName(std::size_t i, Statistic& s, TokenKind& kind) const {
  const char32_t c = At(i);
  kind = TokenKind::kStatistic;
  // A one-letter name must not run on into a word, so "table" and "t2" give no t.
  auto single = [&](Statistic which) -> std::size_t {
    if (IsWordChar(At(i + 1))) return 0;
    s = which;
    return i + 1;
  };
  auto squared = [&](std::size_t j) -> std::size_t {  // "2" or "²" closing a χ² name
    if (At(j) == '2' || At(j) == kSquared) {
      if (IsWordChar(At(j + 1)) && At(j + 1) != kSquared) return 0;
      s = Statistic::kChi2;
      return j + 1;
    }
    if (At(j) == '^' && At(j + 1) == '2') return s = Statistic::kChi2, j + 2;
    return 0;
  };
  switch (c) {
    case 't':
      return single(Statistic::kT);
    case 'F':
      return single(Statistic::kF);
    case 'r':
      return single(Statistic::kR);
    case 'z':
    case 'Z':
      return single(Statistic::kZ);
    case 'p':
    case 'P':
      if (IsWordChar(At(i + 1))) return 0;
      kind = TokenKind::kP;
      return i + 1;
    case 'N':
    case 'n':
      if (IsWordChar(At(i + 1))) return 0;
      kind = TokenKind::kN;
      return i + 1;
    case 'd':
      // "df" is tried before the single letter d, which would fail on the f that follows.
      if (At(i + 1) == 'f' && !IsWordChar(At(i + 2))) {
        kind = TokenKind::kDf;
        return i + 2;
      }
      return single(Statistic::kD);
    case 'X':
    case 'x':
      return squared(i + 1);
    case kChi:
      return squared(i + 1);
    case 'c':
    case 'C':
      if ((At(i + 1) == 'h' || At(i + 1) == 'H') && (At(i + 2) == 'i' || At(i + 2) == 'I')) {
        return squared(i + 3);
      }
      return 0;
    default:
      return 0;
  }
}

// Reads "(df)", "(df1, df2)" or "(df, N = n)" after a statistic's name, or nothing.
std::size_t Reader::State::ReadArguments(std::size_t i, Statistic s, Token& t) const {
  std::size_t j = SkipBlanks(i);
  // Returning i itself means there are no arguments, which ReadToken may accept; 0 means a
  // parenthesis that cannot be read or does not fit, and rejects the statistic.
  if (At(j) != '(') return i;
  j = SkipBlanks(j + 1);
  PrintedNumber first;
  std::size_t k = ReadNumber(j, first, t.malformed, false);
  if (k == 0) return 0;
  j = SkipBlanks(k);
  std::optional<PrintedNumber> second;
  std::optional<double> n;
  if (At(j) == ',') {
    j = SkipBlanks(j + 1);
    if (s == Statistic::kChi2 && (At(j) == 'N' || At(j) == 'n')) {
      j = SkipBlanks(j + 1);
      if (At(j) != '=') return 0;
      j = SkipBlanks(j + 1);
      PrintedNumber size;
      k = ReadNumber(j, size, t.malformed, true);
      if (k == 0) return 0;
      n = size.value;
    } else {
      PrintedNumber df2;
      // Thousands commas are off for degrees of freedom, so "F(1,234)" gives 1 and 234. Only the N
      // of χ² is read with them.
      k = ReadNumber(j, df2, t.malformed, false);
      if (k == 0) return 0;
      second = df2;
    }
    j = SkipBlanks(k);
  }
  if (At(j) != ')') return 0;
  ReportedResult& r = t.result;
  // Each statistic accepts only its own number of arguments: two for F, one for t, r and χ² (whose
  // N is kept apart). The others take no parenthesis.
  switch (s) {
    case Statistic::kF:
      if (!second) return 0;
      r.df1 = first.value;
      r.df = second->value;
      break;
    case Statistic::kChi2:
      if (second) return 0;
      r.df1 = first.value;
      r.n = n;
      break;
    case Statistic::kT:
    case Statistic::kR:
      if (second) return 0;
      r.df = first.value;
      break;
    default:
      return 0;
  }
  return j + 1;
}

// Reads name, arguments, relation and number in turn. Any part that fails gives nothing, and Scan
// then tries again one character further on.
std::optional<Token> Reader::State::ReadToken(std::size_t i) const {
  // A name must start a word. The character before i is still in the buffer because Trim keeps a
  // few characters behind pos.
  if (i > 0 && IsWordChar(At(i - 1))) return std::nullopt;
  Token t;
  Statistic s = Statistic::kT;
  std::size_t j = ReadName(i, s, t.kind);
  if (j == 0) return std::nullopt;
  t.start = i;
  if (t.kind == TokenKind::kStatistic) {
    t.result.statistic = s;
    const bool needs_arguments = s == Statistic::kF || s == Statistic::kChi2;
    const std::size_t after = ReadArguments(j, s, t);
    if (after == 0) return std::nullopt;
    if (needs_arguments && after == j) {
      if (s == Statistic::kF) return std::nullopt;  // F needs its two df
      t.result.df1 = 1;                             // χ² without df: one df
    }
    if ((s == Statistic::kZ || s == Statistic::kD) && after != j) return std::nullopt;
    j = after;
  }
  j = SkipBlanks(j);
  Relation relation = Relation::kEqual;
  const std::size_t k = ReadRelation(j, relation);
  if (k == 0) return std::nullopt;
  // Only a p can be an inequality; "t < 1" and "N > 30" are no tokens.
  if (t.kind != TokenKind::kP && relation != Relation::kEqual) return std::nullopt;
  j = SkipBlanks(k);
  PrintedNumber number;
  // Thousands commas are read for N and df only; in a statistic's value or a p the comma ends the
  // number.
  const std::size_t end = ReadNumber(j, number, t.malformed,
                                     t.kind != TokenKind::kStatistic && t.kind != TokenKind::kP);
  if (end == 0) return std::nullopt;
  t.end = end;
  switch (t.kind) {
    case TokenKind::kStatistic:
      t.result.value = number;
      break;
    case TokenKind::kP:
      t.p = ReportedP{number, relation};
      break;
    default:
      t.number = number.value;
      break;
  }
  return t;
}

// Encodes the normalised characters as UTF-8 again, so the text can differ from the input: a minus
// sign or en dash appears as "-", a ligature as letters and a line break as a blank.
std::string Reader::State::TextOf(std::size_t start, std::size_t end) const {
  std::string out;
  for (std::size_t i = start; i < end && i < End(); ++i) {
    if (i < base) continue;
    char32_t c = chars[i - base].c;
    if (c == '\n') c = ' ';
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Completes the oldest open result; open must not be empty. Its first character is still in the
// buffer because Trim never drops past the start of the front result.
void Reader::State::FinishFront() {
  Token& t = open.front();
  ReportedResult& r = t.result;
  const Char& first = chars[t.start - base];
  r.line = first.line;
  r.column = first.column;
  r.text = TextOf(t.start, t.end);
  CheckResult(r);
  // Done after CheckResult, so that the refusal overrides a verdict and a p computed from a number
  // only partly read.
  if (!t.malformed.empty()) {
    r.problem = t.malformed;
    r.convertible = false;
    r.verdict = Verdict::kRefused;
    r.computed.reset();
  }
  done.push_back(std::move(r));
  open.pop_front();
}

// Used at a sentence end and at the end of the text. Clearing the held N and df keeps them from
// reaching a statistic in the next sentence.
void Reader::State::FinishAll() {
  while (!open.empty()) FinishFront();
  held_n.reset();
  held_df.reset();
}

// Puts a token into the results being put together.
void Reader::State::Take(Token token) {
  Token* current = open.empty() ? nullptr : &open.back();
  // The subtraction cannot wrap: the scanner only moves forward, so a held or open token starts
  // before the new one.
  const auto near = [&](const Token& t) { return token.start - t.start <= kSentenceReach; };
  switch (token.kind) {
    case TokenKind::kSentenceEnd:
      FinishAll();
      return;
    case TokenKind::kStatistic: {
      // In "N = 40, t(38) = 2.10" the held N gives n = 40. An N inside the statistic's own
      // parentheses wins, and χ² takes no held N.
      if (held_n && near(*held_n) && !token.result.n &&
          token.result.statistic != Statistic::kChi2) {
        token.result.n = held_n->number;
      }
      // Used only when the statistic has no df of its own. F and χ² always have df1 by now, so
      // they never take a held df.
      if (held_df && near(*held_df) && !token.result.df && !token.result.df1) {
        token.result.df = held_df->number;
      }
      // Dropped whether used or not, so one N or df cannot serve two statistics.
      held_n.reset();
      held_df.reset();
      open.push_back(std::move(token));
      return;
    }
    case TokenKind::kP:
      // Only the newest open result can take the p, and only its first one. After "t(28) = 2.10, p
      // = .045" a further p becomes a result of its own.
      if (current && !current->result.p && current->result.statistic != Statistic::kP &&
          near(*current)) {
        current->result.p = token.p;
        current->end = std::max(current->end, token.end);
        if (!token.malformed.empty()) current->malformed = token.malformed;
        return;
      }
      token.result.statistic = Statistic::kP;
      token.result.value = token.p.number;
      token.result.p = token.p;
      if (held_n && near(*held_n)) token.result.n = held_n->number;
      if (held_df && near(*held_df)) token.result.df = held_df->number;
      held_n.reset();
      held_df.reset();
      open.push_back(std::move(token));
      return;
    case TokenKind::kN:
      // χ²(2) gives no sample size and takes a later N. t(28) already implies 28 + 2 = 30, so the
      // N is held for the next statistic instead.
      if (current && !SampleSize(current->result) && near(*current)) {
        current->result.n = token.number;
        current->end = std::max(current->end, token.end);
        return;
      }
      held_n = std::move(token);
      return;
    case TokenKind::kDf:
      // Meant for forms such as "t = 2.10, df = 28"; a result that has a df or an N already is
      // left as it is.
      if (current && !current->result.df && !current->result.df1 && !current->result.n &&
          near(*current)) {
        current->result.df = token.number;
        current->end = std::max(current->end, token.end);
        return;
      }
      held_df = std::move(token);
      return;
  }
}

// Reads tokens from pos on. Unless final, the last kLookahead characters wait for more text, so
// that a token cut off by the end of a piece is not read short.
void Reader::State::Scan(bool final) {
  const std::size_t end = End();
  const std::size_t limit = final ? end : (end > kLookahead ? end - kLookahead : 0);
  while (pos < limit) {
    // Results that nothing can reach any more are finished.
    while (!open.empty() && pos - open.front().start > kSentenceReach + kLookahead) FinishFront();
    const char32_t c = At(pos);
    if (c == '.' && IsBlank(At(pos + 1))) {
      const std::size_t next = SkipBlanks(pos + 1);
      // A full stop ends the sentence only when blanks and then a capital A to Z follow, so the
      // one in "et al. found" does not separate a statistic from its p.
      if (At(next) >= 'A' && At(next) <= 'Z') Take(Token{});
      ++pos;
      continue;
    }
    if (IsAsciiLetter(c) || c == kChi) {
      if (std::optional<Token> token = ReadToken(pos)) {
        // Continuing after the token keeps its inside from being read again: the N in "X2(2, N =
        // 100) = 6.1" does not become a token of its own.
        pos = token->end;
        Take(std::move(*token));
        continue;
      }
    }
    ++pos;
  }
  if (final) FinishAll();
  Trim();
}

// Drops the characters that neither the scanner nor an open result needs any more.
void Reader::State::Trim() {
  // Keeps some characters behind pos, since ReadToken looks at the one before a name.
  std::size_t keep = pos > 8 ? pos - 8 : 0;
  if (!open.empty()) keep = std::min(keep, open.front().start);
  // Testing keep <= base first avoids a wrapped subtraction. Erasing moves all the characters that
  // remain, so it waits until at least 65536 can go at once.
  if (keep <= base || keep - base < 65536) return;
  chars.erase(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(keep - base));
  base = keep;
}

Reader::Reader() : state_(std::make_unique<State>()) {}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
Reader::~Reader() = default;

void Reader::Feed(std::string_view bytes) {
  // Cutting the input into pieces bounds the character buffer even when a whole text is fed at
  // once. A piece may end inside a UTF-8 sequence, which Decode carries over.
  constexpr std::size_t kPiece = 1 << 16;
  for (std::size_t i = 0; i < bytes.size(); i += kPiece) {
    state_->Decode(bytes.substr(i, kPiece));
    state_->Scan(false);
  }
}

void Reader::Finish() {
  // A sequence still unfinished at the end of the text can never be completed and is dropped.
  state_->pending_bytes.clear();
  state_->Scan(true);
}

std::vector<ReportedResult> Reader::Take() {
  std::vector<ReportedResult> out;
  // The swap leaves done empty, so each result is handed out once.
  out.swap(state_->done);
  return out;
}

std::vector<ReportedResult> ReadResults(std::string_view text) {
  Reader reader;
  reader.Feed(text);
  reader.Finish();
  return reader.Take();
}

}  // namespace reported
