# bermwise_embed_file(LIBRARY FILE_TARGET target FUNCTION ns::Name HEADER path/of/declaration.h)
#
# Makes the static library LIBRARY define `std::span<const unsigned char> ns::Name() noexcept`
# (declared in HEADER) returning the exact bytes of the file that FILE_TARGET builds. Whenever
# FILE_TARGET is rebuilt, the library and every program linking it are rebuilt after it.
set(BERMWISE_EMBED_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/embedded_file.cpp.in)

function(bermwise_embed_file library)
    cmake_parse_arguments(ARG "" "FILE_TARGET;FUNCTION;HEADER" "" ${ARGN})
    if(NOT ARG_FILE_TARGET OR NOT ARG_FUNCTION OR NOT ARG_HEADER)
        message(FATAL_ERROR "bermwise_embed_file(${library}) needs FILE_TARGET, FUNCTION, HEADER")
    endif()
    if(NOT ARG_FUNCTION MATCHES "^(.+)::([A-Za-z_][A-Za-z0-9_]*)$")
        message(FATAL_ERROR "bermwise_embed_file: FUNCTION must be qualified: ns::Name")
    endif()
    set(embed_namespace ${CMAKE_MATCH_1})
    set(embed_function ${CMAKE_MATCH_2})
    string(MAKE_C_IDENTIFIER "bermwise_embedded_${library}" embed_symbol)

    # The assembler does not report .incbin files as dependencies, so the bytes go through a
    # copy whose rule depends on the target's file and on which the object depends.
    set(embed_copy ${CMAKE_CURRENT_BINARY_DIR}/${library}.bin)
    add_custom_command(OUTPUT ${embed_copy}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${ARG_FILE_TARGET}> ${embed_copy}
        DEPENDS ${ARG_FILE_TARGET} $<TARGET_FILE:${ARG_FILE_TARGET}>
        COMMENT "Embedding ${ARG_FILE_TARGET} in ${library}"
        VERBATIM)
    # ELF keeps a section stack; the COFF assembler of a Windows build has none, so there the
    # bytes go to the read-only data section and the assembler is sent back to the code.
    if(WIN32)
        set(embed_section_open [[.section .rdata,\"dr\"]])
        set(embed_section_close [[.text]])
    else()
        set(embed_section_open [[.pushsection .rodata]])
        set(embed_section_close [[.popsection]])
    endif()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
    set(embed_source ${ARG_FILE_TARGET})
    configure_file(${BERMWISE_EMBED_TEMPLATE} ${source} @ONLY)
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${embed_copy})
    bermwise_add_library(${library} SOURCES ${source} ${embed_copy})
endfunction()
