// The built-in documents `file.new` offers besides the blank one: a letter, a report and a
// résumé with placeholder text to type over.

#include "templates.hpp"

#include <ctime>

namespace penloom::engine {

namespace {

constexpr float kRightTab = 468;  // the right margin of the default page

doc::SharedBlock para(std::string_view text, std::string_view style = {}) {
  doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
  if (!style.empty()) p.props.style = std::string(style);
  return doc::share(std::move(p));
}

doc::Document with_body(std::vector<doc::SharedBlock> blocks) {
  doc::Document d;
  d.body.clear();
  for (auto& b : blocks) d.body.push_back(std::move(b));
  return d;
}

// A résumé entry: the text, and a right-aligned italic date after a tab when there is one.
doc::SharedBlock entry(std::string_view text, std::string_view date) {
  doc::Paragraph p = doc::Paragraph::from_text(text, doc::CharProps{});
  p.props.tabs = std::vector<doc::TabStop>{{kRightTab, doc::TabAlign::right, doc::TabLeader::none}};
  if (!date.empty()) {
    doc::CharProps italic;
    italic.italic = true;
    (void)p.insert_text(p.text.size(), "\t" + std::string(date), italic);
  }
  return doc::share(std::move(p));
}

}  // namespace

std::string letter_date_text(std::time_t when) {
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  std::tm tm{};
  if (!localtime_r(&when, &tm)) return {};
  return std::string(kMonths[tm.tm_mon % 12]) + " " + std::to_string(tm.tm_mday) + ", " +
         std::to_string(tm.tm_year + 1900);
}

doc::Document template_letter(std::time_t now) {
  return with_body({
      para("Your Name", "Title"),
      para("123 Your Street \u00B7 City, ST 00000 \u00B7 you@example.com"),
      para(""),
      para(letter_date_text(now)),
      para(""),
      para("Recipient Name"),
      para("Title, Company"),
      para("Street Address"),
      para(""),
      para("Dear Recipient,"),
      para("Open with the purpose of your letter and keep each paragraph short and specific. Close with the next step "
           "you would like the reader to take."),
      para("Thank you for your time."),
      para("Sincerely,"),
      para(""),
      para("Your Name"),
  });
}

doc::Document template_report() {
  return with_body({
      para("Report Title", "Title"),
      para("Subtitle or date", "Subtitle"),
      para("Summary", "Heading1"),
      para("Summarise the findings in two or three sentences."),
      para("Background", "Heading1"),
      para("Describe the context and the question the report answers."),
      para("Findings", "Heading1"),
      para("First finding", "Heading2"),
      para("Explain the evidence."),
      para("Recommendations", "Heading1"),
      para("List what should happen next."),
  });
}

doc::Document template_resume() {
  return with_body({
      para("Alex Morgan", "Title"),
      para("Illustrator \u00B7 alex@example.com \u00B7 example.com/portfolio"),
      para("Experience", "Heading1"),
      entry("Lead Illustrator, Paper Kite Co", "2021 \u2013 present"),
      entry("Freelance Illustrator", "2016 \u2013 2021"),
      para("Education", "Heading1"),
      entry("BFA Illustration, Riverside College of Art", "2016"),
      para("Skills", "Heading1"),
      entry("Ink, gouache, digital painting, book layout, lettering", ""),
  });
}

}  // namespace penloom::engine
