#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "loom/proof/affix_decode.hpp"
#include "loom/proof/affix_dictionary.hpp"

namespace loom::proof {
namespace {

std::expected<AffixDictionary, std::string> load_pair(const std::string& aff_path, const std::string& dic_path,
                                                      std::vector<std::string> sources, bool skip_compound_options) {
  auto aff = read_dictionary_file(aff_path);
  if (!aff) return std::unexpected(aff.error());
  auto dic = read_dictionary_file(dic_path);
  if (!dic) return std::unexpected(dic.error());
  auto texts = affix_decode_files(*aff, *dic);
  if (!texts) return std::unexpected(texts.error());
  return build_affix_dictionary(texts->aff, texts->dic, std::move(sources), skip_compound_options);
}

}  // namespace

std::expected<std::string, std::string> read_dictionary_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(fmt::format("{}: not a regular file", path));
  if (static_cast<std::uint64_t>(st.st_size) > kMaxDictionaryFileBytes)
    return std::unexpected(fmt::format("{}: too large ({} bytes)", path, st.st_size));
  std::string out(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  // Reading one byte past the limit tells a file that grew since it was measured.
  while (got <= kMaxDictionaryFileBytes) {
    if (got == out.size()) out.resize(std::min<std::size_t>(out.size() * 2 + 1, kMaxDictionaryFileBytes + 1));
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxDictionaryFileBytes) return std::unexpected(fmt::format("{}: too large", path));
  out.resize(got);
  return out;
}

std::expected<AffixDictionary, std::string> load_hunspell_pair(const std::string& aff, const std::string& dic) {
  return load_pair(aff, dic, {"Hunspell dictionary " + dic}, false);
}

std::expected<AffixDictionary, std::string> load_english_hunspell_pair(const std::string& aff, const std::string& dic) {
  return load_pair(aff, dic, {"Hunspell dictionary " + dic}, true);
}

std::expected<AffixDictionary, std::string> load_hunspell_pair_unlabelled(const std::string& aff,
                                                                          const std::string& dic) {
  return load_pair(aff, dic, {}, false);
}

}  // namespace loom::proof
