# One target for the whole load path over every format (see fuzz_load.cpp).
zintara_fuzz_target(fuzz_load fuzz_load.cpp zintara_image_loading)
zintara_strict(fuzz_load)
# The same path under the real cap and the preview's box: no single buffer may pass the
# preview's 256 MiB budget, and inputs stay small (see fuzz_hostile.cpp).
zintara_fuzz_target(fuzz_hostile fuzz_hostile.cpp zintara_image_loading)
zintara_strict(fuzz_hostile)
set_property(TEST fuzz_hostile_regression APPEND PROPERTY ENVIRONMENT
             "FUZZ_EXTRA_FLAGS=-malloc_limit_mb=256 -max_len=4096")
