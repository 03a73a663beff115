// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

#include "contraptions/VTEditorWindow.h"

class VTContraption;

// What a contraption keeps of its windows: the patcher node position, the editor window when
// one is open, and the editor's position in the properties pane while it is closed. Written
// into the contraption entry so that a document reopens its editors where they were.
class VTContraptionFormState {
public:
    explicit VTContraptionFormState(VTContraption& contraption) : contraption_(&contraption) {}
    // Closes the editor window if it is open.
    ~VTContraptionFormState();
    VTContraptionFormState(const VTContraptionFormState&) = delete;
    VTContraptionFormState& operator=(const VTContraptionFormState&) = delete;

    // Opens the editor window through the maker if none is open (kinds without an editor, or a
    // program without a user interface, get none), then brings it into view.
    void showEditor();
    // Keeps the window's position and destroys it. Called when the user closes the window. The
    // document is not marked modified: the editor layout is saved with the next save, but on its
    // own it is no change to ask about.
    void closeEditor();
    bool hasEditorWindow() const { return form_ != nullptr; }
    VTEditorWindow* editorWindow() const { return form_.get(); }

    // The contraption was renamed: an open editor shows the new name.
    void nameChanged();

    // Keeps the given window's present position as the editor position.
    void savePosition(const VTEditorWindow& window);

    VTContraption& contraption() const { return *contraption_; }

    std::int32_t nodeX = 0;
    std::int32_t nodeY = 0;

    // The editor position: the open window's present one, otherwise the last one kept.
    std::int32_t editorLeft() const;
    std::int32_t editorTop() const;
    // placed: whether the position is one a window had (a closed editor's, one the document
    // kept); a new window without one opens at a free place instead.
    void setEditorPosition(std::int32_t left, std::int32_t top, bool placed = true) {
        editorLeft_ = left;
        editorTop_ = top;
        editorPlaced_ = placed;
    }
    bool editorPlaced() const { return editorPlaced_; }

private:
    VTContraption* contraption_;
    std::unique_ptr<VTEditorWindow> form_;
    std::int32_t editorTop_ = 0;
    std::int32_t editorLeft_ = 0;
    bool editorPlaced_ = false;
};
