# Writes OUTPUT, a C++ source defining host::VersionText(): the project's
# VERSION and the commit the tree was built from ("-modified" when it had
# changes not committed; "unknown" outside a git checkout). Rewritten only
# when the text changes, so an unchanged tree rebuilds nothing.
# Run as: cmake -DSOURCE_DIR=... -DOUTPUT=... -DVERSION=... -P write_version.cmake
set(commit "unknown")
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT failed)
    set(commit ${head})
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} diff-index --quiet HEAD --
                    RESULT_VARIABLE changed ERROR_QUIET)
    if(changed)
      set(commit "${commit}-modified")
    endif()
  endif()
endif()
file(WRITE ${OUTPUT}.tmp
  "// Generated at build time; do not edit.\n"
  "#include \"host/cli/version.h\"\n\n"
  "namespace host {\n\n"
  "const char* VersionText() { return \"beatflash ${VERSION} (commit ${commit})\"; }\n\n"
  "}  // namespace host\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
