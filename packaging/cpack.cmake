# The Debian package: cpack -G DEB in the build tree gives
# vantrel-upgrade-tool_<version>_<arch>.deb from what cmake --install puts into /usr.
set(CPACK_PACKAGE_NAME ${VANTREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Vantrel")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware upgrade tool for Vantrel USB devices")
set(CPACK_PACKAGE_CONTACT "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# cpack installs what the build made; in a tree that was only configured (or is out of
# date) it first builds what the install takes, so that the package is never stale.
set(CPACK_VANTREL_CMAKE_COMMAND ${CMAKE_COMMAND})
set(CPACK_VANTREL_BUILD_DIR ${CMAKE_BINARY_DIR})
set(CPACK_VANTREL_INSTALLED_TARGETS vantrel-upgrade-tool vantrel-upgrade-cli vantrel_simulator_data
    vantrel_packaging_files)
set(CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_build_first.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# udev makes the permission rule work; without it the tool still runs, as root. Qt's
# Wayland plugin lets the window run natively in a Wayland session; without it the window
# needs XWayland there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev, qtwayland5")
# The long description; CPack puts the summary above it and indents it as Debian wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A one-window tool that upgrades the firmware of Vantrel USB devices whose
bootloader speaks USB DFU with the DfuSe extensions (0483:df11). It reads
which product the device is and which firmware revision it runs, offers the
upgrade when the product matches and the revision differs, writes the
firmware it carries and reads the device back to compare it byte for byte.

The command line vantrel-upgrade-cli does the same for service benches and
scripts, without a display: it lists, upgrades, verifies or watches for
devices, with JSON output and documented exit statuses.

The package installs the udev rule that lets the user at the seat use the
device's bootloader without root, and a simulated device (option -s) to try
the upgrade without hardware.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/postinst ${CMAKE_CURRENT_LIST_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
