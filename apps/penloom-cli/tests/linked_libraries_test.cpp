// The program's start-up: the shared libraries it loads before main. HarfBuzz and the glib it
// brings are loaded on the first text shaped, never at start, so that commands shaping no text
// keep their start-up.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The dynamic loader's list of every library the program needs, directly or through another.
std::string loaded_at_start(const std::string& program) {
  std::string out;
  FILE* pipe = ::popen(("ldd " + program + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(CliProgramLibraries, NeitherTheShaperNorGlibIsLoadedAtStart) {
  std::string libs = loaded_at_start(PENLOOM_CLI_PATH);
  ASSERT_NE(libs.find("libc.so.6"), std::string::npos) << libs;
  for (const char* name : {"libharfbuzz", "libglib", "libgobject"})
    EXPECT_EQ(libs.find(name), std::string::npos) << name << " in\n" << libs;
}

}  // namespace
