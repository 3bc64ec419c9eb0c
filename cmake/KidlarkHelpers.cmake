# Every library globs its own folder so that adding a class needs no build edit.
set(KIDLARK_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/kidlark_empty.cpp)
if(NOT EXISTS ${KIDLARK_EMPTY_SOURCE})
  file(WRITE ${KIDLARK_EMPTY_SOURCE} "// keeps a library valid while its folder is still empty\n")
endif()

function(kidlark_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${dir}/*.cpp ${dir}/*.h ${dir}/*.hpp)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  set(${out} ${_srcs} ${KIDLARK_EMPTY_SOURCE} PARENT_SCOPE)
endfunction()

function(kidlark_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  endif()
endfunction()

# Qt's headers dominate compile time; parse them once per library.
function(kidlark_precompile target)
  if(KIDLARK_USE_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
