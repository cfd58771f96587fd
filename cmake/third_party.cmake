# Third-party libraries, found once for every component. Those that Debian ships as static
# archives are linked statically: start-up is part of every command's cost, and each shared
# library loaded costs about a millisecond.

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# loom_static_library(<target> <archive name> [deps...]): an imported static archive.
function(loom_static_library target archive)
  find_library(_${target}_path NAMES ${archive} REQUIRED)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${_${target}_path})
  if(ARGN)
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
  endif()
endfunction()

loom_static_library(loom::brotlicommon libbrotlicommon.a)
loom_static_library(loom::brotlidec libbrotlidec.a loom::brotlicommon)
loom_static_library(loom::brotlienc libbrotlienc.a loom::brotlicommon)
loom_static_library(loom::png libpng16.a ZLIB::ZLIB m)
loom_static_library(loom::icudata libicudata.a)
loom_static_library(loom::icuuc libicuuc.a loom::icudata dl pthread)
loom_static_library(loom::freetype libfreetype.a loom::png loom::brotlidec ZLIB::ZLIB)
find_path(LOOM_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
set_target_properties(loom::freetype PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${LOOM_FREETYPE_INCLUDE})

# HarfBuzz has no archive in Debian and brings glib along: the program never links it.
# loom_harfbuzz loads it on first use and compiles against its headers only
# (loom::harfbuzz_headers). Benchmarks may link it (loom::harfbuzz) to measure against it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LOOM_HARFBUZZ REQUIRED IMPORTED_TARGET GLOBAL harfbuzz harfbuzz-subset)
add_library(loom::harfbuzz ALIAS PkgConfig::LOOM_HARFBUZZ)
add_library(loom_harfbuzz_headers INTERFACE)
target_include_directories(loom_harfbuzz_headers SYSTEM INTERFACE ${LOOM_HARFBUZZ_INCLUDE_DIRS})
add_library(loom::harfbuzz_headers ALIAS loom_harfbuzz_headers)

# Picture codecs, static archives from Debian. libtiff's archive needs the codecs it was built
# with (its JPEG, WebP, deflate, zstd, LZMA, JBIG and LERC compressions).
loom_static_library(loom::jpeg libjpeg.a)
loom_static_library(loom::gif libgif.a)
loom_static_library(loom::webp libwebp.a m pthread)
loom_static_library(loom::webpdemux libwebpdemux.a loom::webp)
loom_static_library(loom::zstd libzstd.a)
loom_static_library(loom::lzma liblzma.a pthread)
loom_static_library(loom::jbig libjbig.a)
loom_static_library(loom::lerc libLerc.a stdc++ m)
loom_static_library(loom::deflate libdeflate.a)
loom_static_library(loom::tiff libtiff.a loom::webp loom::lerc loom::jbig loom::zstd loom::lzma loom::jpeg loom::deflate
                    ZLIB::ZLIB m pthread)
loom_static_library(loom::openjp2 libopenjp2.a m pthread)
# OpenSSL's libcrypto (SHA-1/SHA-2, HMAC, AES, MD5, random bytes) from its static archive.
loom_static_library(loom::libcrypto libcrypto.a dl pthread)
find_path(LOOM_OPENSSL_INCLUDE openssl/evp.h REQUIRED)
set_target_properties(loom::libcrypto PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${LOOM_OPENSSL_INCLUDE})

# cairo rasterises pages into image surfaces. Its archive needs pixman, and fontconfig with expat
# for font code that we never call but that the archive's objects name.
loom_static_library(loom::expat libexpat.a)
loom_static_library(loom::fontconfig libfontconfig.a loom::expat loom::freetype)
loom_static_library(loom::pixman libpixman-1.a m pthread)
loom_static_library(loom::cairo libcairo.a loom::pixman loom::fontconfig loom::freetype loom::png ZLIB::ZLIB m pthread)
find_path(LOOM_CAIRO_INCLUDE cairo.h PATH_SUFFIXES cairo REQUIRED)
set_target_properties(loom::cairo PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${LOOM_CAIRO_INCLUDE})
