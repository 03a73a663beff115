// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contraptions/VTContraptionFactory.h"
#include "contraptions/VTContraptionMakerTemplate.h"
#include "support/NoteProcessors.h"

namespace vantrel::test {

// A contraption kind of no menu category around one of the note test processors.
template <typename P>
class NoteKindMaker : public VTContraptionMakerTemplate<P> {
public:
    explicit NoteKindMaker(const char* name)
        : VTContraptionMakerTemplate<P>(name, "", 0, VTContraptionMaker::Naming::Numbered,
                                        VTContraptionMaker::Editor::None) {}
};

// Registers "NoteSource", "NoteShift" and "NoteRecorder" once; the makers live as long as the
// factory lists them.
inline void registerNoteKinds() {
    static NoteKindMaker<NoteSource> source("NoteSource");
    static NoteKindMaker<NoteShift> shift("NoteShift");
    static NoteKindMaker<NoteRecorder> recorder("NoteRecorder");
    static const bool registered = [] {
        auto& factory = VTContraptionFactory::instance();
        factory.registerMaker(source);
        factory.registerMaker(shift);
        factory.registerMaker(recorder);
        return true;
    }();
    (void)registered;
}

}  // namespace vantrel::test
