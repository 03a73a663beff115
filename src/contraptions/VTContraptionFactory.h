// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class VTContraption;
class VTContraptionMaker;

// The process-wide register of every maker, in registration order, and of every live
// contraption, in creation order; each is also found by its exact name. Used on the
// user-interface thread only. The factory owns neither: makers live for the whole run and the
// document destroys its contraptions.
class VTContraptionFactory {
public:
    static VTContraptionFactory& instance();

    VTContraptionFactory(const VTContraptionFactory&) = delete;
    VTContraptionFactory& operator=(const VTContraptionFactory&) = delete;

    // Appends the maker, maps its name (the first maker of a name keeps it) and gives back its
    // position, which the maker also records as its index.
    int registerMaker(VTContraptionMaker& maker);
    int makerCount() const { return static_cast<int>(makers_.size()); }
    // Valid indices only.
    VTContraptionMaker& maker(int index) const { return *makers_[static_cast<std::size_t>(index)]; }
    // A name no maker has is first given to the late-maker source, if one is set.
    VTContraptionMaker* findMaker(std::string_view name) const;
    // Only the makers registered so far.
    VTContraptionMaker* findRegisteredMaker(std::string_view name) const;

    // Makers that are costly to find and seldom needed (the LV2 plug-ins, whose metadata takes
    // a noticeable part of a second to read) can be registered on demand: `source` is given
    // every name looked up that no maker has, and registers the maker of that name if it finds
    // one. A lookup while the source runs does not run it again.
    void setLateMakerSource(std::function<void(std::string_view name)> source) {
        lateMakers_ = std::move(source);
    }

    // The maker's contraption for the requested instance name (may be empty); none when no maker
    // of that name is registered or the maker refuses.
    std::unique_ptr<VTContraption> createContraption(std::string_view makerName,
                                                     std::string_view requestedName);

    int contraptionCount() const { return static_cast<int>(contraptions_.size()); }
    VTContraption& contraption(int index) const {
        return *contraptions_[static_cast<std::size_t>(index)];
    }
    // Of two live contraptions with the same name (possible only from hand-edited text), the
    // older one is found.
    VTContraption* findContraption(std::string_view instanceName) const;

    // Puts a live contraption at `index` of the creation order (clamped), so that one brought
    // back by an undo stands where it stood and the document is written as before.
    void moveContraption(VTContraption& contraption, int index);
    int indexOf(const VTContraption& contraption) const;

    // Called by the contraption's constructor and destructor.
    void registerContraption(VTContraption& contraption);
    void unregisterContraption(VTContraption& contraption);
    // A renamed contraption leaves the name map under its old name and joins it under its new.
    void unmapName(VTContraption& contraption);
    void mapName(VTContraption& contraption);

    // Program changes: the MIDI thread notes that some contraption has a preset request
    // (no allocation, no lock); the user-interface thread, or without a window the thread that
    // drives the patch, carries the requests out on its next tick.
    void notePresetRequest() { presetRequested_.store(true, std::memory_order_release); }
    void recallRequestedPresets();

    // The document's "modified" notice: contraptions and their windows report every change
    // that belongs to the document through it.
    void setModifiedListener(std::function<void()> listener) { modified_ = std::move(listener); }
    void notifyModified() const {
        if (modified_) modified_();
    }

private:
    VTContraptionFactory() = default;

    std::vector<VTContraptionMaker*> makers_;
    std::map<std::string, VTContraptionMaker*, std::less<>> makersByName_;
    std::vector<VTContraption*> contraptions_;
    // Namesakes (a name taken again while its first holder lives) in registration order: the
    // earliest living one answers to the name.
    std::multimap<std::string, VTContraption*, std::less<>> contraptionsByName_;
    std::function<void()> modified_;
    std::function<void(std::string_view)> lateMakers_;
    mutable bool lateMakersRunning_ = false;
    std::atomic<bool> presetRequested_{false};
};
