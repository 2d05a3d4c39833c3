# Embeds a folder of files into the binary as byte arrays: the program's resources
# (templates, cursor, icons) and the web page of the face. Every file in a subfolder of the
# folder is a resource named by its file name; files at the top of that folder (generators,
# notes) are not. Included by src/CMakeLists.txt for the function below; run as a script
# (cmake -P) at build time to write the generated source.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: RESOURCE_DIR, OUTPUT, ARRAY, COUNT and HEADER are given with -D.
  cmake_minimum_required(VERSION 3.25)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${RESOURCE_DIR}" "${RESOURCE_DIR}/*")
  list(FILTER files INCLUDE REGEX "/")
  # Hidden files (editor leftovers) and Python caches are not resources.
  list(FILTER files EXCLUDE REGEX "(^|/)(\\.|__pycache__/)")
  list(SORT files)
  set(arrays "")
  set(table "")
  set(seen "")
  set(index 0)
  foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    string(TOUPPER "${name}" upper)
    if(upper IN_LIST seen)
      message(FATAL_ERROR "Two resources are named ${name} (names ignore case): ${file}")
    endif()
    if(name MATCHES "[\"\\\\]")
      message(FATAL_ERROR "Resource name ${name} holds a quote or a backslash")
    endif()
    list(APPEND seen "${upper}")
    file(SIZE "${RESOURCE_DIR}/${file}" size)
    file(READ "${RESOURCE_DIR}/${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # A trailing zero keeps an empty file's array legal; it is not counted in the size.
    string(APPEND arrays "const unsigned char kBytes${index}[] = {${bytes}0x00};\n")
    string(APPEND table "    {\"${name}\", kBytes${index}, ${size}},\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${OUTPUT}"
       "// Generated from the resource folder by cmake/EmbedResources.cmake; do not edit.\n"
       "#include \"${HEADER}\"\n\n"
       "namespace tarnwick {\nnamespace {\n${arrays}}  // namespace\n\n"
       "const EmbeddedResource ${ARRAY}[] = {\n${table}    {nullptr, nullptr, 0},\n};\n"
       "const std::size_t ${COUNT} = ${index};\n\n}  // namespace tarnwick\n")
  return()
endif()

set(TARNWICK_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Adds the generated source with the resources under `resource_dir` to `target`. By default
# the table is kEmbeddedResources (count kEmbeddedResourceCount) declared by
# los/resources.h; ARRAY, COUNT and HEADER name another table of the same EmbeddedResource
# rows and the header that declares it.
function(tarnwick_embed_resources target resource_dir)
  cmake_parse_arguments(EMBED "" "ARRAY;COUNT;HEADER" "" ${ARGN})
  if(NOT EMBED_ARRAY)
    set(EMBED_ARRAY kEmbeddedResources)
  endif()
  if(NOT EMBED_COUNT)
    set(EMBED_COUNT kEmbeddedResourceCount)
  endif()
  if(NOT EMBED_HEADER)
    set(EMBED_HEADER los/resources.h)
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${resource_dir}/*")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded_${EMBED_ARRAY}.cc")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DRESOURCE_DIR=${resource_dir}" "-DOUTPUT=${output}"
            "-DARRAY=${EMBED_ARRAY}" "-DCOUNT=${EMBED_COUNT}" "-DHEADER=${EMBED_HEADER}" -P
            "${TARNWICK_EMBED_SCRIPT}"
    DEPENDS ${files} "${TARNWICK_EMBED_SCRIPT}"
    COMMENT "Embedding the resources of ${resource_dir}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
