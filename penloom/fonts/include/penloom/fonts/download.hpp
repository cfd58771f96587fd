#pragma once
// The download pages of fonts a document may ask for that their publisher offers at no charge.
// The program only points to the page; it never fetches, installs or passes on the fonts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace penloom::fonts {

struct DownloadEntry {
  std::string family;  // also covers every name that continues it after a space
  std::string publisher;
  std::string url;     // the publisher's own page, always https
  bool restricted = false;
};

// The entries of a list text; an unusable text gives an empty list.
std::vector<DownloadEntry> parse_download_list(std::string_view text);
// The first entry matching a requested name (or ";"-separated names), from the compiled-in list.
const DownloadEntry* download_for_family(std::string_view name);

}  // namespace penloom::fonts
