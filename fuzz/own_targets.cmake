# One fuzz target per own decoder; seeds in corpus/<target>/, past crashes in crashers/<target>/.
foreach(format pnm farbfeld tga hdr bmp ico dds)
    zintara_fuzz_target(fuzz_${format} fuzz_${format}.cpp zintara_decoders_own)
    target_include_directories(fuzz_${format} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    zintara_strict(fuzz_${format})
endforeach()
