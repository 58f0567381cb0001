# Run by CPack on the staged files before packaging: CPACK_STRIP_FILES strips symbols but keeps
# the compiler's .comment and .note sections, which Debian's own packaging removes as well.
file(GLOB_RECURSE staged_programs
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*)
foreach(program ${staged_programs})
    execute_process(
        COMMAND ${CPACK_ZINTARA_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cannot remove the notes from ${program}")
    endif()
endforeach()
if(NOT staged_programs)
    message(FATAL_ERROR "no program staged under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
