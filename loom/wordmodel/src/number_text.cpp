// The text of a counter value in each list number format.

#include <algorithm>
#include <array>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/numbering.hpp"
#include "loom/wordmodel/links.hpp"

namespace loom::wordmodel {

namespace {

std::string dec(uint32_t n) { return std::to_string(n); }

std::string cp(char32_t c) {
  std::string s;
  loom::utf8::append(s, c);
  return s;
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string s;
  for (std::size_t i = 0; i < times; ++i) s += unit;
  return s;
}

// Upper case for the scripts these styles use (Latin, Cyrillic); other characters stay.
std::string upper(std::string_view s) {
  std::string out;
  for (char32_t c : loom::utf8::CodePoints(s)) {
    if (c >= U'a' && c <= U'z') c -= 32;
    else if (c >= 0x430 && c <= 0x44F) c -= 32;
    else if (c >= 0x450 && c <= 0x45F) c -= 80;
    loom::utf8::append(out, c);
  }
  return out;
}

std::string latin_letters(uint32_t n) {
  if (n == 0) return {};
  uint32_t k = std::min<uint32_t>(n, 780) - 1;
  return std::string(k / 26 + 1, static_cast<char>('a' + k % 26));
}

std::string alphabet_letters(const char32_t (&table)[28], uint32_t n) {
  if (n == 0) return {};
  uint32_t k = std::min<uint32_t>(n, 840) - 1;
  return repeat(cp(table[k % 28]), k / 28 + 1);
}

std::string table_symbol(const char32_t* table, uint32_t count, uint32_t n) {
  if (n == 0) return "0";
  if (n <= count) return cp(table[n - 1]);
  return dec(n);
}

std::string enclosed_number(uint32_t n, char32_t first, uint32_t count) {
  if (n >= 1 && n <= count) return cp(first + n - 1);
  return dec(n);
}

std::string digit_substitution(uint32_t n, const char32_t (&digits)[10]) {
  std::string out;
  for (char c : dec(n)) out += cp(digits[c - '0']);
  return out;
}

std::string full_width_digits(uint32_t n) {
  std::string out;
  for (char c : dec(n)) out += cp(0xFF10 + (c - '0'));
  return out;
}

std::string kana_sequence(std::string_view table, uint32_t n) {
  if (n == 0) return "0";
  std::size_t i = 0;
  uint32_t k = 1;
  while (i < table.size()) {
    std::size_t start = i;
    loom::utf8::decode(table, i);
    if (k == n) return std::string(table.substr(start, i - start));
    ++k;
  }
  return dec(n);
}

struct CountingSymbols {
  char32_t digits[10];
  char32_t ten, hundred, thousand, tenThousand, hundredMillion;
  char32_t zero;  // 0xFFFFFFFF: none
  uint8_t oneOmission;
};
constexpr char32_t kNoZero = 0xFFFFFFFF;

std::string cjk_counting(const CountingSymbols& t, uint32_t n) {
  if (n == 0) return cp(t.zero == kNoZero ? U'\u3007' : t.zero);
  uint32_t groups[3] = {n / 100000000, (n / 10000) % 10000, n % 10000};
  std::string out;
  bool pending = false;
  for (int g = 0; g < 3; ++g) {
    uint32_t v = groups[g];
    if (v == 0) {
      if (!out.empty()) pending = true;
      continue;
    }
    uint32_t ds[4] = {v / 1000, (v / 100) % 10, (v / 10) % 10, v % 10};
    char32_t marks[4] = {t.thousand, t.hundred, t.ten, 0};
    for (int i = 0; i < 4; ++i) {
      if (ds[i] == 0) {
        if (!out.empty()) pending = true;
        continue;
      }
      if (pending && t.zero != kNoZero) out += cp(t.zero);
      bool omit = ds[i] == 1 && ((i < 2 && t.oneOmission == 2) ||
                                 (i == 2 && (t.oneOmission == 2 || (t.oneOmission == 1 && out.empty()))));
      if (!omit) out += cp(t.digits[ds[i]]);
      if (marks[i]) out += cp(marks[i]);
      pending = false;
    }
    if (g == 0) out += cp(t.hundredMillion);
    if (g == 1) out += cp(t.tenThousand);
    if (g < 2) pending = false;
  }
  return out;
}

constexpr char32_t kIdeoDigits[10] = {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D};
constexpr char32_t kKoreanDigits[10] = {0xC601, 0xC77C, 0xC774, 0xC0BC, 0xC0AC, 0xC624, 0xC721, 0xCE60, 0xD314, 0xAD6C};

constexpr CountingSymbols kJapaneseCounting{
    {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D},
    U'十', U'百', U'千', U'万', U'億', kNoZero, 2};
constexpr CountingSymbols kJapaneseLegal{{U'〇', U'壱', U'弐', U'参', U'四', U'伍', U'六', U'七', U'八', U'九'},
                                         U'拾', U'百', U'阡', U'萬', U'億', kNoZero, 0};
constexpr CountingSymbols kIdeoLegalTraditional{{U'零', U'壹', U'貳', U'參', U'肆', U'伍', U'陸', U'柒', U'捌', U'玖'},
                                                U'拾', U'佰', U'仟', U'萬', U'億', U'零', 0};
constexpr CountingSymbols kTaiwaneseThousand{
    {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D},
    U'十', U'百', U'千', U'萬', U'億', U'零', 1};
constexpr CountingSymbols kChineseLegalSimplified{{U'零', U'壹', U'贰', U'叁', U'肆', U'伍', U'陆', U'柒', U'捌', U'玖'},
                                                  U'拾', U'佰', U'仟', U'万', U'亿', U'零', 0};
constexpr CountingSymbols kChineseThousand{
    {0x3007, 0x4E00, 0x4E8C, 0x4E09, 0x56DB, 0x4E94, 0x516D, 0x4E03, 0x516B, 0x4E5D},
    U'十', U'百', U'千', U'万', U'亿', U'零', 1};
constexpr CountingSymbols kKoreanCounting{{0xC601, 0xC77C, 0xC774, 0xC0BC, 0xC0AC, 0xC624, 0xC721, 0xCE60, 0xD314, 0xAD6C},
                                          U'십', U'백', U'천', U'만', U'억', kNoZero, 2};

std::string japanese_digital_ten_thousand(uint32_t n) {
  uint32_t groups[3] = {n / 100000000, (n / 10000) % 10000, n % 10000};
  char32_t marks[3] = {0x5104, 0x4E07, 0};
  std::string out;
  for (int g = 0; g < 3; ++g) {
    if (out.empty() && groups[g] == 0 && marks[g]) continue;
    std::string part = digit_substitution(groups[g], kIdeoDigits);
    if (!out.empty()) {
      std::size_t chars = loom::utf8::count_chars(part);
      for (; chars < 4; ++chars) part = cp(0x3007) + part;
    }
    out += part;
    if (marks[g]) out += cp(marks[g]);
  }
  return out;
}

std::string sexagenary_cycle(uint32_t n) {
  static constexpr char32_t stems[10] = {U'甲', U'乙', U'丙', U'丁', U'戊', U'己', U'庚', U'辛', U'壬', U'癸'};
  static constexpr char32_t branches[12] = {U'子', U'丑', U'寅', U'卯', U'辰', U'巳', U'午', U'未', U'申', U'酉', U'戌', U'亥'};
  if (n >= 1 && n <= 60) return cp(stems[(n - 1) % 10]) + cp(branches[(n - 1) % 12]);
  return dec(n);
}

std::string korean_legal(uint32_t n) {
  static constexpr std::string_view tens[10] = {"", "열", "스물", "서른", "마흔", "쉰", "예순", "일흔", "여든", "아흔"};
  static constexpr std::string_view units[10] = {"", "하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"};
  if (n >= 1 && n <= 99) return std::string(tens[n / 10]) + std::string(units[n % 10]);
  return dec(n);
}

constexpr std::string_view kAiueo = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝ";
constexpr std::string_view kIroha = "ｲﾛﾊﾆﾎﾍﾄﾁﾘﾇﾙｦﾜｶﾖﾀﾚｿﾂﾈﾅﾗﾑｳヰﾉｵｸﾔﾏｹﾌｺｴﾃｱｻｷﾕﾒﾐｼヱﾋﾓｾｽ";
constexpr std::string_view kAiueoFull = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン";
constexpr std::string_view kIrohaFull = "イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセス";
constexpr std::string_view kGanada = "가나다라마바사아자차카타파하";
constexpr std::string_view kChosung = "ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";

constexpr char32_t kArabicAlpha[28] = {0x0623, 0x0628, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F, 0x0630, 0x0631,
                                       0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639, 0x063A, 0x0641,
                                       0x0642, 0x0643, 0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x064A};
constexpr char32_t kArabicAbjad[28] = {0x0623, 0x0628, 0x062C, 0x062F, 0x0647, 0x0648, 0x0632, 0x062D, 0x0637, 0x064A,
                                       0x0643, 0x0644, 0x0645, 0x0646, 0x0633, 0x0639, 0x0641, 0x0635, 0x0642, 0x0631,
                                       0x0634, 0x062A, 0x062B, 0x062E, 0x0630, 0x0636, 0x0638, 0x063A};

std::string roman_lower(uint32_t n) {
  static constexpr std::pair<uint32_t, std::string_view> pairs[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  uint32_t m = std::min<uint32_t>(n, 50000);
  std::string out;
  for (auto [v, s] : pairs)
    while (m >= v) {
      out += s;
      m -= v;
    }
  return out;
}

std::string english_number_words(uint32_t n) {
  static constexpr std::string_view units[20] = {"zero",    "one",     "two",       "three",    "four",
                                                 "five",    "six",     "seven",     "eight",    "nine",
                                                 "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                                 "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static constexpr std::string_view tens[10] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  auto scaled = [](uint32_t v, uint32_t unit, std::string_view word) {
    std::string s = english_number_words(v / unit) + " " + std::string(word);
    if (v % unit) s += " " + english_number_words(v % unit);
    return s;
  };
  if (n <= 19) return std::string(units[n]);
  if (n <= 99) return std::string(tens[n / 10]) + (n % 10 ? "-" + std::string(units[n % 10]) : "");
  if (n <= 999) return scaled(n, 100, "hundred");
  return scaled(n, 1000, "thousand");
}

std::string capitalize_words(std::string_view text) {
  std::string out;
  bool start = true;
  for (char32_t c : loom::utf8::CodePoints(text)) {
    std::string ch = cp(c);
    out += start ? upper(ch) : ch;
    start = c == U' ' || c == U'-';
  }
  return out;
}

std::string cardinal_text(uint32_t n) { return capitalize_words(english_number_words(std::min<uint32_t>(n, 999999))); }

std::string ordinal_text(uint32_t n) {
  std::string words = english_number_words(std::min<uint32_t>(n, 999999));
  std::size_t cut = words.find_last_of(" -");
  std::string head = cut == std::string::npos ? "" : words.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? words : words.substr(cut + 1);
  static const std::pair<std::string_view, std::string_view> irregular[] = {
      {"one", "first"}, {"two", "second"}, {"three", "third"}, {"five", "fifth"},
      {"eight", "eighth"}, {"nine", "ninth"}, {"twelve", "twelfth"}};
  bool done = false;
  for (auto [w, o] : irregular)
    if (last == w) {
      last = o;
      done = true;
    }
  if (!done) {
    if (!last.empty() && last.back() == 'y') {
      while (!last.empty() && last.back() == 'y') last.pop_back();
      last += "ieth";
    }
    else
      last += "th";
  }
  return capitalize_words(head + last);
}

std::string russian_letters(uint32_t n) {
  static constexpr std::string_view letters[29] = {"а", "б", "в", "г", "д", "е", "ж", "з", "и", "к",
                                                   "л", "м", "н", "о", "п", "р", "с", "т", "у", "ф",
                                                   "х", "ц", "ч", "ш", "щ", "ы", "э", "ю", "я"};
  if (n == 0) return {};
  uint32_t k = std::min<uint32_t>(n, 870) - 1;
  return repeat(letters[k % 29], k / 29 + 1);
}

std::string chicago_symbols(uint32_t n) {
  static constexpr char32_t symbols[4] = {0x2A, 0x2020, 0x2021, 0xA7};
  if (n == 0) return {};
  uint32_t k = n - 1;
  return repeat(cp(symbols[k % 4]), std::min<uint32_t>(k / 4, 9) + 1);
}

std::string thai_numbers(uint32_t n) { return to_thai_digits(dec(n)); }

}  // namespace

std::string wordmodel_num_format_text(NumFormat f, uint32_t n) {
  using F = NumFormat;
  static constexpr char32_t stems[10] = {U'甲', U'乙', U'丙', U'丁', U'戊', U'己', U'庚', U'辛', U'壬', U'癸'};
  static constexpr char32_t branches[12] = {U'子', U'丑', U'寅', U'卯', U'辰', U'巳', U'午', U'未', U'申', U'酉', U'戌', U'亥'};
  switch (f) {
    case F::LowerRoman: return roman_lower(n);
    case F::UpperRoman: return upper(roman_lower(n));
    case F::LowerLetter: return latin_letters(n);
    case F::UpperLetter: return upper(latin_letters(n));
    case F::Ordinal: {
      const char* suffix = "th";
      if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        else if (n % 10 == 2) suffix = "nd";
        else if (n % 10 == 3) suffix = "rd";
      }
      return dec(n) + suffix;
    }
    case F::CardinalText: return cardinal_text(n);
    case F::OrdinalText: return ordinal_text(n);
    case F::DecimalZero: return n < 10 ? "0" + dec(n) : dec(n);
    case F::Bullet:
    case F::None: return {};
    case F::Chicago: return chicago_symbols(n);
    case F::IdeographDigital:
    case F::TaiwaneseDigital:
    case F::KoreanDigital2: return digit_substitution(n, kIdeoDigits);
    case F::KoreanDigital: return digit_substitution(n, kKoreanDigits);
    case F::JapaneseCounting: return cjk_counting(kJapaneseCounting, n);
    case F::JapaneseLegal: return cjk_counting(kJapaneseLegal, n);
    case F::IdeographLegalTraditional: return cjk_counting(kIdeoLegalTraditional, n);
    case F::TaiwaneseCountingThousand: return cjk_counting(kTaiwaneseThousand, n);
    case F::ChineseLegalSimplified: return cjk_counting(kChineseLegalSimplified, n);
    case F::ChineseCountingThousand: return cjk_counting(kChineseThousand, n);
    case F::KoreanCounting: return cjk_counting(kKoreanCounting, n);
    case F::ChineseCounting: return n >= 100 ? digit_substitution(n, kIdeoDigits) : cjk_counting(kChineseThousand, n);
    case F::TaiwaneseCounting: return n >= 100 ? digit_substitution(n, kIdeoDigits) : cjk_counting(kTaiwaneseThousand, n);
    case F::JapaneseDigitalTenThousand: return japanese_digital_ten_thousand(n);
    case F::Aiueo: return kana_sequence(kAiueo, n);
    case F::Iroha: return kana_sequence(kIroha, n);
    case F::AiueoFullWidth: return kana_sequence(kAiueoFull, n);
    case F::IrohaFullWidth: return kana_sequence(kIrohaFull, n);
    case F::Ganada: return kana_sequence(kGanada, n);
    case F::Chosung: return kana_sequence(kChosung, n);
    case F::DecimalFullWidth:
    case F::DecimalFullWidth2: return full_width_digits(n);
    case F::DecimalEnclosedCircle: return enclosed_number(n, 0x2460, 20);
    case F::DecimalEnclosedFullstop: return enclosed_number(n, 0x2488, 20);
    case F::DecimalEnclosedParen: return enclosed_number(n, 0x2474, 20);
    case F::DecimalEnclosedCircleChinese: return enclosed_number(n, 0x2460, 10);
    case F::IdeographEnclosedCircle: return enclosed_number(n, 0x3280, 10);
    case F::IdeographTraditional: return table_symbol(stems, 10, n);
    case F::IdeographZodiac: return table_symbol(branches, 12, n);
    case F::IdeographZodiacTraditional: return sexagenary_cycle(n);
    case F::KoreanLegal: return korean_legal(n);
    case F::RussianLower: return russian_letters(n);
    case F::RussianUpper: return upper(russian_letters(n));
    case F::NumberInDash: return "- " + dec(n) + " -";
    case F::ArabicAlpha: return alphabet_letters(kArabicAlpha, n);
    case F::ArabicAbjad: return alphabet_letters(kArabicAbjad, n);
    case F::ThaiNumbers: return thai_numbers(n);
    default: return dec(n);
  }
}

}  // namespace loom::wordmodel
