# One target for the whole load path over every format (see fuzz_load.cpp).
zintara_fuzz_target(fuzz_load fuzz_load.cpp zintara_image_loading)
zintara_strict(fuzz_load)
