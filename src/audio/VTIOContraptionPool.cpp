// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/VTIOContraptionPool.h"

#include "audio/VTAuxIn.h"
#include "audio/VTAuxOut.h"
#include "audio/VTSoundIn.h"
#include "audio/VTSoundOut.h"
#include "signal/SGDynSigContext.h"

VTIOContraptionPool& VTIOContraptionPool::instance() {
    // Function-local static: built on the first call and destroyed at program exit, when its
    // destructor detaches any processor still in a context.
    static VTIOContraptionPool pool;
    return pool;
}

VTIOContraptionPool::VTIOContraptionPool() = default;

VTIOContraptionPool::~VTIOContraptionPool() {
    // A processor still in a context at the end of the run leaves it first, so the context never
    // keeps a pipe that is gone.
    for (auto& slot : inputs_)
        if (slot.processor) detach(*slot.processor);
    for (auto& slot : outputs_)
        if (slot.processor) detach(*slot.processor);
}

SGSignalProcessor* VTIOContraptionPool::acquireInput(int i) {
    if (!valid(i) || inputs_[i].inUse) return nullptr;
    releaseInput(i);  // a slot unlinked and not yet released gets its defaults first
    InputSlot& slot = inputs_[i];
    // The processor is made once per slot and kept, so the outlet pointers cached in signals stay
    // valid for every later contraption of that slot.
    if (!slot.processor) {
        if (i == 0)
            slot.processor = std::make_unique<VTSoundIn>();
        else
            slot.processor = std::make_unique<VTAuxIn>();
        slot.signals = {&slot.processor->outletSignal(0), &slot.processor->outletSignal(1)};
    }
    // Marked in use only after the processor and its signal pair exist, because the engine reads
    // the mark outside the context's lock.
    slot.inUse = true;
    return slot.processor.get();
}

SGSignalProcessor* VTIOContraptionPool::acquireOutput(int i) {
    if (!valid(i) || outputs_[i].inUse) return nullptr;
    // As for inputs, a slot unlinked but not yet released gets its defaults before it is handed
    // out again.
    releaseOutput(i);
    OutputSlot& slot = outputs_[i];
    if (!slot.processor) {
        if (i == 0)
            slot.processor = std::make_unique<VTSoundOut>(this);
        else
            slot.processor = std::make_unique<VTAuxOut>();
    }
    slot.inUse = true;
    return slot.processor.get();
}

void VTIOContraptionPool::detach(SGSignalProcessor& p) { p.leaveContext(); }

// Returns at once for a free slot, so a second unlink changes nothing; restorePending leaves the
// default restoring to releaseInput.
void VTIOContraptionPool::unlinkInput(int i) {
    if (!valid(i) || !inputs_[i].inUse) return;
    InputSlot& slot = inputs_[i];
    slot.inUse = false;
    slot.restorePending = true;
    detach(*slot.processor);
}

void VTIOContraptionPool::unlinkOutput(int i) {
    if (!valid(i) || !outputs_[i].inUse) return;
    OutputSlot& slot = outputs_[i];
    slot.inUse = false;
    slot.restorePending = true;
    detach(*slot.processor);
}

void VTIOContraptionPool::releaseInput(int i) {
    if (!valid(i)) return;
    // Since unlinkInput returns at once on a free slot, restorePending alone decides the restore:
    // acquire, unlink, release restores once, and releasing a slot never acquired does nothing.
    unlinkInput(i);
    InputSlot& slot = inputs_[i];
    if (!slot.restorePending) return;
    slot.restorePending = false;
    if (i == 0) static_cast<VTSoundIn&>(*slot.processor).restoreDefaults();
    // Zeroing both outlets keeps the next contraption of this slot from starting with the previous
    // one's last block.
    slot.processor->outletSignal(0).fill(0.0f);
    slot.processor->outletSignal(1).fill(0.0f);
}

void VTIOContraptionPool::releaseOutput(int i) {
    if (!valid(i)) return;
    unlinkOutput(i);
    OutputSlot& slot = outputs_[i];
    if (!slot.restorePending) return;
    slot.restorePending = false;
    if (i == 0) static_cast<VTSoundOut&>(*slot.processor).restoreDefaults();
}

VTIOContraptionPool::InputSignals VTIOContraptionPool::inputSignals(int i) const {
    if (!inputInUse(i)) return {};
    const SGSignalProcessor& p = *inputs_[i].processor;
    SGDynSigContext* context = p.context();
    // A processor with no context, or one its context does not list, gives an empty pair.
    if (!context || !context->isListed(&p)) return {};
    return inputs_[i].signals;
}

VTIOContraptionPool::OutputSignals VTIOContraptionPool::outputSignals(int i) const {
    if (!outputInUse(i)) return {};
    const SGSignalProcessor& p = *outputs_[i].processor;
    // The main output hands on what VTSoundOut reports as sent rather than its raw inlets.
    if (i == 0) {
        const auto& out = static_cast<const VTSoundOut&>(p);
        return {&out.sentSignal(0), &out.sentSignal(1)};
    }
    // Read when asked rather than kept from the last block: an edit between blocks may have
    // freed the summing block an inlet read then.
    return {&p.inletSignal(0), &p.inletSignal(1)};
}

VTSoundIn* VTIOContraptionPool::soundIn() const {
    return inputInUse(0) ? static_cast<VTSoundIn*>(inputs_[0].processor.get()) : nullptr;
}

VTSoundOut* VTIOContraptionPool::soundOut() const {
    return outputInUse(0) ? static_cast<VTSoundOut*>(outputs_[0].processor.get()) : nullptr;
}

// False while the sound input slot is free.
bool VTIOContraptionPool::soundInUsesDevice() const {
    const VTSoundIn* in = soundIn();
    return in && in->useADC.value();
}
