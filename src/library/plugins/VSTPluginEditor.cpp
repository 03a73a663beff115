// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/plugins/VSTPluginEditor.h"

namespace {

// Only the opcode and pointer vary for editor requests; index, value and the float are always
// zero.
std::intptr_t dispatch(VSTABI::Effect& effect, std::int32_t opcode, void* ptr = nullptr) {
    return effect.dispatcher(&effect, opcode, 0, 0, ptr, 0.0f);
}

}  // namespace

bool VSTPluginEditor::declared(VSTABI::Effect& effect) {
    return (effect.flags & VSTABI::kFlagHasEditor) != 0;
}

PluginEditor::Size VSTPluginEditor::sizeOf(VSTABI::Effect& effect) {
    // Starts null so that a plug-in which ignores the request, or has no rectangle, leaves it null
    // and yields an empty size.
    VSTABI::EditorRect* rect = nullptr;
    dispatch(effect, VSTABI::effEditGetRect, &rect);
    if (rect == nullptr) return {};
    // Width and height from the rectangle's edges: left 10, right 410, top 0, bottom 300 give 400
    // and 300.
    return {rect->right - rect->left, rect->bottom - rect->top};
}

std::unique_ptr<VSTPluginEditor> VSTPluginEditor::open(VSTABI::Effect& effect,
                                                       std::uintptr_t parent, std::string& error) {
    // A zero answer is a refusal, and no editor object is made, so no effEditClose follows an open
    // that never happened.
    if (dispatch(effect, VSTABI::effEditOpen, reinterpret_cast<void*>(parent)) == 0) {
        error = "The plug-in's editor did not open";
        return nullptr;
    }
    return std::unique_ptr<VSTPluginEditor>(new VSTPluginEditor(effect));
}

// Closing in the destructor pairs each successful effEditOpen with exactly one effEditClose.
VSTPluginEditor::~VSTPluginEditor() { dispatch(effect_, VSTABI::effEditClose); }

void VSTPluginEditor::idle() { dispatch(effect_, VSTABI::effEditIdle); }
