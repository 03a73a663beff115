// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/plugins/PluginFolder.h"

// Start-up's second step after registerAllMakers(): scans the VST plug-in folders once and
// registers one maker per plug-in found, after every maker of the table (it calls
// registerAllMakers() first itself). An LV2 plug-in gets its maker when a document or the
// window first names its URI: only the bundles that declare it are loaded then, so a patch
// with one plug-in does not pay for reading every plug-in installed. Gives the tree the
// "VST Plugins" submenu is built from; the submenu is left out when the tree is empty. Later
// calls give the same tree and register nothing. Everything that reads documents (the main
// window, the command-line render and player) calls this before reading, so that plug-in
// contraptions in a document find their makers. UI thread.
const PluginFolder& registerPluginMakers();

// The "LV2 Plugins" submenu's tree (a folder per plug-in class), every LV2 plug-in registered
// first when that has not happened yet (waiting for startLV2PluginScan's scan when one runs).
// The LV2 plug-ins that take MIDI are fed from the program's MIDI controllers input from the
// first LV2 maker on. UI thread.
const PluginFolder& registeredLV2Plugins();

// Starts describing every LV2 plug-in on a thread of its own, once per run (later calls do
// nothing), so that the window can offer them without waiting. UI thread.
void startLV2PluginScan();
// The tree of registeredLV2Plugins() when it is there without waiting: built already, or the
// scan started is done (its makers are registered now). Null otherwise. UI thread.
const PluginFolder* readyLV2Plugins();
// Waits for a scan startLV2PluginScan started, if one runs. The scan reads tables the program
// frees as it exits: whoever starts one waits here before the program can exit. UI thread.
void finishLV2PluginScan();

// The same as registerPluginMakers(), for the command line, which reads one document and has
// no menus.
void registerMakersScanningLV2OnDemand();
