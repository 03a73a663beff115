// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The files the open patch reads or records into, each with the contraption that names it: the
// players' sound files (LoopPlayer, Drums, BubbleBlower), their stored names resolved along the
// sound-file folders as the players resolve them; the sound input's file; and the recorder's
// file of the main output. An export that wrote over one of them would destroy a sample the
// patch plays, or have the recorder write its header into the export when it closes.
//
// User-interface or command thread, with the document read.
class VTPatchFiles {
public:
    struct Use {
        std::string contraption;  // its instance name, "LoopPlayer_1"
        std::string file;         // the path the contraption opens
        bool recorded = false;    // the main output's recording file rather than one read
    };

    static std::vector<Use> inUse();

    // Why an export may not write `output`: the contraption and the file it names, or empty
    // when `output` is none of the patch's files.
    static std::string refusalFor(const std::string& output);

    // Whether two names lead to one file: the same device and inode when both exist, otherwise
    // the same absolute path once "." and ".." are taken out.
    static bool sameFile(const std::string& a, const std::string& b);
};
