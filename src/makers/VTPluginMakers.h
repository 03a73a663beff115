// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/plugins/VSTPluginFolder.h"

// Start-up's second step after registerAllMakers(): scans the plug-in folders once and
// registers one maker per plug-in found, after every maker of the table (it calls
// registerAllMakers() first itself): the VST plug-ins first, then the LV2 plug-ins. Gives the
// tree the "VST Plugins" submenu is built from; the submenu is left out when the tree is
// empty. Later calls give the same tree and register nothing. Everything that reads documents
// (the main window, the command-line render) calls this before reading, so that plug-in
// contraptions in a document find their makers.
const VSTPluginFolder& registerPluginMakers();

// The "LV2 Plugins" submenu's tree (a folder per plug-in class), registering the plug-ins
// first when that has not happened yet. The LV2 plug-ins that take MIDI are fed from the
// program's MIDI controllers input from then on.
const VSTPluginFolder& registeredLV2Plugins();

// For the command line, which reads one document and has no menus: the table's kinds and the
// VST plug-ins now, the LV2 plug-ins only when the document names a kind not found among
// those (their scan costs a noticeable part of a second).
void registerMakersScanningLV2OnDemand();
