// penloom-cli's process entry. Users run this program thousands of times in scripts, so start-up
// does only what every run needs.

#include <csignal>
#include <string>
#include <vector>

#include "cli_main.hpp"
#include "output.hpp"
#include "penloom/page_setup/metafile_pictures.hpp"

int main(int argc, char** argv) {
  penloom::cli::ensure_standard_streams_open();
  // A reader that stops early must end the program quietly with exit code 0: writes then fail
  // with EPIPE and the printers report it, instead of the signal killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  // Pictures inside metafiles decode through the same gate as the document's own (a pointer store).
  penloom::page_setup::install_metafile_picture_decoder();

  std::vector<std::string> arguments;
  arguments.reserve(argc > 0 ? static_cast<std::size_t>(argc - 1) : 0);
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return penloom::cli::cli_main(arguments);
}
