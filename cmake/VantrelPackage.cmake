# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a release build folder makes vantrel_VERSION_ARCH.deb from
# what `cmake --install` puts below /usr, with its dependencies worked out by dpkg-shlibdeps from
# the libraries the program and its routine library load. The desktop's caches learn of the
# entry, the document type and the icons through dpkg's own triggers.
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR Harlowfen)
set(CPACK_PACKAGE_CONTACT "Vantrel developers <vantrel@harlowfen.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build and play modular audio patches")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantrel is a modular synthesiser and effects rack. Oscillators, sequencers, drum machines,\n\
samplers, filters, delays, reverbs, mixers, sound card inputs and outputs and hosted VST and\n\
LV2 plug-ins are placed on a patcher canvas and wired outlet to inlet, and the patch plays in\n\
real time through JACK, PulseAudio or ALSA while it is changed. Patches also render to WAV\n\
files from the command line, without a display.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The routine library is the program's own, in lib/vantrel: dpkg-shlibdeps finds it there
# rather than asking for a package that provides it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CMAKE_BINARY_DIR}/src/sgopt")
# Sound through PulseAudio or PipeWire goes by ALSA's default device; plug-ins are welcome.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2, lv2-plugin, vst-plugin")
set(CPACK_STRIP_FILES ON)
include(CPack)
