#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# install-deps.sh run|test
# Installs the Debian packages Vantrel needs, and only those asked for, without recommends:
#   run   to build the program and run it: the compiler, CMake, Ninja, ccache, pkg-config and
#         the program's libraries (scripts/run.sh)
#   test  that and what the test suite, the benchmarks and the fuzz targets use: GoogleTest,
#         Google Benchmark, sound servers, plug-ins, a virtual X server, clang with libFuzzer
#         (scripts/test.sh, scripts/bench.sh)
# Safe to run again: packages already present are left alone.
set -euo pipefail

what="${1:-}"
case "$what" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

run_packages=(
  build-essential cmake ninja-build ccache pkg-config
  # The windows.
  qt6-base-dev libgl-dev
  # Sound and MIDI: ALSA, JACK, RtMidi, and rate conversion for devices not at 44100 Hz.
  libasound2-dev librtmidi-dev libjack-jackd2-dev libsoxr-dev
  # Sound files in every format the players read (WAV of any width, AIFF, FLAC, Ogg).
  libsndfile1-dev
  # LV2 plug-ins are found and loaded through lilv, their user interfaces made through suil;
  # plug-in editors are embedded as X11 windows; serd reads the bundles' manifests.
  liblilv-dev lv2-dev libsuil-dev libx11-dev libserd-dev
)

test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # Sound files for the tests are checked against sox's reading of them.
  sox
  # The desktop's document-type database, which the program registers its documents with.
  shared-mime-info
  # Real VST plug-ins for the plug-in host's tests; they need no display to process sound.
  dpf-plugins-vst
  # mda-lv2 and swh-lv2 are real LV2 plug-ins for the LV2 host's tests.
  mda-lv2 swh-lv2
  # Plug-ins' own editors: the tests embed editors of real plug-ins (DISTRHO's LV2 builds,
  # Calf) under a virtual X server.
  dpf-plugins-lv2 calf-plugins xvfb
  # Sound servers the tests start in user space (no sound hardware needed): a JACK server on
  # its dummy driver, and PulseAudio with a null sink behind ALSA's default device.
  jackd2 pulseaudio pulseaudio-utils libasound2-plugins
  # PipeWire, started headless by the tests with its session manager and its PulseAudio
  # server. pipewire-alsa, its own ALSA plug-in, conflicts with pulseaudio in Debian 12: where
  # it is not installed the tests fetch it (apt-get download, at the installed PipeWire's
  # version) and unpack it into the build tree, or skip with the reason when they cannot.
  pipewire wireplumber pipewire-pulse dbus
  # The fuzz targets: clang with its sanitizer runtimes and libFuzzer.
  clang libclang-rt-14-dev libfuzzer-14-dev
  # The installation's tests: the AppStream metainfo is validated, the manual page rendered.
  appstream man-db
)

packages=("${run_packages[@]}")
[ "$what" = run ] || packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi
