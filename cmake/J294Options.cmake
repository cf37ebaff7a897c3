# Project-wide compiler settings shared by every target.

# Never fast-math: the audio path's sanitising relies on NaN and infinity behaving.
add_library(j294_options INTERFACE)
target_compile_options(j294_options INTERFACE -fno-fast-math)

if(J294_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# A fuzzing build instruments everything for coverage, so the same (clang) build serves the unit
# tests under the sanitizers and the libFuzzer targets; only the fuzz targets link libFuzzer's main.
if(J294_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "J294_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
