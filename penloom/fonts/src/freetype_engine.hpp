#pragma once
// The outline reader's handles (FreeType). Kept out of every public header.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <penloom/fonts/font_face.hpp>

namespace penloom::fonts::detail {

// FreeType's library object: creating and dropping faces must be serialised; glyph loading on
// distinct face handles may run in parallel.
FT_Library freetype_library();
std::mutex& freetype_library_mutex();

// A pool of handles of one face, so several threads can load glyphs of it at once.
struct FaceEngine {
  const FontFace* face = nullptr;
  std::mutex mutex;
  std::vector<FT_Face> idle;
  ~FaceEngine();

  FT_Face open_handle() const;  // a new handle at the face's variation settings, or null

  class Lease {
   public:
    Lease(FaceEngine& engine, FT_Face handle) : engine_(engine), handle_(handle) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Lease(Lease&& other) noexcept : engine_(other.engine_), handle_(std::exchange(other.handle_, nullptr)) {}
    FT_Face get() const { return handle_; }

   private:
    FaceEngine& engine_;
    FT_Face handle_;
  };
  Lease lease();
};

struct HintingEngine {
  std::mutex mutex;
  FT_Face handle = nullptr;
  FT_Int32 load_flags = 0;
  ~HintingEngine();
};

}  // namespace penloom::fonts::detail
