#include <algorithm>

#include "loom/base/utf8.hpp"
#include "loom/wordmodel/missing_picture.hpp"

namespace loom::wordmodel {

namespace {

void cut_chars(std::string& text, std::size_t chars) {
  if (text.size() <= chars) return;
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < chars; ++n) i += std::max<std::size_t>(1, utf8::sequence_length(text, i));
  text.resize(std::min(i, text.size()));
}

}  // namespace

void picture_issues_add(PictureIssues& list, MissingPicture entry) {
  cut_chars(entry.part, kMaxPictureIssueChars);
  cut_chars(entry.story, kMaxPictureIssueChars);
  if (list.total != UINT64_MAX) ++list.total;
  if (std::find(list.entries.begin(), list.entries.end(), entry) != list.entries.end()) return;
  if (list.entries.size() >= kMaxPictureIssues) {
    list.truncated = true;
    return;
  }
  list.entries.push_back(std::move(entry));
}

}  // namespace loom::wordmodel
