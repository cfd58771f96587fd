#include "cli_error.hpp"

#include "console_escape.hpp"
#include "exit_codes.hpp"

namespace penloom::cli {

namespace {
template <class... F> struct Overloaded : F... {
  using F::operator()...;
};
}  // namespace

std::string CliError::message() const {
  return std::visit(Overloaded{
                        [](const Message& m) { return m.text; },
                        [](const StdoutClosed&) { return std::string("stdout closed"); },
                        [](const Exit& e) { return "exit " + std::to_string(e.code); },
                        [](const Strict& s) { return s.report; },
                    },
                    kind);
}

CliError cli_error_from_text(std::string_view foreign) {
  return CliError{CliError::Message{console_escape(foreign, false)}};
}

CliError cli_error_fixed(std::string text) { return CliError{CliError::Message{std::move(text)}}; }

OutcomeReport outcome_report(const CliOutcome& outcome) {
  if (outcome) return {"", kExitSuccess};
  return std::visit(Overloaded{
                        [](const CliError::Message& m) {
                          return OutcomeReport{"penloom-cli: " + m.text + "\n", kExitFailure};
                        },
                        [](const CliError::StdoutClosed&) { return OutcomeReport{"", kExitSuccess}; },
                        [](const CliError::Exit& e) { return OutcomeReport{"", int{e.code}}; },
                        [](const CliError::Strict& s) { return OutcomeReport{s.report + "\n", kExitStrict}; },
                    },
                    outcome.error().kind);
}

}  // namespace penloom::cli
