#!/usr/bin/env bash
# Installs the Debian packages Vantrel needs to build, test and run.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libasound2-dev librtmidi-dev libjack-jackd2-dev libsoxr-dev
  sox
  # The desktop's document-type database, which the program registers its documents with.
  shared-mime-info
  # Real VST plug-ins for the plug-in host's tests; they need no display to process sound.
  dpf-plugins-vst
  # LV2 plug-ins are found and loaded through lilv; mda-lv2 and swh-lv2 are real LV2 plug-ins for
  # the LV2 host's tests.
  liblilv-dev lv2-dev mda-lv2 swh-lv2
  # Plug-ins' own editors: LV2 user interfaces are made through suil; the tests embed editors
  # of real plug-ins (DISTRHO's LV2 builds, Calf) under a virtual X server.
  libsuil-dev libx11-dev dpf-plugins-lv2 calf-plugins xvfb
  # Sound servers the tests start in user space (no sound hardware needed): a JACK server on
  # its dummy driver, and PulseAudio with a null sink behind ALSA's default device.
  jackd2 pulseaudio pulseaudio-utils libasound2-plugins
  # The fuzz targets: clang with its sanitizer runtimes and libFuzzer.
  clang libclang-rt-14-dev libfuzzer-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
