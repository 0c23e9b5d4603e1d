# Run by cpack before it installs: builds the targets whose files the package holds.
execute_process(
    COMMAND ${CPACK_VANTREL_CMAKE_COMMAND} --build ${CPACK_VANTREL_BUILD_DIR} --target ${CPACK_VANTREL_INSTALLED_TARGETS}
    RESULT_VARIABLE build_result)
if(NOT build_result EQUAL 0)
    message(FATAL_ERROR "Building the packaged targets failed (${build_result})")
endif()
