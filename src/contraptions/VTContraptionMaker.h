// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "contraptions/VTEditorWindow.h"
#include "contraptions/VTInstanceNumberer.h"
#include "contraptions/VTPortNames.h"

class VTContraption;

// Knows how to build one kind of contraption: the kind's name (as the "New" menu shows it and
// documents store it), its menu category, its help topic and its own pool of instance numbers.
// One object per kind lives for the whole run; the maker table registers them with the factory
// in their fixed order.
class VTContraptionMaker {
public:
    enum class Naming { Numbered, Unnumbered };
    enum class Editor { None, Present };

    VTContraptionMaker(std::string name, std::string category, std::int32_t helpContext,
                       Naming naming = Naming::Numbered, Editor editor = Editor::Present);
    virtual ~VTContraptionMaker() = default;
    VTContraptionMaker(const VTContraptionMaker&) = delete;
    VTContraptionMaker& operator=(const VTContraptionMaker&) = delete;

    // Whether the "New" menu may offer the kind now. A numbered kind whose instance numbers are
    // all in use is not offered.
    virtual bool isAvailable() const { return hasFreeName(); }
    // Builds processor and contraption; none when the kind refuses (no free instance number, a
    // device slot in use). The requested name may be empty.
    virtual std::unique_ptr<VTContraption> create(std::string_view requestedName) = 0;
    // The kind's editor window, built by the installed editor factory; none for kinds without
    // an editor and when no user interface is present.
    virtual std::unique_ptr<VTEditorWindow> createEditor(VTContraption& contraption);

    // What numbered instance names begin with: the kind's name, unless the kind's name cannot
    // stand in an instance name (a plug-in's URI).
    virtual const std::string& instanceBaseName() const { return name_; }
    // The instance name for a new contraption of this kind, taking its number from the pool.
    std::string makeInstanceName(const VTContraption& contraption, std::string_view requestedName);
    // Gives the number of a contraption's name back to the pool.
    void releaseInstanceName(const VTContraption& contraption);
    // Why `name` cannot be the contraption's new name by this kind's naming rule (empty when it
    // can): a numbered name without whitespace that ends in "_" and a number no other
    // contraption of the kind holds. Unnumbered kinds keep their names.
    std::string renameRefusal(const VTContraption& contraption, std::string_view name) const;
    // Moves the contraption's number from its present name's to the new name's; the caller
    // checked the new name with renameRefusal.
    void takeNewInstanceName(const VTContraption& contraption, std::string_view name);

    // Opens the kind's help topic; nothing when the kind has none.
    void showHelp() const;

    // The kind's name as people read it (a plug-in's own name where the kind's name is a URI).
    virtual std::string displayName() const { return name_; }
    // What the patcher's hints say of the kind: one line on what it does, and the names of a
    // contraption's ports (count: how many the contraption has on that side). Each maker gives
    // them where it is declared; empty when it gives none.
    const std::string& description() const { return description_; }
    virtual std::string inletName(int index, int count) const { return ports_.inlet(index, count); }
    virtual std::string outletName(int index, int count) const {
        return ports_.outlet(index, count);
    }

    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t index) { index_ = index; }
    const std::string& name() const { return name_; }
    const std::string& category() const { return category_; }
    std::int32_t helpContext() const { return helpContext_; }
    bool unnumbered() const { return unnumbered_; }
    bool hasEditor() const { return hasEditor_; }
    VTInstanceNumberer& numberer() { return numberer_; }
    const VTInstanceNumberer& numberer() const { return numberer_; }

    // Whether a contraption can get a name now: always for unnumbered kinds, otherwise while a
    // number is free.
    bool hasFreeName() const { return unnumbered_ || !numberer_.isFull(); }

    // The number of a name that ends in "_" and one to nine digits; 0 otherwise.
    static int trailingNumber(std::string_view name);

protected:
    // The kind's hints, given by its maker's constructor: what it does, and the rules that name
    // its inlets and its outlets (an empty rule names none).
    void describe(std::string description, VTPortNames::Rule inlets, VTPortNames::Rule outlets) {
        description_ = std::move(description);
        ports_ = VTPortNames(std::move(inlets), std::move(outlets));
    }

private:
    std::int32_t index_ = -1;
    std::string name_;
    std::string category_;
    std::string description_;
    VTPortNames ports_;
    VTInstanceNumberer numberer_;
    std::int32_t helpContext_;
    bool unnumbered_;
    bool hasEditor_;
};
