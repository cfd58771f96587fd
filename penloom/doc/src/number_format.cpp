// The text of a number in each of the number styles. The product's styles are the shared model's
// except where its rules differ: cardinal and ordinal words reach millions and billions, the
// "-ty" ordinals drop one "y", and it has a hexadecimal style.

#include "penloom/doc/number_format.hpp"

#include "loom/wordmodel/numbering.hpp"

namespace penloom::doc {

namespace {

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
  if (n <= 999999) return scaled(n, 1000, "thousand");
  if (n <= 999999999) return scaled(n, 1000000, "million");
  return scaled(n, 1000000000, "billion");
}

// The words are ASCII: each one starts with a capital.
std::string capitalize_words(std::string text) {
  bool start = true;
  for (char& c : text) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = c == ' ' || c == '-';
  }
  return text;
}

std::string ordinal_text(uint32_t n) {
  std::string words = english_number_words(n);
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
    if (!last.empty() && last.back() == 'y')
      last = last.substr(0, last.size() - 1) + "ieth";
    else
      last += "th";
  }
  return capitalize_words(head + last);
}

}  // namespace

std::string format_list_number(NumFormat f, uint32_t n) {
  switch (f) {
    case NumFormat::CardinalText: return capitalize_words(english_number_words(n));
    case NumFormat::OrdinalText: return ordinal_text(n);
    case NumFormat::Hex: {
      static constexpr char digits[] = "0123456789ABCDEF";
      std::string out;
      do {
        out.insert(out.begin(), digits[n % 16]);
        n /= 16;
      } while (n);
      return out;
    }
    default: return loom::wordmodel::wordmodel_num_format_text(f, n);
  }
}

}  // namespace penloom::doc
