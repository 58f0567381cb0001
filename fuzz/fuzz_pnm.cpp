/*
 * Hands the whole input, as a PNM file, to the shared decoder check.
 */
#include "own_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return zintara::image::fuzz::run_own_decoder(data, size, zintara::image::probe_pnm,
                                                 zintara::image::decode_pnm);
}
