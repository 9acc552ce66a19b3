# Compile settings shared by every target of the project.
add_library(verlindo_common INTERFACE)
target_compile_features(verlindo_common INTERFACE cxx_std_20)
target_compile_options(verlindo_common INTERFACE -Wall -Wextra)
if(VERLINDO_WERROR)
  target_compile_options(verlindo_common INTERFACE -Werror)
endif()
target_compile_definitions(verlindo_common INTERFACE
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH)
target_include_directories(verlindo_common INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# The version the program shows and compares, from project(VERSION ...).
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildVersion.h.in ${PROJECT_BINARY_DIR}/generated/BuildVersion.h @ONLY)

if(VERLINDO_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(verlindo_common INTERFACE ${_san})
  target_link_options(verlindo_common INTERFACE ${_san})
endif()
