# An x86-64 machine runs i386 programs itself, unless its kernel was built without 32-bit
# support; qemu runs them there. The cross compiler's own loader tells which.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(kreslenie_triplet i686-linux-gnu)
set(kreslenie_multiarch i386-linux-gnu)
set(kreslenie_loader lib/ld-linux.so.2)
execute_process(COMMAND /usr/i686-linux-gnu/lib/ld-linux.so.2 --version
                RESULT_VARIABLE kreslenie_runs_i386 OUTPUT_QUIET ERROR_QUIET)
if(NOT kreslenie_runs_i386 EQUAL 0)
    set(kreslenie_qemu qemu-i386-static)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
