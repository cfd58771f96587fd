// The built-in documents `file.new` offers besides the blank one: a sample handbook, and a
// letter, a report and a résumé with placeholder text to type over.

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

doc::CharProps bold() {
  doc::CharProps c;
  c.bold = true;
  return c;
}

// A paragraph of runs in order.
doc::Paragraph runs(std::initializer_list<std::pair<std::string_view, doc::CharProps>> parts) {
  doc::Paragraph p = doc::Paragraph::from_text("", doc::CharProps{});
  for (const auto& [text, props] : parts) (void)p.insert_text(p.text.size(), text, props);
  return p;
}

doc::SharedBlock list_item(uint32_t list, doc::Paragraph p) {
  p.props.style = "ListParagraph";
  p.props.numbering = doc::NumRef{list, 0};
  return doc::share(std::move(p));
}

doc::Table equipment_table() {
  static constexpr const char* kCells[5][4] = {
      {"Equipment", "Location", "Steward", "Booking"},
      {"Etching press", "Back room", "Maya R.", "Sign-up sheet"},
      {"Kiln (cone 10)", "Yard shed", "Tomas K.", "48 h notice"},
      {"Large-format printer", "Office", "Priya S.", "Calendar"},
      {"Light table", "North windows", "Anyone", "First come"},
  };
  doc::Table t = doc::Table::new_grid(5, 4, kRightTab);
  t.props.style = "GridTable4AccentBlue";
  for (std::size_t r = 0; r < t.rows.size() && r < 5; ++r)
    for (std::size_t c = 0; c < t.rows[r].cells.size() && c < 4; ++c) {
      doc::Blocks b;
      b.push_back(para(kCells[r][c]));
      t.rows[r].cells[c].blocks = std::move(b);
    }
  t.rows[0].props.header = true;
  return t;
}

}  // namespace

doc::Document template_handbook() {
  doc::Document d;
  d.core.title = "The Open Studio Handbook";
  d.core.creator = "Penloom";
  const uint32_t bullets = d.numbering_mut().add_list_or_zero(doc::ListKind{doc::ListKind::Base::bullet, std::nullopt});
  const uint32_t steps = d.numbering_mut().add_list_or_zero(doc::ListKind{doc::ListKind::Base::numbered, std::nullopt});
  doc::CharProps italic;
  italic.italic = true;
  doc::CharProps link;
  link.style = "Hyperlink";
  link.link = "https://penloom.example/community";
  const doc::CharProps plain;
  std::vector<doc::SharedBlock> body = {
      para("The Open Studio Handbook", "Title"),
      para("How a small community of makers shares space, tools and time", "Subtitle"),
      doc::share(runs({{"Every Thursday evening the old print shop on Mill Lane fills with people and the smell of ink. ",
                        plain},
                       {"Painters", bold()},
                       {" set up by the north windows, ", plain},
                       {"letterpress", italic},
                       {" regulars claim the back room, and someone always puts the kettle on. By nine the long table "
                        "is covered in sketches, proofs and half-finished pots. This handbook collects what we have "
                        "learned about keeping that evening, and the rest of the week, working for everyone.",
                        plain}})),
      para("Why share a studio?", "Heading1"),
      para("Sharing a room is worth more than the rent it saves. Tools that nobody could buy alone become everyday "
           "equipment, skills pass from one bench to the next, and a deadline feels lighter when other people are "
           "working late beside you. The studio also gives unfinished work a place to wait, which home rarely does."),
      para("A studio is a place where unfinished things are welcome.", "Quote"),
      para("What we agree on", "Heading2"),
      list_item(bullets, runs({{"Clean as you go. ", bold()}, {"Leave a table the way you would like to find it.", plain}})),
      list_item(bullets,
                runs({{"Label what is yours. ", bold()}, {"Unlabelled supplies on the commons shelf are fair game.", plain}})),
      list_item(bullets, runs({{"Ask before you borrow. ", bold()},
                               {"Even from the shelf, a quick note helps everyone keep track.", plain}})),
      list_item(bullets, runs({{"Quiet hours ", bold()}, {"run from 9 to 11 on weekday mornings.", plain}})),
      para("Shared equipment", "Heading2"),
      para("The table below lists what the membership owns together and who keeps each item in working order."),
      doc::share(equipment_table()),
      para("Opening the studio", "Heading2"),
      list_item(steps, doc::Paragraph::from_text("Switch on the main breaker by the door.", plain)),
      list_item(steps, doc::Paragraph::from_text("Open both skylights unless it is raining.", plain)),
      list_item(steps, doc::Paragraph::from_text("Start the kettle. This step is not optional.", plain)),
      list_item(steps, doc::Paragraph::from_text("Check the booking sheet for the kiln and press.", plain)),
      para("Membership", "Heading1"),
      doc::share(runs({{"Membership is ", plain},
                       {"pay what you can", bold()},
                       {", reviewed each season. New members shadow a regular on their first two visits and take one "
                        "cleaning shift a month. People who have never made anything are as welcome as anyone, and "
                        "often the most fun to work beside.",
                        plain}})),
      doc::share(runs({{"Questions go to the front desk, or to the notice board by the sink. ", plain},
                       {"Visit the community board", link},
                       {" for events.", plain}})),
  };
  d.body.clear();
  for (auto& b : body) d.body.push_back(std::move(b));

  doc::Paragraph header = doc::Paragraph::from_text("The Open Studio Handbook\t\tSpring edition", plain);
  header.props.style = "Header";
  header.props.borders = doc::Borders{};
  header.props.borders->bottom = doc::Border{doc::BorderStyle::double_, 0.5f, doc::Rgb{0xBF, 0xBF, 0xBF}, 4};
  doc::Blocks hb;
  hb.push_back(doc::share(std::move(header)));
  d.lastSection.headers.default_ = d.add_part_or_log(doc::PartKind::header, std::move(hb));

  doc::Paragraph footer = doc::Paragraph::from_text("", plain);
  footer.props.style = "Footer";
  footer.props.align = doc::Align::center;
  doc::object::Field page;
  page.instr = "PAGE";
  page.result = "1";
  (void)footer.insert_object(0, page, plain);
  doc::Blocks fb;
  fb.push_back(doc::share(std::move(footer)));
  d.lastSection.footers.default_ = d.add_part_or_log(doc::PartKind::footer, std::move(fb));
  return d;
}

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
