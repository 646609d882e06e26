# Data folders for the scripting runtime (tests, the demo game): the runtime
# library where the player looks for it, the runtime's configuration, and the
# managed assemblies compiled at build time.

find_program(ORVIX_MCS mcs)
set(ORVIX_MONO_CORLIB "/usr/lib/mono/4.5/mscorlib.dll")
set(ORVIX_MONO_CONFIG_FOLDER "/etc/mono")

# orvix_managed_assembly(NAME OrvixEngine SOURCES a.cs ... [REFERENCES other ...] [FLAGS -unsafe ...]
#                        [ASSEMBLY_NAME name])
# Compiles the C# sources into ${CMAKE_BINARY_DIR}/managed/<NAME>.dll; the
# target orvix_managed_<NAME> builds it; REFERENCES names other such assemblies;
# FLAGS go to the compiler as they are. With ASSEMBLY_NAME the assembly is
# called so (its file managed/<NAME>/<ASSEMBLY_NAME>.dll), for a second
# assembly of a name another one already has.
function(orvix_managed_assembly)
  cmake_parse_arguments(ARG "" "NAME;ASSEMBLY_NAME" "SOURCES;REFERENCES;FLAGS" ${ARGN})
  if(NOT ORVIX_MCS)
    message(FATAL_ERROR "orvix_managed_assembly needs mcs (mono-mcs)")
  endif()
  set(output "${CMAKE_BINARY_DIR}/managed/${ARG_NAME}.dll")
  if(ARG_ASSEMBLY_NAME)
    set(output "${CMAKE_BINARY_DIR}/managed/${ARG_NAME}/${ARG_ASSEMBLY_NAME}.dll")
  endif()
  set(sources "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(absolute "${source}" ABSOLUTE)
    list(APPEND sources "${absolute}")
  endforeach()
  set(references "")
  set(reference_files "")
  foreach(reference IN LISTS ARG_REFERENCES)
    list(APPEND references "-r:${CMAKE_BINARY_DIR}/managed/${reference}.dll")
    list(APPEND reference_files "${CMAKE_BINARY_DIR}/managed/${reference}.dll")
  endforeach()
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/managed" "${CMAKE_BINARY_DIR}/managed/${ARG_NAME}"
    COMMAND "${ORVIX_MCS}" -nologo -target:library -debug- ${ARG_FLAGS} -out:${output} ${references} ${sources}
    DEPENDS ${sources} ${reference_files}
    COMMENT "Compiling the managed assembly ${ARG_NAME}.dll")
  add_custom_target(orvix_managed_${ARG_NAME} DEPENDS "${output}")
  set_target_properties(orvix_managed_${ARG_NAME} PROPERTIES ORVIX_ASSEMBLY_FILE "${output}")
endfunction()

# orvix_data_folder(TARGET name FOLDER path [ASSEMBLIES OrvixEngine ...])
# Lays out FOLDER as a data folder's runtime part: the runtime library (the
# shim over the platform's Mono) as MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so
# and Mono/x86_64/libmono.so, both runtime folders' "etc" as the platform's
# configuration, and Managed/ with the core library and the named assemblies.
function(orvix_data_folder)
  cmake_parse_arguments(ARG "" "TARGET;FOLDER" "ASSEMBLIES" ${ARGN})
  set(folder "${ARG_FOLDER}")
  set(shim "$<TARGET_FILE:orvix_runtime_shim>")
  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/MonoBleedingEdge/x86_64" "${folder}/Mono/x86_64" "${folder}/Managed"
    COMMAND ln -sfn "${shim}" "${folder}/MonoBleedingEdge/x86_64/libmonobdwgc-2.0.so"
    COMMAND ln -sfn "${shim}" "${folder}/Mono/x86_64/libmono.so"
    COMMAND ln -sfn "${ORVIX_MONO_CONFIG_FOLDER}" "${folder}/MonoBleedingEdge/etc"
    COMMAND ln -sfn "${ORVIX_MONO_CONFIG_FOLDER}" "${folder}/Mono/etc"
    COMMAND ln -sfn "${ORVIX_MONO_CORLIB}" "${folder}/Managed/mscorlib.dll")
  set(depends orvix_runtime_shim)
  foreach(assembly IN LISTS ARG_ASSEMBLIES)
    # An assembly defined later in the tree has its default file.
    set(file "${CMAKE_BINARY_DIR}/managed/${assembly}.dll")
    if(TARGET orvix_managed_${assembly})
      get_target_property(file orvix_managed_${assembly} ORVIX_ASSEMBLY_FILE)
    endif()
    get_filename_component(file_name "${file}" NAME)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different "${file}" "${folder}/Managed/${file_name}")
    list(APPEND depends orvix_managed_${assembly})
  endforeach()
  add_custom_target(${ARG_TARGET} ALL ${commands} VERBATIM COMMENT "Laying out the data folder ${folder}")
  add_dependencies(${ARG_TARGET} ${depends})
endfunction()
