#pragma once
// The built-in documents of `file.new`.

#include <ctime>
#include <string>

#include "penloom/doc/document.hpp"

namespace penloom::engine {

// "December 16, 2026": the local date of `when`.
std::string letter_date_text(std::time_t when);
doc::Document template_letter(std::time_t now);
doc::Document template_report();
doc::Document template_resume();
// The sample handbook: styles, both kinds of list, a table, a header and a page-number footer.
doc::Document template_handbook();

}  // namespace penloom::engine
