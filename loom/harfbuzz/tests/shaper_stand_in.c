/* A stand-in that carries the shaper library's name (its soname is libharfbuzz.so.0) but none of
   its functions. Preloaded into a test program, it is what the loader finds in place of HarfBuzz,
   as on a system whose HarfBuzz is broken or too old. */

int loom_harfbuzz_stand_in(void) { return 0; }
